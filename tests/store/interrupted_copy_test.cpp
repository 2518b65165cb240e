// The first-run copy of the shipped database, cut short by the death of the process: the next
// start must find no half-copied file that it would take for the real one.

#include <csignal>

#include "tests/store/app_process_fixture.hpp"

namespace grade6 {
namespace {

using InterruptedCopyTest = AppProcessTest;

TEST_F(InterruptedCopyTest, AProcessKilledDuringTheCopyStartsCleanlyNextTime) {
  // A shipped file large enough that the copy is cut off well inside it.
  {
    SqlConnection shipped;
    ASSERT_TRUE(shipped.open(shippedPath()).ok());
    ASSERT_TRUE(shipped.run("CREATE TABLE padding (b BLOB)").ok());
    ASSERT_TRUE(shipped.run("INSERT INTO padding VALUES (zeroblob(16000000))").ok());
  }
  const auto shippedSize = std::filesystem::file_size(shippedPath());

  std::string log;
  int status = runApp(shippedSize / 4, log);
  ASSERT_TRUE(WIFSIGNALED(status)) << log;
  ASSERT_EQ(WTERMSIG(status), SIGXFSZ) << log;
  ASSERT_NE(log.find("no DB file.. Start Coping"), std::string::npos) << log;
  if (std::filesystem::exists(workingPath())) {
    EXPECT_EQ(std::filesystem::file_size(workingPath()), shippedSize);
  }

  status = runApp(std::nullopt, log);
  ASSERT_TRUE(WIFEXITED(status)) << log;
  EXPECT_EQ(WEXITSTATUS(status), 0) << log;
  EXPECT_EQ(log.find(kErrorLine), std::string::npos) << log;
  EXPECT_EQ(std::filesystem::file_size(workingPath()), shippedSize);
  EXPECT_EQ(query("PRAGMA integrity_check").value(0, "integrity_check"), "ok");
  query("INSERT INTO TESTS VALUES ('o_f3_i2', 'null', '4', 'd')");
  auto database = start();
  EXPECT_EQ(database->score("o_f3_i2v"), "4");
}

}  // namespace
}  // namespace grade6
