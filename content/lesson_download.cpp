#include "content/lesson_download.hpp"

#include "app/app_shell.hpp"
#include "app/message_box.hpp"
#include "content/storage_layout.hpp"
#include "content/subject_screens.hpp"
#include "content/unzip_file.hpp"

namespace grade6 {

LessonDownloads::LessonDownloads(AppShell& shell) : shell_(shell) {
  for (const LessonRecord* item : shell_.catalogue().items())
    shell_.handlers().add(item->downloadHandler, [this, item] {
      startDownload(shell_.servers().contentBase() + item->serverPath, item->lessonId, item->folder,
                    item->zipFileName);
    });
}

LessonDownloads::~LessonDownloads() = default;

void LessonDownloads::startDownload(const std::string& url, LessonId book_id,
                                    const std::string& folder, const std::string& zipFileName) {
  auto download = downloads_.emplace(downloads_.end());
  download->url = url;
  download->book_id = book_id;
  download->folder = folder;
  download->zipFileName = zipFileName;
  download->monitor = shell_.platform().network.probe(
      shell_.servers().contentBase() + "/",
      [this, download](platform::Reachability status) { announceStatus(download, status); });
}

void LessonDownloads::announceStatus(Downloads::iterator download, platform::Reachability status) {
  if (status == platform::Reachability::Available) {
    download->zipFile =
        std::string(layout::kStorageRoot) + download->folder + "/" + download->zipFileName;
    download->unpack = std::make_unique<StreamedUnpack>(
        shell_.platform().storage, download->zipFile, download->folder,
        shell_.catalogue().lessonById(download->book_id)->marker);
    StreamedUnpack* unpack = download->unpack.get();
    platform::TransferHandlers handlers;
    handlers.body = platform::BodyStream{
        [unpack](std::span<const std::uint8_t> piece) { return unpack->take(piece); },
        [unpack, download] { download->unpacked = unpack->finish(); },
        [unpack] { unpack->abandon(); }};
    handlers.onCompleted = [this, download](platform::Bytes) { loaded(download); };
    handlers.onFailed = [this, download](const platform::TransferError& error) {
      httpRequestError(download, error.text);
    };
    download->urlStream = shell_.platform().network.get(download->url, std::move(handlers));
    SubjectScreens& screens = shell_.subjectScreens();
    screens.dlSwitchAll(download->book_id, false);
    screens.progSwitchAll(download->book_id, true, download->urlStream->progress());
    download->monitor.reset();  // only the first report counts
  } else {
    shell_.messageBox().showForAWhile(kUnreachable);
    finish(download);
  }
}

void LessonDownloads::logUnpack(Downloads::iterator download) {
  shell_.log().write("The file is written.");
  for (const std::string& line : download->unpack->lines()) shell_.log().write(line);
}

void LessonDownloads::loaded(Downloads::iterator download) {
  logUnpack(download);
  if (!download->unpacked) {
    showFailure(download);  // the unpack has logged why
    return;
  }
  // Both controls: the subject screen may have been entered again since the transfer began,
  // which shows the download control over an item that is now ready.
  SubjectScreens& screens = shell_.subjectScreens();
  screens.dlSwitchAll(download->book_id, false);
  screens.progSwitchAll(download->book_id, false);
  finish(download);
}

void LessonDownloads::httpRequestError(Downloads::iterator download, const std::string& error) {
  // A broken archive refuses the rest of its body: that is the unpack's failure, not the
  // transfer's.
  if (download->unpack && download->unpack->failed())
    logUnpack(download);
  else
    shell_.log().write("An error occured: " + error);
  showFailure(download);
}

// The item is missing again: its download control back, its bar hidden, the message shown.
void LessonDownloads::showFailure(Downloads::iterator download) {
  SubjectScreens& screens = shell_.subjectScreens();
  screens.dlSwitchAll(download->book_id, true);
  screens.progSwitchAll(download->book_id, false);
  shell_.messageBox().showForAWhile(kFailed);
  finish(download);
}

// The download's state goes with its last event; a probe or stream may be dropped from inside
// its own handler.
void LessonDownloads::finish(Downloads::iterator download) {
  downloads_.erase(download);
}

}  // namespace grade6
