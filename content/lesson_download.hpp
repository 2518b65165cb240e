#pragma once
// Lesson downloads: a tap on a download control probes the content server, streams the item's
// archive while its progress bar follows, writes it beside the item's folder, unpacks it and
// deletes it. Every download owns its own probe, stream and buffer; several run side by side,
// each changing only its own item's controls, and a download outlives the visit of its subject
// screen.

#include <list>
#include <memory>
#include <string>

#include "content/lesson_record.hpp"
#include "platform/net/network.hpp"

namespace grade6 {

class AppShell;

class LessonDownloads {
 public:
  static constexpr const char* kUnreachable = "!SvÃº toTwj nj SºoT¹ÄH";
  static constexpr const char* kFailed = "!I‰i";

  explicit LessonDownloads(AppShell& shell);
  ~LessonDownloads();

  // Returns at once; the rest happens in announceStatus, loaded and httpRequestError.
  void startDownload(const std::string& url, LessonId book_id, const std::string& folder,
                     const std::string& zipFileName);

 private:
  struct Download {
    std::string url;
    LessonId book_id;
    std::string folder;
    std::string zipFileName;
    std::string zipFile;
    std::unique_ptr<platform::Probe> monitor;
    std::unique_ptr<platform::Transfer> urlStream;
    platform::Bytes fileData;
  };
  using Downloads = std::list<Download>;

  void announceStatus(Downloads::iterator download, platform::Reachability status);
  void loaded(Downloads::iterator download, platform::Bytes body);
  void httpRequestError(Downloads::iterator download, const std::string& error);
  void showFailure(Downloads::iterator download);
  void finish(Downloads::iterator download);

  AppShell& shell_;
  Downloads downloads_;
};

}  // namespace grade6
