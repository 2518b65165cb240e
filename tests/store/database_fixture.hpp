#pragma once
// Fresh private storage and install folders per test, the shipped database in the install
// folder, and a recorder of the debug log.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "platform/log/debug_log.hpp"
#include "platform/storage/storage.hpp"
#include "store/database.hpp"
#include "store/sql_connection.hpp"

namespace grade6 {

class DatabaseTest : public ::testing::Test {
 protected:
  static constexpr const char* kErrorLine = "An error occured while executing the statement.";

  void SetUp() override {
    std::random_device random;
    root_ = std::filesystem::temp_directory_path() /
            ("g6_store_" + std::to_string(random()) + "_" + std::to_string(random()));
    std::filesystem::create_directories(root_ / "install" / "db");
    std::filesystem::create_directories(root_ / "private");
    std::filesystem::copy_file(G6_SHIPPED_DB, shippedPath());
    storage_ = std::make_unique<platform::Storage>(root_ / "private", root_ / "install");
    log_.setSink([](std::string_view) {});
    log_.startRecording();
  }

  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }

  // One start of the app as far as the database goes.
  std::unique_ptr<Database> start() {
    auto database = std::make_unique<Database>(*storage_, log_);
    database->initdb();
    return database;
  }

  std::filesystem::path shippedPath() const { return root_ / "install" / "db" / "vemo.idf"; }
  std::filesystem::path workingPath() const { return root_ / "private" / "db" / "vemo.idf"; }

  // Runs a statement on the working file over a connection of the test's own.
  SqlResult query(const std::string& text) {
    SqlConnection connection;
    EXPECT_TRUE(connection.open(workingPath()).ok());
    auto result = connection.run(text);
    EXPECT_TRUE(result.ok()) << (result.ok() ? "" : result.error());
    return result.ok() ? *result : SqlResult{};
  }

  platform::Bytes bytesOf(const std::filesystem::path& path) {
    auto bytes = platform::readWholeFile(path);
    EXPECT_TRUE(bytes.ok());
    return bytes.ok() ? *bytes : platform::Bytes{};
  }

  std::filesystem::path root_;
  std::unique_ptr<platform::Storage> storage_;
  platform::DebugLog log_;
};

}  // namespace grade6
