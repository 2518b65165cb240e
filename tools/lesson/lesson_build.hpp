#pragma once
// A lesson file made into its modules and its archive: the explanations with their pages laid
// out, pictured and narrated; the exercises and the quiz with their questions read aloud; every
// module checked as the player would show it. `grade6-lesson build` and the sample content
// both build through here.

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/render/math_text.hpp"
#include "platform/render/text_extents.hpp"
#include "platform/result.hpp"
#include "tools/lesson/lesson_file.hpp"
#include "tools/lesson/lesson_plan.hpp"
#include "tools/make-content/module_questions.hpp"
#include "tools/make-content/narration.hpp"

namespace grade6::lesson {

struct BuiltModule {
  std::string name;
  ItemKind kind = ItemKind::Unscored;
  int line = 0;          // the items line that names it
  std::string document;  // the module file's content
  std::string summary;   // one line: "r_f2_a1: explanation, pages 1-2"
};

struct BuiltLesson {
  LessonPlan plan;
  std::vector<BuiltModule> modules;
};

// The size of a picture on a page, in module units, and the pixels it is drawn with (the player
// shows a module at 1.2 times its size).
inline constexpr double kPagePictureWidth = 270, kPagePictureHeight = 216;
inline constexpr int kPagePicturePixelsWide = 324, kPagePicturePixelsHigh = 259;
// Lines of text a page holds, and a question's or a hint's.
inline constexpr int kPageLines = 7;
inline constexpr int kQuestionLines = 2;

// What a page says aloud: its title and its paragraphs.
std::string pageNarration(const Page& page);

class LessonBuilder {
 public:
  // The narrations are spoken into, or found in, the narrator's cache.
  explicit LessonBuilder(const tools::Narrator& narrator) : narrator_(narrator) {}

  // The pictures of the file's "file" pictures come from `pictures`. The first mistake as
  // "FILE:LINE: what is wrong": a text that does not fit, a picture that cannot be drawn or
  // read, a narration that cannot be made.
  platform::Result<BuiltLesson> build(const LessonFile& lesson, const std::filesystem::path& pictures);

  // The questions of a planned exercise or quiz as its script asks them (before the script's own
  // shuffling), laid out; the first mistake as "FILE:LINE: ...".
  platform::Result<std::vector<tools::Question>> questionsOf(const LessonFile& lesson,
                                                             const PlannedModule& module);

  // Every text the build narrates, in the order it narrates them: to be spoken ahead, on all
  // cores, before the build reads them from the cache.
  static std::vector<std::string> narrations(const LessonFile& lesson);

  // The text's lines, no wider than `width` module units where the player shows it, a run of
  // mathematics kept on one line.
  std::vector<std::string> wrap(std::string_view text, double width);

 private:
  platform::Result<std::string> pageModule(const LessonFile& lesson, const PlannedModule& module,
                                           const std::filesystem::path& pictures);
  platform::Result<std::string> taskModule(const LessonFile& lesson, const PlannedModule& module,
                                           const std::filesystem::path& pictures);
  double width(std::string_view text);
  // Between the centres of two lines: the plain step, or more where a stacked fraction makes
  // either line taller than plain text.
  double stepBetween(std::string_view above, std::string_view below, double plain);
  double tallerThanPlain(std::string_view line);
  // An exercise's step for its two lines, 0 for the script's own.
  int taskStep(std::string_view above, std::string_view below);

  const tools::Narrator& narrator_;
  platform::TextExtents extents_;
};

// Each module checked with the module checker; the first problem as "FILE:LINE: NAME: PROBLEM",
// at the items line that names the module.
platform::Status checkModules(const LessonFile& lesson, const BuiltLesson& built);

// The archive's entries: the lesson's folder "fN/" and each module in it.
std::vector<std::pair<std::string, std::string>> archiveEntries(const BuiltLesson& built);

// Writes `folder`/fN.zip and the modules unpacked in `folder`/fN/, replacing both; all or
// nothing: written beside them first and renamed into place.
platform::Status writeLesson(const BuiltLesson& built, const std::filesystem::path& folder);

// The whole of `grade6-lesson build`: read, check, build, check every module, write. The
// summary lines on success.
platform::Result<std::vector<std::string>> buildLessonFile(const std::filesystem::path& file,
                                                           const std::filesystem::path& folder,
                                                           const tools::Narrator& narrator);

// The same without writing anything: the summary lines of a file whose modules are all sound.
platform::Result<std::vector<std::string>> checkLessonFile(const std::filesystem::path& file,
                                                           const tools::Narrator& narrator);

}  // namespace grade6::lesson
