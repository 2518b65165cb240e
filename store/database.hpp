#pragma once
// The local database: the working copy of the shipped file in private storage, the one
// connection and the one shared statement, and what the reads fill in memory: the score map,
// the user id and the banner name.
//
// Every call is synchronous and runs on the loop thread: a statement and its result handler have
// run when the call returns. Failures are logged with one fixed line and the app goes on with the
// values it has. A score whose write failed is not lost for the run: it is kept in memory, shown
// in the score map, and written with the next write.

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/log/debug_log.hpp"
#include "platform/storage/storage.hpp"
#include "store/sql_connection.hpp"
#include "store/sql_statement.hpp"

namespace grade6 {

class Database {
 public:
  // Entry name ("o_f3_i2v", the test id followed by "v") to the score of its last attempt.
  using ScoreMap = std::map<std::string, std::string, std::less<>>;
  using TimePoint = std::chrono::system_clock::time_point;

  // Both relative to the storage roots: the shipped file and its working copy.
  static constexpr std::string_view kShippedFile = "db/vemo.idf";
  static constexpr std::string_view kWorkingFile = "db/vemo.idf";
  static constexpr std::string_view kDefaultBanner = "default.jpg";

  // For each test id, the score of the row stored last. One index seek per test id (a skip-scan
  // over TESTS(TestID)) instead of a pass over every attempt ever stored.
  static constexpr std::string_view kScoreQuery =
      "WITH RECURSIVE seen(t) AS ("
      " SELECT (SELECT MIN(TestID) FROM TESTS)"
      " UNION ALL"
      " SELECT (SELECT MIN(TestID) FROM TESTS WHERE TestID > seen.t) FROM seen"
      " WHERE seen.t IS NOT NULL)"
      " SELECT seen.t AS TestID,"
      " (SELECT Score FROM TESTS WHERE TestID = seen.t ORDER BY rowid DESC LIMIT 1) AS Score"
      " FROM seen WHERE seen.t IS NOT NULL";
  static constexpr std::string_view kUserQuery = "SELECT * FROM USERS";
  static constexpr std::string_view kBannerQuery = "SELECT banner FROM USERS";
  static constexpr std::string_view kScoreInsert =
      "INSERT INTO TESTS (TestID, ID, Score, Date) VALUES (?, ?, ?, ?)";

  // Both must outlive the database. `mydate` starts at the moment of construction.
  Database(const platform::Storage& storage, platform::DebugLog& log);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Copies the shipped file on first run (never over an existing working file), then opens a
  // new connection and statement in place of the earlier ones; the score read and the user read
  // have run when it returns.
  void initdb();
  void readScore();
  void readUser();
  void fetchBannerName();
  // What became of the attempts a write was to store: all are in TESTS, or some are still kept,
  // for want of room on the storage or for another reason.
  enum class Written { All, KeptStorageFull, Kept };

  // Appends one attempt, after the attempts of this run kept from writes that failed, oldest
  // first. An attempt that cannot be written is kept in memory for the rest of the run: the score
  // map shows it over what TESTS holds, and the next WriteScore or writeKept() writes it. The
  // caller reads the scores again when it wants them.
  Written WriteScore(std::string_view testId, std::string_view score);
  // Writes the kept attempts, oldest first, up to the first that fails; All when none is kept.
  Written writeKept();
  bool hasKept() const { return !kept_.empty(); }

  // Null when the entry was never set.
  std::optional<std::string> score(std::string_view entryName) const;
  const ScoreMap& scores() const { return scores_; }
  const std::optional<std::string>& username() const { return username_; }
  // The user id, or the text "null" when there is none (what rows and reports carry).
  std::string usernameText() const { return username_.value_or("null"); }
  const std::string& banner() const { return banner_; }

  void setMydate(TimePoint moment) { mydate_ = moment; }
  TimePoint mydate() const { return mydate_; }
  // Local date and time, "2024-03-01 12:30:05": the `Date` of every row written in this run.
  std::string mydateText() const;

 private:
  void connOpenHandler();
  void selectResultHandlerscore(const SqlResult& result);
  void selectResultHandleruser(const SqlResult& result);
  void selectResultHandlerbanner(const SqlResult& result);
  void errorHandler();

  // An attempt whose write failed: the user id as it was when it was made.
  struct KeptAttempt {
    std::string testId;
    std::string user;
    std::string score;
  };

  void runReader(std::string_view text, SqlStatement::ResultHandler handler);
  // The kept attempts into the score map, oldest first, so that the last attempt shows.
  void showKept();
  bool copyShippedFile();

  const platform::Storage& storage_;
  platform::DebugLog& log_;
  // Declared after the connection it runs on, the statement is destroyed first.
  std::unique_ptr<SqlConnection> sqlConn;
  std::unique_ptr<SqlStatement> sqlStatement;
  ScoreMap scores_;
  std::optional<std::string> username_;
  std::string banner_{kDefaultBanner};
  TimePoint mydate_;
  std::deque<KeptAttempt> kept_;
};

}  // namespace grade6
