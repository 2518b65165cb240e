#include "store/database.hpp"

#include <ctime>

namespace grade6 {

namespace {
constexpr std::string_view kErrorLine = "An error occured while executing the statement.";
}

Database::Database(const platform::Storage& storage, platform::DebugLog& log)
    : storage_(storage), log_(log), mydate_(std::chrono::system_clock::now()) {}

Database::~Database() = default;

void Database::initdb() {
  if (!storage_.exists(kWorkingFile)) {
    log_.write("no DB file.. Start Coping");
    if (!copyShippedFile()) return;
  } else {
    log_.write(" DB file Exists");
  }
  sqlStatement.reset();
  sqlConn = std::make_unique<SqlConnection>();
  sqlConn->onOpened = [this] { connOpenHandler(); };
  sqlConn->onFailed = [this](const platform::Error&) { errorHandler(); };
  (void)sqlConn->open(storage_.privatePath(kWorkingFile));
}

// Without the shipped file there is nothing to open: opening would leave an empty working file
// behind that later starts would take for a real one. Nothing is opened, and the next start
// tries the copy again.
bool Database::copyShippedFile() {
  if (storage_.copyFromInstall(kShippedFile, kWorkingFile)) return true;
  if (storage_.exists(kWorkingFile)) (void)storage_.removeFile(kWorkingFile);
  sqlStatement.reset();
  sqlConn.reset();
  errorHandler();
  return false;
}

void Database::connOpenHandler() {
  sqlStatement = std::make_unique<SqlStatement>(*sqlConn);
  sqlStatement->onFailed = [this] { errorHandler(); };
  readScore();
  readUser();
}

void Database::runReader(std::string_view text, SqlStatement::ResultHandler handler) {
  if (!sqlStatement) return errorHandler();
  sqlStatement->setText(std::string(text));
  sqlStatement->setResultHandler(std::move(handler));
  (void)sqlStatement->execute();
}

void Database::readScore() {
  runReader(kScoreQuery, [this](const SqlResult& result) { selectResultHandlerscore(result); });
}

void Database::selectResultHandlerscore(const SqlResult& result) {
  sqlStatement->clearResultHandler();
  for (std::size_t row = 0; row < result.rows.size(); ++row) {
    const auto testId = result.value(row, "TestID").value_or("");
    const auto score = result.value(row, "Score").value_or("");
    log_.write("row= " + score + "  test id= " + testId);
    scores_.insert_or_assign(testId + "v", score);
  }
  showKept();
}

void Database::showKept() {
  for (const KeptAttempt& attempt : kept_)
    scores_.insert_or_assign(attempt.testId + "v", attempt.score);
}

void Database::readUser() {
  runReader(kUserQuery, [this](const SqlResult& result) { selectResultHandleruser(result); });
}

void Database::selectResultHandleruser(const SqlResult& result) {
  sqlStatement->clearResultHandler();
  if (!result.rows.empty()) {
    username_ = result.value(0, "id");
    log_.write("row p4_ users =" + usernameText());
  }
  log_.write("username: " + usernameText());
}

void Database::fetchBannerName() {
  runReader(kBannerQuery, [this](const SqlResult& result) { selectResultHandlerbanner(result); });
}

void Database::selectResultHandlerbanner(const SqlResult& result) {
  sqlStatement->clearResultHandler();
  banner_ = result.rows.empty() ? std::string(kDefaultBanner)
                                : result.value(0, "banner").value_or(std::string(kDefaultBanner));
  log_.write("Banner : " + banner_);
}

Database::Written Database::WriteScore(std::string_view testId, std::string_view score) {
  kept_.push_back({std::string(testId), usernameText(), std::string(score)});
  return writeKept();
}

Database::Written Database::writeKept() {
  while (!kept_.empty()) {
    const KeptAttempt& attempt = kept_.front();
    bool written = false;
    if (!sqlStatement) {
      errorHandler();
    } else {
      sqlStatement->setText(std::string(kScoreInsert));
      sqlStatement->clearResultHandler();
      sqlStatement->setParameters({attempt.testId, attempt.user, attempt.score, mydateText()});
      written = sqlStatement->execute().ok();
    }
    if (!written) {
      showKept();
      return sqlConn && sqlConn->lastFailure() == SqlFailure::StorageFull ? Written::KeptStorageFull
                                                                          : Written::Kept;
    }
    kept_.pop_front();
  }
  return Written::All;
}

void Database::errorHandler() {
  log_.write(kErrorLine);
}

std::optional<std::string> Database::score(std::string_view entryName) const {
  if (auto it = scores_.find(entryName); it != scores_.end()) return it->second;
  return std::nullopt;
}

std::string Database::mydateText() const {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(mydate_);
  std::tm local{};
  localtime_r(&seconds, &local);
  char text[32];
  const auto length = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return std::string(text, length);
}

}  // namespace grade6
