// grade6-enrol as a program: a pupil's id into the app's USERS row, which the app then reads.

#include <gmock/gmock.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "server/pupil_id.hpp"
#include "store/sql_connection.hpp"
#include "tests/support/child_process.hpp"
#include "tests/support/temp_dir.hpp"

namespace g6test {
namespace {

struct EnrolRun {
  int status;
  std::string error;
};

EnrolRun enrol(const std::vector<std::string>& arguments) {
  std::vector<std::string> argv{G6_ENROL};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  ChildProcess child(argv);
  int status = child.wait();
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, child.text(ChildProcess::Stream::Error)};
}

std::vector<std::vector<grade6::SqlValue>> users(const std::filesystem::path& storage) {
  grade6::SqlConnection connection;
  EXPECT_TRUE(connection.open(storage / "db/vemo.idf"));
  auto rows = connection.run("SELECT id, banner FROM USERS");
  EXPECT_TRUE(rows);
  return rows ? rows->rows : std::vector<std::vector<grade6::SqlValue>>{};
}

class EnrolTest : public testing::Test {
 protected:
  TempDir scratch{"g6enrol"};
  std::filesystem::path storage = scratch / "storage";
  const std::string id = grade6::server::pupilIdFrom(20240320);
};

TEST_F(EnrolTest, BeforeTheFirstRunItMakesTheDatabaseFromTheShippedOneWithOneUserRow) {
  EnrolRun run = enrol({"--storage", storage.string(), "--install", G6_INSTALL, id});
  ASSERT_EQ(run.status, 0) << run.error;
  EXPECT_THAT(run.error, testing::HasSubstr("enrolled as pupil " + id));
  auto rows = users(storage);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][0], id);
  EXPECT_EQ(rows[0][1], "default.jpg");
  // Enrolled again, with another id: still one row, the new one; the scores stay.
  grade6::SqlConnection connection;
  ASSERT_TRUE(connection.open(storage / "db/vemo.idf"));
  ASSERT_TRUE(connection.run("INSERT INTO TESTS (TestID, ID, Score, Date) VALUES ('o_f3_i1', 'null', '4', 'then')"));
  const std::string other = grade6::server::pupilIdFrom(7);
  ASSERT_EQ(enrol({"--storage", storage.string(), "--install", G6_INSTALL, other}).status, 0);
  rows = users(storage);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][0], other);
  EXPECT_EQ(connection.run("SELECT COUNT(*) AS n FROM TESTS")->value(0, "n"), "1");
}

TEST_F(EnrolTest, AMalformedIdIsRefusedWithALineAndTouchesNothing) {
  std::string mistyped = id;
  std::swap(mistyped[2], mistyped[3]);
  if (mistyped == id) mistyped[2] = mistyped[2] == '1' ? '2' : '1';
  for (const std::string& bad : {mistyped, std::string("1234"), std::string("abcdefgh"), std::string("0") + id.substr(1)}) {
    SCOPED_TRACE(bad);
    EnrolRun run = enrol({"--storage", storage.string(), "--install", G6_INSTALL, bad});
    EXPECT_EQ(run.status, 65);
    EXPECT_THAT(run.error, testing::HasSubstr("is no pupil id"));
    EXPECT_FALSE(std::filesystem::exists(storage / "db/vemo.idf"));
  }
  EnrolRun missing = enrol({"--storage", storage.string(), "--install", (scratch / "nothing").string(), id});
  EXPECT_EQ(missing.status, 66);
  EXPECT_EQ(enrol({"--storage", storage.string()}).status, 106) << "no id";
}

}  // namespace
}  // namespace g6test
