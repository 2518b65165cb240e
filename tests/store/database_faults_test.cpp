// The working database file damaged, locked, write-protected, or its writer killed: every start
// logs the failed statements, keeps what it could read and goes on.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>

#include "tests/store/database_fixture.hpp"
#include "tests/support/row_names.hpp"

namespace grade6 {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Pair;

class DatabaseFaultsTest : public DatabaseTest {
 protected:
  static constexpr std::size_t kFilled = 1000;

  // A working file of many pages, with scores spread over all of them: o_f3_i2 and
  // kFilled - 1 others.
  void fillWorkingFile() {
    auto database = start();
    query("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
          std::to_string(kFilled - 1) +
          ") INSERT INTO TESTS SELECT 'r_f' || i || '_i1', 'null', '3', 'd' FROM n");
    database->WriteScore("o_f3_i2", "4");
    log_.clear();
  }

  // Runs `body` in a forked child and returns its wait status. With `dropRoot`, a root parent's
  // child becomes nobody, so that file modes bind it as they bind the app on a device.
  static int inChild(const std::function<int()>& body, bool dropRoot = false) {
    pid_t child = fork();
    if (child == 0) {
      if (dropRoot && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(99);
      _exit(body());
    }
    int status = 0;
    waitpid(child, &status, 0);
    return status;
  }
};

struct Damage {
  const char* name;
  std::function<platform::Bytes(const platform::Bytes&)> apply;
};

void PrintTo(const Damage& damage, std::ostream* out) {
  *out << damage.name;
}

class DamagedFileTest : public DatabaseFaultsTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedFileTest, StartsLogsAndKeepsOnlyWhatItCouldRead) {
  fillWorkingFile();
  const auto whole = bytesOf(workingPath());
  ASSERT_GT(whole.size(), 8u * 4096u);
  ASSERT_TRUE(platform::writeWholeFile(workingPath(), GetParam().apply(whole)).ok());

  auto database = start();
  database->fetchBannerName();
  database->WriteScore("o_f3_i3", "2");
  database->readScore();

  // Nothing of it reads: the score read, the user read, the banner read, the write and the
  // second score read each log the fixed line, and the app has the defaults and the one
  // attempt of this run, kept in memory since it could not be written.
  EXPECT_THAT(log_.lines(), ElementsAre(" DB file Exists", kErrorLine, kErrorLine, kErrorLine,
                                        kErrorLine, kErrorLine));
  EXPECT_THAT(database->scores(), ElementsAre(Pair("o_f3_i3v", "2")));
  EXPECT_TRUE(database->hasKept());
  EXPECT_EQ(database->username(), std::nullopt);
  EXPECT_EQ(database->banner(), "default.jpg");

  // A later start on the same file is no different.
  log_.clear();
  start();
  EXPECT_THAT(log_.lines(), Contains(kErrorLine));
}

INSTANTIATE_TEST_SUITE_P(Damages, DamagedFileTest,
                         ::testing::Values(Damage{"TruncatedToHalfItsPages",
                                                  [](const platform::Bytes& whole) {
                                                    return platform::Bytes(
                                                        whole.begin(),
                                                        whole.begin() +
                                                            (whole.size() / 4096 / 2) * 4096);
                                                  }},
                                           Damage{"FilledWithZeros",
                                                  [](const platform::Bytes& whole) {
                                                    return platform::Bytes(whole.size(), 0);
                                                  }},
                                           Damage{"ReplacedByGarbage",
                                                  [](const platform::Bytes& whole) {
                                                    platform::Bytes garbage(whole.size());
                                                    std::mt19937 random(6);
                                                    for (auto& byte : garbage)
                                                      byte = static_cast<std::uint8_t>(random());
                                                    return garbage;
                                                  }},
                                           // An empty file opens as a database without tables;
                                           // other bytes are no database at all.
                                           Damage{"Emptied",
                                                  [](const platform::Bytes&) {
                                                    return platform::Bytes{};
                                                  }},
                                           Damage{"ReplacedByText",
                                                  [](const platform::Bytes&) {
                                                    return platform::Bytes(4096, 'x');
                                                  }}),
                         g6test::byName);

TEST_F(DatabaseFaultsTest, ALockHeldElsewhereFailsTheStatementsUntilItIsReleased) {
  fillWorkingFile();
  SqlConnection holder;
  ASSERT_TRUE(holder.open(workingPath()).ok());
  ASSERT_TRUE(holder.run("BEGIN EXCLUSIVE").ok());

  auto database = start();
  database->fetchBannerName();
  // A lock is no full storage.
  EXPECT_EQ(database->WriteScore("o_f3_i2", "1"), Database::Written::Kept);

  // The open itself takes no lock; the score read, the user read, the banner read and the write
  // each fail at once. The attempt shows, kept in memory.
  EXPECT_THAT(log_.lines(),
              ElementsAre(" DB file Exists", kErrorLine, kErrorLine, kErrorLine, kErrorLine));
  EXPECT_THAT(database->scores(), ElementsAre(Pair("o_f3_i2v", "1")));
  EXPECT_EQ(database->banner(), "default.jpg");

  ASSERT_TRUE(holder.run("COMMIT").ok());
  log_.clear();
  database->initdb();
  EXPECT_FALSE(log_.contains(kErrorLine));
  EXPECT_EQ(database->scores().size(), kFilled);
  // The file still has the old "4"; the kept attempt shows over it until it is written.
  EXPECT_EQ(query("SELECT Score FROM TESTS WHERE TestID = 'o_f3_i2' ORDER BY rowid DESC LIMIT 1")
                .value(0, "Score"),
            "4");
  EXPECT_EQ(database->score("o_f3_i2v"), "1");
  EXPECT_EQ(database->writeKept(), Database::Written::All);
  EXPECT_FALSE(database->hasKept());
  EXPECT_EQ(start()->score("o_f3_i2v"), "1");
}

TEST_F(DatabaseFaultsTest, AReadOnlyFileIsReadAndTheAttemptItCannotStoreIsKeptInMemory) {
  fillWorkingFile();
  ASSERT_EQ(chmod(workingPath().c_str(), 0444), 0);
  const auto before = bytesOf(workingPath());

  // Exit codes name the first check that failed in the child.
  const int status = inChild(
      [this] {
        log_.clear();
        auto database = start();
        if (log_.contains(kErrorLine)) return 1;
        if (database->score("o_f3_i2v") != "4" || database->scores().size() != kFilled) return 2;
        if (database->WriteScore("o_f3_i3", "2") != Database::Written::Kept) return 3;
        if (log_.count(kErrorLine) != 1) return 4;
        database->readScore();
        if (database->score("o_f3_i3v") != "2" || database->score("o_f3_i2v") != "4") return 5;
        // Tried again with the next write, which is kept behind it.
        if (database->WriteScore("o_f3_i2", "1") != Database::Written::Kept) return 6;
        if (log_.count(kErrorLine) != 2 || database->score("o_f3_i2v") != "1") return 7;
        return 0;
      },
      true);

  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(bytesOf(workingPath()) == before) << "the read-only file changed";
}

TEST_F(DatabaseFaultsTest, AScoreWrittenJustBeforeAKillIsThereAfterTheRestart) {
  start();  // the first run's copy, done by an earlier process
  const int status = inChild([this] {
    auto database = start();
    database->WriteScore("o_f3_i2", "4");
    raise(SIGKILL);
    return 0;
  });
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  ASSERT_EQ(WTERMSIG(status), SIGKILL);
  log_.clear();

  auto database = start();
  EXPECT_FALSE(log_.contains(kErrorLine));
  EXPECT_EQ(database->score("o_f3_i2v"), "4");
  EXPECT_EQ(query("PRAGMA integrity_check").value(0, "integrity_check"), "ok");
}

}  // namespace
}  // namespace grade6
