#include "content/shared_packs.hpp"

#include "content/storage_layout.hpp"
#include "content/unzip_file.hpp"
#include "platform/display/controls.hpp"

namespace grade6 {

SharedPacks::~SharedPacks() {
  networkWatch_.changed().disconnect("onNetworkChange");
}

void SharedPacks::subscribeNetworkChange() {
  networkWatch_.changed().connect("onNetworkChange", [this] { onNetworkChange(); });
}

std::string SharedPacks::packAddress(const std::string& zipFileName) const {
  return servers_.contentBase() + std::string(layout::kServerPath) + zipFileName;
}

void SharedPacks::fetchEncouragement() {
  contentDownload(packAddress("tashvigh.zip"), "tashvigh.zip");
}

void SharedPacks::fetchTeaser() {
  contentDownload(packAddress("tizer.zip"), "tizer.zip");
}

void SharedPacks::fetchFirstMissing() {
  const platform::Storage& storage = storage_;
  if (!storage.exists(layout::tashvigh))
    fetchEncouragement();
  else if (!storage.exists(layout::tizer))
    fetchTeaser();
}

void SharedPacks::resumeUnpack() {
  const platform::Storage& storage = storage_;
  for (std::string_view archive : {layout::tashvighZip, layout::tizerZip}) {
    if (!storage.exists(archive)) continue;
    (void)unzipFile(storage, log_, archive, "",
                    archive == layout::tashvighZip ? layout::tashvigh : layout::tizer);
    return;  // at most one archive per entry
  }
}

platform::Container* SharedPacks::overlay() const {
  if (navigation_.currentLabel() != "maina") return nullptr;
  return stage_.screen().findAs<platform::Container>("content");
}

void SharedPacks::setOverlayText(const char* text) {
  if (auto* content = overlay())
    if (auto* field = content->findAs<platform::TextField>("content_txt")) field->setText(text);
}

void SharedPacks::contentDownload(const std::string& url, const std::string& zipFileName) {
  auto download = downloads_.insert(
      downloads_.end(), PackDownload{std::string(layout::kStorageRoot) + zipFileName, nullptr});
  platform::TransferHandlers handlers;
  handlers.onCompleted = [this, download](platform::Bytes body) {
    loaded(download, std::move(body));
  };
  handlers.onFailed = [this, download](const platform::TransferError& error) {
    handle_error(download, error.text);
  };
  download->stream = network_.get(url, std::move(handlers));
  if (auto* content = overlay()) {
    if (auto* bar = content->findAs<platform::ProgressBar>("content_prog"))
      bar->bind(download->stream->progress());
    setOverlayText(kFetching);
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
    setOverlayText(kFailed);
    return;
  }
  if (!storage.exists(layout::tizer)) fetchTeaser();
}

void SharedPacks::handle_error(Downloads::iterator download, const std::string& error) {
  downloads_.erase(download);
  log_.write("LOG ERROR: " + error);
  // The fetch starts before resumeUnpack, which may have put the pack in place meanwhile from
  // an archive left by an unpack cut short: with both packs there, nothing failed.
  if (catalogue_.packsReady()) {
    if (auto* content = overlay()) content->hide();
    return;
  }
  setOverlayText(kFailed);
}

}  // namespace grade6
