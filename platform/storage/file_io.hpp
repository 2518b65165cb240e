#pragma once
// The plain file work that the whole-file writes and the staged files share: a write that goes
// on until every byte is down, and the wording of a failed call on a path. Both read `errno`
// as the failed call left it, so call them straight after it.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

#include "platform/result.hpp"

namespace platform {

// "`what` PATH: the system's reason" (with the no-space phrase for ENOSPC and EDQUOT).
Error ioError(const std::filesystem::path& path, std::string_view what);

// Writes all of `bytes` to `fd`, again after an interrupted or a short write; a failure is
// worded "cannot write" `path`.
Status writeAll(int fd, std::span<const std::uint8_t> bytes, const std::filesystem::path& path);

}  // namespace platform
