#include "content/lesson_download.hpp"

#include "content/storage_layout.hpp"
#include "content/subject_screens.hpp"
#include "content/unzip_file.hpp"
#include "platform/storage/no_space.hpp"

namespace grade6 {

namespace {
constexpr const char* kOnNetworkChange = "renewContentConnection";
}

LessonDownloads::LessonDownloads(platform::Network& network, platform::NetworkWatch& networkWatch,
                                 const platform::Storage& storage, platform::DebugLog& log,
                                 const ServerSettings& servers, const Catalogue& catalogue,
                                 HandlerRegistry& handlers, SubjectScreens& screens,
                                 ShowMessage showForAWhile)
    : network_(network),
      networkWatch_(networkWatch),
      storage_(storage),
      log_(log),
      servers_(servers),
      catalogue_(catalogue),
      screens_(screens),
      showForAWhile_(std::move(showForAWhile)) {
  for (const LessonRecord* item : catalogue_.items())
    handlers.add(item->downloadHandler, [this, item] {
      startDownload(servers_.contentBase() + item->serverPath, item->lessonId, item->folder,
                    item->zipFileName);
    });
}

LessonDownloads::~LessonDownloads() {
  networkWatch_.changed().disconnect(kOnNetworkChange);
}

void LessonDownloads::keepConnected(bool on) {
  if (on == (warm_ != nullptr)) return;
  if (!on) {
    networkWatch_.changed().disconnect(kOnNetworkChange);
    warm_.reset();
    return;
  }
  // The probe's address: its HEAD is the one request a tap would send first.
  warm_ = network_.warm(servers_.contentBase() + "/");
  networkWatch_.changed().connect(kOnNetworkChange, [this] {
    if (warm_) warm_->renew();
  });
}

void LessonDownloads::startDownload(const std::string& url, LessonId book_id,
                                    const std::string& folder, const std::string& zipFileName) {
  auto download = downloads_.emplace(downloads_.end());
  download->url = url;
  download->book_id = book_id;
  download->folder = folder;
  download->zipFileName = zipFileName;
  download->monitor = network_.probe(
      servers_.contentBase() + "/",
      [this, download](platform::Reachability status) { announceStatus(download, status); });
}

void LessonDownloads::announceStatus(Downloads::iterator download, platform::Reachability status) {
  if (status == platform::Reachability::Available) {
    download->zipFile =
        std::string(layout::kStorageRoot) + download->folder + "/" + download->zipFileName;
    fetch(download);
    download->monitor.reset();  // only the first report counts
  } else {
    showForAWhile_(kUnreachable);
    finish(download);
  }
}

void LessonDownloads::fetch(Downloads::iterator download) {
  // The unpack before goes first: the staging folder is the next one's to keep.
  download->unpack.reset();
  UnpackLimits limits;
  limits.findEnds = download->findEnds;
  download->unpack = std::make_unique<StreamedUnpack>(
      storage_, download->zipFile, download->folder,
      catalogue_.lessonById(download->book_id)->marker, limits, download->url);
  StreamedUnpack* unpack = download->unpack.get();
  platform::TransferHandlers handlers;
  handlers.body = platform::BodyStream{
      [unpack](std::span<const std::uint8_t> piece) { return unpack->take(piece); },
      [unpack, download] { download->unpacked = unpack->finish(); },
      [unpack] { unpack->abandon(); },
      [unpack](const platform::ResponseHead& head) { return unpack->takeHead(head); }};
  handlers.onCompleted = [this, download](platform::Bytes) { loaded(download); };
  handlers.onFailed = [this, download](const platform::TransferError& error) {
    // The body thread is done by now. The rest of another body than the one kept: the same
    // download asks for the whole body, once, since nothing is kept to ask the rest of.
    if (download->unpack->startsOver()) {
      download->findEnds = download->findEnds && !download->unpack->mistookAnEnd();
      return fetch(download);
    }
    if (error.httpStatus == 416) download->unpack->forgetKept();
    httpRequestError(download, error.text);
  };
  // A download cut short before asks for the rest only.
  download->urlStream = network_.get(download->url, std::move(handlers), unpack->resumeFrom());
  screens_.dlSwitchAll(download->book_id, false);
  screens_.progSwitchAll(download->book_id, true, download->urlStream->progress());
}

void LessonDownloads::logUnpack(Downloads::iterator download) {
  log_.write("The file is written.");
  for (const std::string& line : download->unpack->lines()) log_.write(line);
}

void LessonDownloads::loaded(Downloads::iterator download) {
  // The body came whole, and the unpack cut an entry where its data did not end.
  if (!download->unpacked && download->findEnds && download->unpack->mistookAnEnd()) {
    download->findEnds = false;
    return fetch(download);
  }
  logUnpack(download);
  if (!download->unpacked) {
    showFailure(download);  // the unpack has logged why
    return;
  }
  // Both controls: the subject screen may have been entered again since the transfer began,
  // which shows the download control over an item that is now ready.
  screens_.dlSwitchAll(download->book_id, false);
  screens_.progSwitchAll(download->book_id, false);
  finish(download);
}

void LessonDownloads::httpRequestError(Downloads::iterator download, const std::string& error) {
  // A broken archive refuses the rest of its body: that is the unpack's failure, not the
  // transfer's.
  if (download->unpack && download->unpack->failed())
    logUnpack(download);
  else
    log_.write("An error occured: " + error);
  showFailure(download);
}

// The item is missing again: its download control back, its bar hidden, the message shown. An
// unpack that found no room says so, since another tap cannot help until room is made.
void LessonDownloads::showFailure(Downloads::iterator download) {
  screens_.dlSwitchAll(download->book_id, true);
  screens_.progSwitchAll(download->book_id, false);
  const StreamedUnpack* unpack = download->unpack.get();
  const bool full = unpack && unpack->failed() && !unpack->lines().empty() &&
                    platform::saysNoSpace(unpack->lines().back());
  showForAWhile_(full ? kNoSpace : kFailed);
  finish(download);
}

// The download's state goes with its last event; a probe or stream may be dropped from inside
// its own handler.
void LessonDownloads::finish(Downloads::iterator download) {
  downloads_.erase(download);
}

}  // namespace grade6
