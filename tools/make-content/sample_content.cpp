#include "tools/make-content/sample_content.hpp"

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "content/storage_layout.hpp"
#include "platform/storage/storage.hpp"
#include "tools/lesson/lesson_build.hpp"
#include "tools/make-content/banner_picture.hpp"
#include "tools/make-content/lesson_archive.hpp"
#include "tools/make-content/lesson_modules.hpp"
#include "tools/make-content/movie_document.hpp"
#include "tools/make-content/persian_words.hpp"

namespace grade6::tools {

namespace {

namespace fs = std::filesystem;
using platform::Error;
using platform::Status;

// An entry name ending in "/" is a folder.
using Entries = ArchiveEntries;

platform::Bytes bytesOf(const std::string& text) {
  return platform::Bytes(text.begin(), text.end());
}

// A server path "/quillora/grd06/olum/f3.zip" as a file below `folder`.
fs::path below(const fs::path& folder, std::string_view serverPath) {
  while (!serverPath.empty() && serverPath.front() == '/') serverPath.remove_prefix(1);
  return folder / serverPath;
}

std::string moduleFile(const std::string& name) {
  return name + std::string(layout::kModuleExtension);
}

// The portal's pages, in the pupil's language: what each button of the main menu opens.
struct PortalPage {
  const char* path;
  const char* title;
  std::vector<const char*> paragraphs;
};

const PortalPage kPortalPages[] = {
    {"panel/friend",
     "به دوستانت بگو",
     {"«پایه ششم» را به هم‌کلاسی‌هایت معرفی کن. همهٔ "
      "درس‌ها رایگان است.",
      "دوستت هم می‌تواند هر درس را یک بار بگیرد و بعد "
      "بدون اینترنت بخواند."}},
    {"panel/help",
     "راهنما",
     {"در صفحهٔ اول، هر سیاره یک درس مدرسه است. با "
      "انگشت سیاره‌ها را به چپ یا راست بکش، یا "
      "پیکان‌های دو طرف صفحه را بزن. نقطه‌های زیر "
      "سیاره‌ها نشان می‌دهند کدام سیاره را می‌بینی.",
      "روی سیاره بزن تا درس‌هایش را ببینی. زیر هر "
      "درسی که هنوز نگرفته‌ای دکمهٔ «دریافت» است. آن "
      "را بزن و صبر کن تا نوارش پر شود. درسی که "
      "گرفته‌ای بدون اینترنت هم باز می‌شود.",
      "درس را بزن تا بخش‌هایش را ببینی: آموزش، تمرین "
      "و آزمون. در تمرین‌ها هر چه زودتر درست جواب "
      "بدهی، ستارهٔ بیشتری می‌گیری.",
      "دکمهٔ «کارنامه» ستاره‌های هر درس را نشان "
      "می‌دهد و می‌توانی آن را برای مدرسه بفرستی.",
      "دکمهٔ «بازگشت» تو را به صفحهٔ قبل می‌برد. برای "
      "بستن برنامه دکمهٔ «خروج» را بزن."}},
    {"panel/sokhan",
     "سخن ما",
     {"از این‌که با «پایه ششم» درس می‌خوانی "
      "خوشحالیم. هر روز کمی تمرین کن؛ ستاره‌ها "
      "خودشان می‌آیند."}},
    {"panel/about",
     "درباره ما",
     {"«پایه ششم» درس‌های کلاس ششم را با پویانمایی، "
      "تمرین، آزمون و داستان آموزش می‌دهد. هر درس یک "
      "بار از سرور مدرسه گرفته می‌شود و از آن پس بدون "
      "اینترنت کار می‌کند.",
      "این صفحه را سرور محلیِ برنامه‌نویسان نشان "
      "می‌دهد؛ مدرسه صفحهٔ خودش را جای آن می‌گذارد."}},
};

std::string pageOf(const PortalPage& page) {
  std::string html = std::string(
                         "<!DOCTYPE html>\n<html lang=\"fa\" dir=\"rtl\">\n<head>\n"
                         "<meta charset=\"utf-8\">\n<meta name=\"viewport\" "
                         "content=\"width=device-width, initial-scale=1\">\n<title>") +
                     page.title + "</title>\n</head>\n<body>\n<h1>" + page.title + "</h1>\n";
  for (const char* paragraph : page.paragraphs) html += std::string("<p>") + paragraph + "</p>\n";
  return html + "</body>\n</html>\n";
}

}  // namespace

Status SampleContent::write(const fs::path& folder) const {
  std::error_code error;
  for (const char* tree : {"quillora", "panel"}) {
    fs::remove_all(folder / tree, error);
    if (error) return Error{(folder / tree).string() + ": " + error.message()};
  }
  if (!copies_.empty()) {
    fs::remove_all(copies_, error);
    if (error) return Error{copies_.string() + ": " + error.message()};
  }
  // Spoken on every core first; the items then read their narrations from the cache, and are
  // written on every core too, each into an archive of its own. The first failure in catalogue
  // order is the one told, as a serial build would tell it.
  if (auto spoken = narrator_.speakAll(narrations(), threads_); !spoken) return spoken;
  const auto items = catalogue_.items();
  for (const LessonRecord* item : items) {
    fs::create_directories(below(folder, item->serverPath).parent_path(), error);
    if (error) return Error{below(folder, item->serverPath).parent_path().string() + ": " + error.message()};
  }
  if (!copies_.empty())
    for (const char* kind : {"exercise", "other"}) {
      fs::create_directories(copies_ / kind, error);
      if (error) return Error{(copies_ / kind).string() + ": " + error.message()};
    }
  std::vector<Status> written(items.size());
  std::atomic<std::size_t> next{0};
  const auto work = [&] {
    for (std::size_t i; (i = next++) < items.size();) written[i] = writeItem(folder, *items[i]);
  };
  const unsigned threads = threads_ ? threads_ : std::max(1u, std::thread::hardware_concurrency());
  std::vector<std::thread> pool;
  for (unsigned t = 1; t < threads; ++t) pool.emplace_back(work);
  work();
  for (auto& thread : pool) thread.join();
  for (const Status& status : written)
    if (!status) return status;
  if (auto written = writePacks(folder); !written) return written;
  return writePortal(folder);
}

// A folder lesson's archive holds its folder "fN/" with the modules inside; a module lesson's
// or an extra module's holds the module file alone. Unpacked in the item's folder, either
// creates the item's marker.
std::optional<fs::path> SampleContent::lessonFile(const LessonRecord& item) const {
  if (lessons_.empty() || item.kind != LessonKind::Folder) return std::nullopt;
  fs::path file = lessons_ / item.subject->folder / ("f" + std::to_string(item.number) + ".lesson");
  std::error_code error;
  if (!fs::is_regular_file(file, error)) return std::nullopt;
  return file;
}

std::vector<std::string> SampleContent::narrations() const {
  std::vector<std::string> texts;
  for (const LessonRecord* item : catalogue_.items()) {
    if (auto file = lessonFile(*item)) {
      if (auto lesson = lesson::readLesson(*file)) {
        const auto spoken = lesson::LessonBuilder::narrations(*lesson);
        texts.insert(texts.end(), spoken.begin(), spoken.end());
      }
      continue;
    }
    for (const LessonModule& module : lessonModules(*item)) {
      if (module.kind != ModuleKind::Unscored) continue;
      if (module.subject == "talebox") {
        for (const StoryPage& page : storyPages(module)) texts.emplace_back(page.text);
      } else {
        texts.push_back(narrationOf(module));
      }
    }
  }
  return texts;
}

Status SampleContent::copyModule(const std::string& name, bool scored,
                                 const std::string& document) const {
  if (copies_.empty()) return {};
  const fs::path copy = copies_ / (scored ? "exercise" : "other") / moduleFile(name);
  if (auto written = platform::writeWholeFile(copy, bytesOf(document)); !written)
    return Error{copy.string() + ": " + written.error()};
  return {};
}

// A lesson file's modules, checked as every module of the tree is, by the module checker over
// the copies.
Status SampleContent::writeLessonFile(const fs::path& folder, const LessonRecord& item,
                                      const fs::path& file) const {
  auto lesson = lesson::readLesson(file);
  if (!lesson) return Error{lesson.error()};
  lesson::LessonBuilder builder(narrator_);
  auto built = builder.build(*lesson, file.parent_path() / "pictures");
  if (!built) return Error{built.error()};
  for (const auto& module : built->modules)
    if (auto copied = copyModule(module.name, module.kind != ModuleKind::Unscored, module.document);
        !copied)
      return copied;
  return writeArchive(below(folder, item.serverPath), lesson::archiveEntries(*built));
}

Status SampleContent::writeItem(const fs::path& folder, const LessonRecord& item) const {
  if (auto file = lessonFile(item)) return writeLessonFile(folder, item, *file);
  const auto modules = lessonModules(item);
  if (modules.empty()) return Error{"no modules for item " + std::to_string(item.lessonId)};
  Entries entries;
  std::string inside;
  if (item.kind == LessonKind::Folder) {
    inside = std::string("f").append(std::to_string(item.number)).append("/");
    entries.emplace_back(inside, "");
  }
  for (const auto& module : modules) {
    auto document = movieDocument(module, narrator_);
    if (!document) return Error{document.error()};
    if (auto copied = copyModule(module.name, module.kind != ModuleKind::Unscored, *document);
        !copied)
      return copied;
    entries.emplace_back(inside + moduleFile(module.name), std::move(*document));
  }
  return writeArchive(below(folder, item.serverPath), entries);
}

Status SampleContent::writePacks(const fs::path& folder) const {
  const std::string server(layout::kServerPath);
  Entries encouragement{{"tashvigh/", ""}};
  for (int n = 1; n <= kEncouragementMovies; ++n) {
    const std::string name = std::string("t").append(std::to_string(n));
    encouragement.emplace_back("tashvigh/" + moduleFile(name), encouragementDocument(n));
  }
  if (auto written = writeArchive(below(folder, server + "tashvigh.zip"), encouragement); !written)
    return written;
  Entries teaser{{"tizer/", ""}, {"tizer/" + moduleFile("teaser"), teaserDocument()}};
  return writeArchive(below(folder, server + "tizer.zip"), teaser);
}

Status SampleContent::writePortal(const fs::path& folder) const {
  for (const auto& page : kPortalPages) {
    const fs::path file = folder / page.path;
    if (auto written = platform::writeWholeFile(file, bytesOf(pageOf(page))); !written)
      return Error{file.string() + ": " + written.error()};
  }
  return writeBannerPicture(folder / "panel/storage/pictures/banners/default.jpg");
}

}  // namespace grade6::tools
