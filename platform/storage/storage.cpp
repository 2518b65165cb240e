#include "platform/storage/storage.hpp"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace platform {

namespace {
Error ioError(const fs::path& path, std::string_view what) {
  return Error{std::string(what) + " " + path.string() + ": " + std::strerror(errno)};
}
}  // namespace

Result<Bytes> readWholeFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return ioError(path, "cannot open");
  Bytes bytes;
  in.seekg(0, std::ios::end);
  auto size = in.tellg();
  if (size < 0) return ioError(path, "cannot read");
  bytes.resize(static_cast<std::size_t>(size));
  in.seekg(0);
  if (!bytes.empty() && !in.read(reinterpret_cast<char*>(bytes.data()), size))
    return ioError(path, "cannot read");
  return bytes;
}

Status writeWholeFile(const fs::path& path, const Bytes& bytes) {
  std::error_code ec;
  if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
  if (ec) return Error{"cannot create folder " + path.parent_path().string() + ": " + ec.message()};
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return ioError(path, "cannot open");
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) return ioError(path, "cannot write");
  return {};
}

Storage::Storage(fs::path privateRoot, fs::path installRoot)
    : privateRoot_(std::move(privateRoot)), installRoot_(std::move(installRoot)) {}

fs::path Storage::privatePath(std::string_view relative) const {
  return privateRoot_ / relative;
}

fs::path Storage::installPath(std::string_view relative) const {
  return installRoot_ / relative;
}

bool Storage::exists(std::string_view relative) const {
  std::error_code ec;
  return fs::exists(privatePath(relative), ec);
}

bool Storage::isFolder(std::string_view relative) const {
  std::error_code ec;
  return fs::is_directory(privatePath(relative), ec);
}

Result<Bytes> Storage::readFile(std::string_view relative) const {
  return readWholeFile(privatePath(relative));
}

Status Storage::writeFile(std::string_view relative, const Bytes& bytes) const {
  return writeWholeFile(privatePath(relative), bytes);
}

Status Storage::makeFolder(std::string_view relative) const {
  std::error_code ec;
  fs::create_directories(privatePath(relative), ec);
  if (ec)
    return Error{"cannot create folder " + privatePath(relative).string() + ": " + ec.message()};
  return {};
}

Status Storage::removeFile(std::string_view relative) const {
  std::error_code ec;
  if (!fs::remove(privatePath(relative), ec) || ec)
    return Error{"cannot delete " + privatePath(relative).string() +
                 (ec ? ": " + ec.message() : ": no such file")};
  return {};
}

Status Storage::removeAll(std::string_view relative) const {
  std::error_code ec;
  fs::remove_all(privatePath(relative), ec);
  if (ec) return Error{"cannot delete " + privatePath(relative).string() + ": " + ec.message()};
  return {};
}

namespace {
Status mergeInto(const fs::path& from, const fs::path& into) {
  std::error_code ec;
  fs::create_directories(into, ec);
  if (ec) return Error{"cannot create folder " + into.string() + ": " + ec.message()};
  for (const auto& entry : fs::directory_iterator(from, ec)) {
    fs::path target = into / entry.path().filename();
    bool targetIsFolder = fs::is_directory(fs::symlink_status(target));
    if (entry.is_directory() && targetIsFolder) {
      if (auto status = mergeInto(entry.path(), target); !status) return status;
      continue;
    }
    if (fs::exists(fs::symlink_status(target))) fs::remove_all(target, ec);
    if (!ec) fs::rename(entry.path(), target, ec);
    if (ec) return Error{"cannot move " + entry.path().string() + ": " + ec.message()};
  }
  if (ec) return Error{"cannot list " + from.string() + ": " + ec.message()};
  fs::remove_all(from, ec);
  return {};
}
}  // namespace

Status Storage::mergeFolder(std::string_view from, std::string_view into) const {
  return mergeInto(privatePath(from), privatePath(into));
}

bool Storage::installExists(std::string_view relative) const {
  std::error_code ec;
  return fs::exists(installPath(relative), ec);
}

Result<Bytes> Storage::readInstallFile(std::string_view relative) const {
  return readWholeFile(installPath(relative));
}

Status Storage::copyFromInstall(std::string_view installRelative,
                                std::string_view privateRelative) const {
  auto bytes = readInstallFile(installRelative);
  if (!bytes) return Error{bytes.error()};
  return writeFile(privateRelative, *bytes);
}

}  // namespace platform
