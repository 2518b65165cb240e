#include "content/unzip_file.hpp"

#include <cstdio>
#include <filesystem>

#include "content/storage_layout.hpp"
#include "platform/zip/zip_archive.hpp"

namespace grade6 {

namespace {

std::string formatRate(double rate) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%g", rate);
  return buffer;
}

std::string join(std::string_view folder, std::string_view name) {
  std::string path(folder);
  if (!path.empty() && path.back() != '/') path += '/';
  return path + std::string(name);
}

}  // namespace

platform::Status storeAndUnpack(const platform::Storage& storage, platform::DebugLog& log,
                                std::string_view archive, const platform::Bytes& bytes,
                                std::string_view targetFolder) {
  if (auto written = storage.writeFile(archive, bytes); !written) return written;
  log.write("The file is written.");
  return unzipFile(storage, log, archive, targetFolder);
}

bool escapesTarget(std::string_view name) {
  if (name.empty()) return true;
  if (name.front() == '/' || name.front() == '\\') return true;
  if (name.size() >= 2 && name[1] == ':') return true;  // a drive letter
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = name.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = name.size();
    if (name.substr(start, end - start) == "..") return true;
    start = end + 1;
  }
  return false;
}

platform::Status unzipFile(const platform::Storage& storage, platform::DebugLog& log,
                           std::string_view archive, std::string_view targetFolder) {
  const std::string target = join(layout::kStorageRoot, targetFolder);
  const std::string staging =
      join(target, "." + std::filesystem::path(archive).filename().string() + ".unpacking");

  auto fail = [&](const std::string& why) -> platform::Status {
    log.write("unzip failed: " + std::string(archive) + ": " + why);
    (void)storage.removeAll(staging);
    (void)storage.removeFile(archive);
    return platform::Error{why};
  };

  auto opened = platform::ZipArchive::open(storage.privatePath(archive));
  if (!opened) return fail(opened.error());
  const platform::ZipArchive& zip = *opened;
  const auto& entries = zip.entries();
  if (entries.empty()) return fail("the archive holds no entries");
  // A staging folder left by an unpack that was cut short starts over.
  if (auto cleared = storage.removeAll(staging); !cleared) return fail(cleared.error());
  if (auto made = storage.makeFolder(staging); !made) return fail(made.error());

  for (std::size_t i = 0; i < entries.size(); ++i) {
    const platform::ZipEntry& entry = entries[i];
    if (escapesTarget(entry.name) || entry.kind == platform::ZipEntry::Kind::SymbolicLink) {
      log.write("SKIP --->" + entry.name);
      continue;
    }
    if (entry.isFolder()) {
      log.write("DIR  --->" + entry.name);
      if (auto made = storage.makeFolder(join(staging, entry.name)); !made)
        return fail(made.error());
      continue;
    }
    log.write("FILE --->" + entry.name + "(" + formatRate(entry.compressionRate) + ")");
    auto bytes = zip.inflate(i, platform::ZipArchive::kAnySize);
    if (!bytes) return fail(entry.name + ": " + bytes.error());
    if (auto written = storage.writeFile(join(staging, entry.name), *bytes); !written)
      return fail(written.error());
  }
  if (auto merged = storage.mergeFolder(staging, target); !merged) return fail(merged.error());
  if (auto removed = storage.removeFile(archive); !removed) log.write("unzip: " + removed.error());
  return {};
}

}  // namespace grade6
