/*
 * Finds a program's own file, then the folder of shipped files placed relative to it. The
 * program's path comes from the system's link, else from the name it was started by. Its parent
 * folder joined with the relative path is accepted only if a marker file is there, and the
 * fallback folder must pass the same test. File system queries take an error code, so a failed
 * lookup leads to the next attempt or a worded error.
 */
#include "platform/storage/install_dir.hpp"

#include <unistd.h>

#include <cstdlib>

namespace platform {
namespace fs = std::filesystem;
namespace {

bool isExecutableFile(const fs::path& path) {
  std::error_code error;
  // Folders usually carry execute permission too, so access alone would accept one.
  return fs::is_regular_file(path, error) && ::access(path.c_str(), X_OK) == 0;
}

std::string quoted(std::string_view text) {
  return '"' + std::string(text) + '"';
}

}  // namespace

Result<fs::path> programFile(const fs::path& selfLink, std::string_view argv0,
                             std::string_view searchPath) {
  std::error_code error;
  auto linked = fs::read_symlink(selfLink, error);
  if (!error && linked.is_absolute()) return linked;
  std::string without = "no " + selfLink.string();
  if (argv0.empty()) return Error{without + ", and no program name"};
  if (argv0.find('/') != std::string_view::npos) {
    fs::path named(argv0);
    if (!isExecutableFile(named))
      return Error{without + ", and " + quoted(argv0) + " is no program"};
    auto resolved = fs::canonical(named, error);
    if (error) return Error{without + ", and " + quoted(argv0) + ": " + error.message()};
    return resolved;
  }
  for (std::string_view rest = searchPath;;) {
    auto colon = rest.find(':');
    // With "/a::/b" the folders are "/a", "" and "/b"; at the last one colon is npos, so substr
    // takes all that remains.
    auto folder = rest.substr(0, colon);
    auto candidate = fs::path(folder) / argv0;  // an empty folder leaves it relative: here
    if (isExecutableFile(candidate)) {
      auto resolved = fs::canonical(candidate, error);
      if (!error) return resolved;
    }
    if (colon == std::string_view::npos) break;
    rest = rest.substr(colon + 1);
  }
  return Error{without + ", and " + quoted(argv0) + " is in no folder of PATH"};
}

Result<fs::path> findInstallDir(const Result<fs::path>& program, const fs::path& besideProgram,
                                std::string_view marker, const fs::path& fallback) {
  std::error_code error;
  fs::path installed;
  if (program) {
    // /opt/bin/tool with ../share/tool gives /opt/share/tool; the normalising is textual and does
    // not consult the disk.
    installed = (program.value().parent_path() / besideProgram).lexically_normal();
    if (fs::is_regular_file(installed / marker, error)) return installed;
  }
  if (!fallback.empty() && fs::is_regular_file(fallback / marker, error)) return fallback;
  std::string where = fallback.empty() ? "" : " nor in " + fallback.string();
  if (program)
    return Error{"no " + std::string(marker) + " in " + installed.string() + " (beside " +
                 program.value().string() + ")" + where};
  return Error{"cannot find the program's own file (" + program.error() + "), and no " +
               std::string(marker) +
               (fallback.empty() ? " anywhere else" : " in " + fallback.string())};
}

Result<std::filesystem::path> findOwnInstallDir(const char* argv0,
                                                const std::filesystem::path& besideProgram,
                                                std::string_view marker,
                                                const std::filesystem::path& fallback) {
  const char* path = std::getenv("PATH");
  // An unset PATH gets the two usual folders, while one set but empty stays empty and means the
  // working folder.
  return findInstallDir(programFile(kSelfLink, argv0 ? argv0 : "", path ? path : "/bin:/usr/bin"),
                        besideProgram, marker, fallback);
}

}  // namespace platform
