#pragma once
// The report posts a local run has received, kept in an SQLite file: one row per post with the
// time it arrived and its three fields. Safe to call from several server threads.

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

#include "platform/result.hpp"

namespace grade6 {
class SqlConnection;
}

namespace grade6::tools {

class ReportStore {
 public:
  // Opens the file, creating it and its table when missing.
  static platform::Result<std::unique_ptr<ReportStore>> open(const std::filesystem::path& file);
  ~ReportStore();

  // The row number of the stored post.
  platform::Result<long long> add(const std::string& id1, const std::string& kar1,
                                  const std::string& grade1);

 private:
  explicit ReportStore(std::unique_ptr<SqlConnection> connection);
  std::mutex mutex_;
  std::unique_ptr<SqlConnection> connection_;
};

}  // namespace grade6::tools
