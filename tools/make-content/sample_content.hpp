#pragma once
// The content tree of a local run, as the content and portal server serve it: every item's
// archive at its server path, the two shared packs, the start banner and the portal pages.
// Paths below the tree's folder are the server paths without their leading "/".

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "content/catalogue.hpp"
#include "platform/result.hpp"
#include "tools/make-content/narration.hpp"

namespace grade6::tools {

inline constexpr int kEncouragementMovies = 19;

class SampleContent {
 public:
  // `catalogue` must outlive this object; only its items are read. The narrations are spoken
  // into `narrationCache`, or found there from an earlier build.
  explicit SampleContent(const Catalogue& catalogue,
                         std::filesystem::path narrationCache = Narrator::defaultCache())
      : catalogue_(catalogue), narrator_(std::move(narrationCache)) {}

  // Also writes every lesson's module, unpacked, into `folder`/exercise (the exercises and
  // quizzes) and `folder`/other, for the module checker to read; both made anew.
  void copyModulesTo(std::filesystem::path folder) { copies_ = std::move(folder); }

  // Builds every folder lesson that has a lesson file `folder`/SUBJECT/fN.lesson from that file
  // (its pictures in `folder`/SUBJECT/pictures/), in place of the generated modules.
  void buildLessonsFrom(std::filesystem::path folder) { lessons_ = std::move(folder); }

  // How many narrations are spoken, and items written, at once; 0, the default: one per core.
  // The modules written are the same whatever the number.
  void speakOn(unsigned threads) { threads_ = threads; }

  // The lesson file of a folder lesson, when there is one.
  std::optional<std::filesystem::path> lessonFile(const LessonRecord& item) const;

  // Every text the tree narrates, generated modules' and lesson files' alike (a lesson file that
  // does not read adds nothing: writing it tells the mistake).
  std::vector<std::string> narrations() const;

  // Writes the tree into `folder` (created if missing). The "quillora" and "panel" trees there
  // are made anew; anything else in the folder is left alone.
  platform::Status write(const std::filesystem::path& folder) const;

 private:
  platform::Status writeItem(const std::filesystem::path& folder, const LessonRecord& item) const;
  platform::Status writePacks(const std::filesystem::path& folder) const;
  platform::Status writePortal(const std::filesystem::path& folder) const;

  const Catalogue& catalogue_;
  Narrator narrator_;
  platform::Status writeLessonFile(const std::filesystem::path& folder, const LessonRecord& item,
                                   const std::filesystem::path& file) const;
  platform::Status copyModule(const std::string& name, bool scored, const std::string& document) const;

  std::filesystem::path copies_;
  std::filesystem::path lessons_;
  unsigned threads_ = 0;
};

}  // namespace grade6::tools
