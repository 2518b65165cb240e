#pragma once
// Lesson downloads: a tap on a download control probes the content server, streams the item's
// archive while its progress bar follows and unpacks it as it arrives (StreamedUnpack); no
// archive file is written. A download cut short keeps the entries already whole, and the next
// tap on the item asks only for the rest (Range, If-Range); the item stays Missing until then.
// Every download owns its own probe, stream and unpack; several run side by side, each changing
// only its own item's controls, and a download outlives the visit of its subject screen.
// While a subject screen shows a download control, a connection to the content server is held
// open (keepConnected), so that a tap's probe, and the GET after it, go out at once.

#include <functional>
#include <list>
#include <memory>
#include <string>

#include "content/catalogue.hpp"
#include "content/lesson_record.hpp"
#include "content/streamed_unpack.hpp"
#include "platform/log/debug_log.hpp"
#include "platform/net/network.hpp"
#include "platform/net/network_watch.hpp"
#include "platform/storage/storage.hpp"
#include "shell/handler_registry.hpp"
#include "shell/server_settings.hpp"

namespace grade6 {

class SubjectScreens;

class LessonDownloads {
 public:
  static constexpr const char* kUnreachable = "!SvÃº toTwj nj SºoT¹ÄH";
  static constexpr const char* kFailed = "!I‰i";
  // The lesson did not fit: the device's storage is full.
  static constexpr const char* kNoSpace = "!SvÃº I]";

  // Shows a text in the message box for a while; the message box belongs to the application.
  using ShowMessage = std::function<void(const std::string& text)>;

  // Registers each item's download handler ("o_f3_download", ...).
  LessonDownloads(platform::Network& network, platform::NetworkWatch& networkWatch,
                  const platform::Storage& storage, platform::DebugLog& log,
                  const ServerSettings& servers, const Catalogue& catalogue,
                  HandlerRegistry& handlers, SubjectScreens& screens, ShowMessage showForAWhile);
  ~LessonDownloads();

  // Returns at once; the rest happens in announceStatus, loaded and httpRequestError.
  void startDownload(const std::string& url, LessonId book_id, const std::string& folder,
                     const std::string& zipFileName);

  // Holds a connection to the content server open, or lets it close: on while a subject screen
  // with a download control shows. A network change while it is held opens a fresh one.
  void keepConnected(bool on);

 private:
  struct Download {
    std::string url;
    LessonId book_id;
    std::string folder;
    std::string zipFileName;
    std::string zipFile;
    // Fed on the transfer's body thread; outlives the stream, which waits for that thread.
    std::unique_ptr<StreamedUnpack> unpack;
    platform::Status unpacked;  // set on the body thread before the stream's last event
    // Cleared once an unpack mistook where an entry ended: the body is then taken again
    // without looking ahead for ends.
    bool findEnds = true;
    std::unique_ptr<platform::Probe> monitor;
    std::unique_ptr<platform::Transfer> urlStream;
  };
  using Downloads = std::list<Download>;

  void announceStatus(Downloads::iterator download, platform::Reachability status);
  // The GET of the archive, unpacked as it arrives: the rest only, when a cut download kept
  // entries.
  void fetch(Downloads::iterator download);
  void loaded(Downloads::iterator download);
  // "The file is written." and the unpack's lines.
  void logUnpack(Downloads::iterator download);
  void httpRequestError(Downloads::iterator download, const std::string& error);
  void showFailure(Downloads::iterator download);
  void finish(Downloads::iterator download);

  platform::Network& network_;
  platform::NetworkWatch& networkWatch_;
  const platform::Storage& storage_;
  platform::DebugLog& log_;
  const ServerSettings& servers_;
  const Catalogue& catalogue_;
  SubjectScreens& screens_;
  ShowMessage showForAWhile_;
  Downloads downloads_;
  std::unique_ptr<platform::WarmConnection> warm_;
};

}  // namespace grade6
