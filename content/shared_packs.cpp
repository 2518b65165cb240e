#include "content/shared_packs.hpp"

#include "content/storage_layout.hpp"
#include "content/unzip_file.hpp"
#include "platform/display/controls.hpp"
#include "platform/storage/no_space.hpp"
#include "shell/control_names.hpp"

namespace grade6 {

// The network handler and the timer both capture this, so they must be gone before the object is.
SharedPacks::~SharedPacks() {
  networkWatch_.changed().disconnect("onNetworkChange");
  if (retryTimeout_) loop_.clearTimeout(*retryTimeout_);
}

void SharedPacks::subscribeNetworkChange() {
  networkWatch_.changed().connect("onNetworkChange", [this] { onNetworkChange(); });
}

std::string SharedPacks::packAddress(const std::string& zipFileName) const {
  return servers_.contentBase() + std::string(layout::kServerPath) + zipFileName;
}

void SharedPacks::fetchEncouragement(bool quiet) {
  startDownload(packAddress("tashvigh.zip"), "tashvigh.zip", quiet);
}

void SharedPacks::fetchTeaser(bool quiet) {
  startDownload(packAddress("tizer.zip"), "tizer.zip", quiet);
}

void SharedPacks::fetchFirstMissing() {
  fetchFirstMissing(false);
}

void SharedPacks::fetchFirstMissing(bool quiet) {
  const platform::Storage& storage = storage_;
  // Starts at most one fetch: with both packs absent only tashvigh is requested here, and loaded
  // asks for tizer afterwards.
  if (!storage.exists(layout::tashvigh))
    fetchEncouragement(quiet);
  else if (!storage.exists(layout::tizer))
    fetchTeaser(quiet);
}

void SharedPacks::resumeUnpack() {
  const platform::Storage& storage = storage_;
  for (std::string_view archive : {layout::tashvighZip, layout::tizerZip}) {
    // With both archives left over, tashvigh.zip is taken and tizer.zip waits for a later call.
    if (!storage.exists(archive)) continue;
    (void)unzipFile(storage, log_, archive, "",
                    archive == layout::tashvighZip ? layout::tashvigh : layout::tizer);
    return;  // at most one archive per entry
  }
}

platform::Container* SharedPacks::overlay() const {
  if (navigation_.currentLabel() != "maina") return nullptr;
  return stage_.screen().findAs<platform::Container>(control::kContent);
}

void SharedPacks::setOverlayText(const char* text) {
  if (auto* content = overlay())
    if (auto* field = content->findAs<platform::TextField>(control::kContentTxt))
      field->setText(text);
}

void SharedPacks::showRetry(bool shown) {
  if (auto* content = overlay())
    if (auto* retry = content->find(control::kPacksRetry)) retry->setVisible(shown);
}

void SharedPacks::showFailure(const char* text) {
  setOverlayText(text);
  showRetry(true);
  retryLater();
}

bool SharedPacks::isFailure(std::string_view text) {
  return text == kFailed || text == kOffline || text == kNoSpace;
}

void SharedPacks::retryLater() {
  // One retry pending at a time, and only while the menu shows the failure.
  if (retryTimeout_ || !overlay()) return;
  retryTimeout_ = loop_.setTimeout(platform::millis(kRetryAfterMs), [this] {
    // Cleared before retryNow, which may call retryLater: a stale id would make that return early
    // and end the retries.
    retryTimeout_.reset();
    retryNow();
  });
}

void SharedPacks::retryNow() {
  platform::Container* content = overlay();
  if (!content || !content->visible() || catalogue_.packsReady()) return;
  auto* field = content->findAs<platform::TextField>(control::kContentTxt);
  if (!field || !isFailure(field->text())) return;
  // A fetch under way will end in a failure or a completion of its own.
  if (!downloads_.empty()) {
    retryLater();
    return;
  }
  fetchFirstMissing(true);
}

void SharedPacks::contentDownload(const std::string& url, const std::string& zipFileName) {
  startDownload(url, zipFileName, false);
}

void SharedPacks::startDownload(const std::string& url, const std::string& zipFileName,
                                bool quiet) {
  auto download = downloads_.insert(
      downloads_.end(), PackDownload{std::string(layout::kStorageRoot) + zipFileName, nullptr});
  platform::TransferHandlers handlers;
  handlers.onCompleted = [this, download](platform::Bytes body) {
    loaded(download, std::move(body));
  };
  handlers.onFailed = [this, download](const platform::TransferError& error) {
    handle_error(download, error);
  };
  download->stream = network_.get(url, std::move(handlers));
  if (quiet) return;
  if (auto* content = overlay()) {
    if (auto* bar = content->findAs<platform::ProgressBar>(control::kContentProg))
      bar->bind(download->stream->progress());
    setOverlayText(kFetching);
    showRetry(false);
    content->show();
  }
}

void SharedPacks::loaded(Downloads::iterator download, platform::Bytes body) {
  if (auto* content = overlay()) content->hide();
  const platform::Storage& storage = storage_;
  std::string zipFile = download->zipFile;
  downloads_.erase(download);
  if (auto stored =
          storeAndUnpack(storage, log_, zipFile, body, "",
                         zipFile == layout::tashvighZip ? layout::tashvigh : layout::tizer);
      !stored) {
    // The unpack has logged why.
    if (auto* content = overlay()) content->show();
    showFailure(platform::saysNoSpace(stored.error()) ? kNoSpace : kFailed);
    return;
  }
  if (!storage.exists(layout::tizer)) fetchTeaser();
}

void SharedPacks::handle_error(Downloads::iterator download, const platform::TransferError& error) {
  // Nothing came through the network at all: to the pupil, the device is not online. A
  // connection broken part way, an error status or an answer refused as not our server's is
  // a failure of another kind.
  const bool offline =
      error.kind == platform::TransferErrorKind::Io && download->stream->progress()->loaded == 0;
  downloads_.erase(download);
  log_.write("LOG ERROR: " + error.text);
  // The fetch starts before resumeUnpack, which may have put the pack in place meanwhile from
  // an archive left by an unpack cut short: with both packs there, nothing failed.
  if (catalogue_.packsReady()) {
    if (auto* content = overlay()) content->hide();
    return;
  }
  showFailure(offline ? kOffline : kFailed);
}

}  // namespace grade6
