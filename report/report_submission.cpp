#include "report/report_submission.hpp"

#include "report/lesson_values.hpp"
#include "shell/control_names.hpp"
#include "store/database.hpp"

namespace grade6 {

namespace {

std::string errorType(platform::TransferErrorKind kind) {
  switch (kind) {
    case platform::TransferErrorKind::Io:
      return "io";
    case platform::TransferErrorKind::Security:
      return "security";
    case platform::TransferErrorKind::HttpStatus:
      return "httpStatus";
    case platform::TransferErrorKind::Other:
      return "other";
  }
  return "other";
}

}  // namespace

ReportSubmission::ReportSubmission(platform::Stage& stage, platform::DebugLog& log,
                                   platform::Network& network, const ServerSettings& servers,
                                   const Database& database, HandlerRegistry& handlers,
                                   const LessonValues& values)
    : stage_(stage),
      log_(log),
      network_(network),
      servers_(servers),
      database_(database),
      values_(values) {
  handlers.add("sendscore_bt_Clicked", [this] { sendscore_bt_Clicked(); });
}

ReportSubmission::~ReportSubmission() = default;

void ReportSubmission::sendscore_bt_Clicked() {
  std::string kar1 = values_.joined();
  std::string id1 = database_.usernameText();
  log_.write(kar1);
  log_.write(id1);

  auto post = posts_.emplace(posts_.end());
  platform::TransferHandlers handlers;
  handlers.onCompleted = [this, post](platform::Bytes) {
    // The reply's variables carry nothing the app uses.
    posts_.erase(post);
    completed_kar();
    showSending();
  };
  handlers.onFailed = [this, post](const platform::TransferError& error) { failed(post, error); };
  *post = network_.post(servers_.reportBase() + kPath,
                        {{"id1", id1}, {"kar1", kar1}, {"grade1", kGrade}}, std::move(handlers));
  // This send is the one the pupil waits for: an earlier failure no longer holds.
  setIndicator(control::kErrorSend, platform::Visibility::Hidden);
  showSending();
}

void ReportSubmission::failed(Posts::iterator post, const platform::TransferError& error) {
  posts_.erase(post);
  switch (error.kind) {
    case platform::TransferErrorKind::Io:
    case platform::TransferErrorKind::Security:
      karioErrorHandler(error);
      break;
    case platform::TransferErrorKind::HttpStatus:
    case platform::TransferErrorKind::Other:
      karonError(error);
      break;
  }
  showSending();
}

void ReportSubmission::completed_kar() {
  log_.write("karname sent to server");
  setIndicator(control::kSendComp, platform::Visibility::Shown);
  setIndicator(control::kErrorSend, platform::Visibility::Hidden);
}

void ReportSubmission::karioErrorHandler(const platform::TransferError& error) {
  log_.write("Error to send file" + error.text);
  showFailure();
}

void ReportSubmission::karonError(const platform::TransferError& error) {
  log_.write("onError: " + errorType(error.kind));
  showFailure();
}

void ReportSubmission::karonAsyncError(const std::string& text) {
  log_.write("onAsyncError: " + text);
  showFailure();
}

void ReportSubmission::showFailure() {
  if (posts_.empty()) setIndicator(control::kErrorSend, platform::Visibility::Shown);
}

void ReportSubmission::showSending() {
  setIndicator(control::kSending,
               posts_.empty() ? platform::Visibility::Hidden : platform::Visibility::Shown);
}

// The indicators exist only while "karnameh" is shown: a reply that arrives elsewhere changes
// nothing visible, and entering the menu hides both.
void ReportSubmission::setIndicator(const char* name, platform::Visibility visibility) {
  if (auto* indicator = stage_.screen().find(name))
    indicator->setVisible(visibility == platform::Visibility::Shown);
}

}  // namespace grade6
