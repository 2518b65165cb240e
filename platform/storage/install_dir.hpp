#pragma once
// The install directory of a program whose shipped files lie at a fixed place beside its own
// file (PREFIX/bin/grade6 and PREFIX/share/grade6/), found from that file: from the link the
// system keeps to it, or else from the name it was started by, as the shell found it.

#include <filesystem>
#include <string_view>

#include "platform/result.hpp"

namespace platform {

// Where the system shows the running program's file.
inline constexpr const char* kSelfLink = "/proc/self/exe";

// The running program's file, its links resolved: what `selfLink` points to; where that cannot
// be read (no /proc), `argv0`, taken as a path when it holds a slash (against the working
// folder when relative), else looked up in `searchPath` (PATH: folders split by ':', an empty
// one the working folder) as the shell would, the first executable file of that name winning.
// An error says what it tried.
Result<std::filesystem::path> programFile(const std::filesystem::path& selfLink,
                                          std::string_view argv0, std::string_view searchPath);

// `besideProgram` taken from the folder of `program` (an installed program) when it holds
// `marker`, else `fallback` when that holds it (a program run from its build tree). An error
// names where it looked, and why `program` is unknown when it is.
Result<std::filesystem::path> findInstallDir(const Result<std::filesystem::path>& program,
                                             const std::filesystem::path& besideProgram,
                                             std::string_view marker,
                                             const std::filesystem::path& fallback);

// findInstallDir for this process, started as `argv0`, with the PATH of its environment.
Result<std::filesystem::path> findOwnInstallDir(const char* argv0,
                                                const std::filesystem::path& besideProgram,
                                                std::string_view marker,
                                                const std::filesystem::path& fallback);

}  // namespace platform
