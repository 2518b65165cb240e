#pragma once
// The sample content tree, written once for the whole test program and only read by the tests;
// and the entries of one of its archives.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "content/catalogue.hpp"
#include "platform/storage/storage.hpp"
#include "platform/zip/zip_archive.hpp"
#include "tests/support/temp_dir.hpp"
#include "tools/make-content/sample_content.hpp"

namespace g6test {

inline const grade6::Catalogue& sampleCatalogue() {
  static const platform::Storage storage("", "");
  static const grade6::Catalogue instance(storage);
  return instance;
}

inline const std::filesystem::path& sampleTree() {
  static const TempDir folder("g6-sample-content");
  [[maybe_unused]] static const bool written = [] {
    auto status = grade6::tools::SampleContent(sampleCatalogue()).write(folder.path());
    EXPECT_TRUE(status) << status.error();
    return bool(status);
  }();
  return folder.path();
}

// A server path "/quillora/grd06/olum/f3.zip" as a file of the tree.
inline std::filesystem::path sampleFile(std::string_view serverPath) {
  while (serverPath.starts_with('/')) serverPath.remove_prefix(1);
  return sampleTree() / serverPath;
}

struct Entry {
  std::string name;
  std::string content;
};

inline std::vector<Entry> entriesOfFile(const std::filesystem::path& archiveFile) {
  auto archive = platform::ZipArchive::open(archiveFile);
  EXPECT_TRUE(archive) << archiveFile << ": " << (archive ? "" : archive.error());
  std::vector<Entry> entries;
  if (!archive) return entries;
  for (std::size_t i = 0; i < archive->entries().size(); ++i) {
    auto bytes = archive->inflate(i, platform::ZipArchive::kAnySize);
    EXPECT_TRUE(bytes) << archiveFile;
    entries.push_back({archive->entries()[i].name,
                       bytes ? std::string(bytes->begin(), bytes->end()) : std::string()});
  }
  return entries;
}

inline std::vector<Entry> entriesOf(std::string_view serverPath) {
  return entriesOfFile(sampleFile(serverPath));
}

}  // namespace g6test
