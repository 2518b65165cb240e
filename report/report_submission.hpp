#pragma once
// Sending the report card: each tap on `sendscore_bt` posts the user id, the 92 lesson values
// and the edition word to the report server, and its reply shows one of the two indicators of
// "karnameh". Several posts may be in flight at once, each with its own transfer; nothing is
// kept once a reply has been handled. While any post is in flight "karnameh" shows `sending`:
// a tap hides the failure of an earlier post, and a failure shows only once no other post is
// left in flight, since a later one may still get through. A post that never gets an answer
// ends at the network's own idle limit, as a failure.

#include <list>
#include <memory>
#include <string>

#include "platform/display/display_object.hpp"
#include "platform/display/stage.hpp"
#include "platform/log/debug_log.hpp"
#include "platform/net/network.hpp"
#include "platform/net/transfer.hpp"
#include "shell/handler_registry.hpp"
#include "shell/server_settings.hpp"

namespace grade6 {

class Database;
class LessonValues;

class ReportSubmission {
 public:
  static constexpr const char* kPath = "/sendkarnameh.php";
  static constexpr const char* kGrade = "grd06";

  // Registers "sendscore_bt_Clicked". `values` must outlive the submission.
  ReportSubmission(platform::Stage& stage, platform::DebugLog& log, platform::Network& network,
                   const ServerSettings& servers, const Database& database,
                   HandlerRegistry& handlers, const LessonValues& values);
  ~ReportSubmission();
  ReportSubmission(const ReportSubmission&) = delete;
  ReportSubmission& operator=(const ReportSubmission&) = delete;

  void sendscore_bt_Clicked();

  // The results of one post. Each changes the indicators only while "karnameh" is shown; a
  // failure shows `errorsend` only when no other post is in flight.
  void completed_kar();
  // A failure of the network or of the peer (Io) or a refusal for security reasons.
  void karioErrorHandler(const platform::TransferError& error);
  // Every other failure, an HTTP error status among them.
  void karonError(const platform::TransferError& error);
  // Our HTTP layer reports every failure of a post as one failure of a kind, so nothing calls
  // this today; it stays for an HTTP layer that reports errors apart from the transfer.
  void karonAsyncError(const std::string& text);

  std::size_t postsInFlight() const { return posts_.size(); }
  // `sending` while a post is in flight, hidden otherwise: also for a "karnameh" entered anew.
  void showSending();

 private:
  using Posts = std::list<std::unique_ptr<platform::Transfer>>;
  void failed(Posts::iterator post, const platform::TransferError& error);
  // The failure indicator, once the last post in flight has failed.
  void showFailure();
  void setIndicator(const char* name, platform::Visibility visibility);

  platform::Stage& stage_;
  platform::DebugLog& log_;
  platform::Network& network_;
  const ServerSettings& servers_;
  const Database& database_;
  const LessonValues& values_;
  Posts posts_;
};

}  // namespace grade6
