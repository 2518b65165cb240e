#include "tools/lesson/lesson_build.hpp"

#include <unistd.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

#include "platform/storage/storage.hpp"
#include "tools/lesson/lesson_numbers.hpp"
#include "tools/lesson/lesson_pictures.hpp"
#include "tools/lesson/page_script.hpp"
#include "tools/lesson/spoken_maths.hpp"
#include "tools/make-content/draw.hpp"
#include "tools/make-content/lesson_archive.hpp"
#include "tools/make-content/module_scripts.hpp"
#include "tools/make-content/persian_words.hpp"
#include "tools/make-content/sample_animation.hpp"
#include "tools/module-check/module_check.hpp"

namespace grade6::lesson {

namespace {

namespace fs = std::filesystem;
using platform::Error;

constexpr int kFrames = 60;
// As the module layer draws a script's texts, and the scale the player shows them at.
constexpr double kFontSize = 24;
constexpr double kPlayerScale = 1.2;

// Where a page's parts stand, in module units.
constexpr double kTextTop = 116, kLineStep = 34, kParagraphGap = 10;
// The page's buttons stand at y 390.
constexpr double kTextBottom = 386;
// The step of an exercise's question and hint lines, as its script sets it.
constexpr double kTaskLineStep = 32;
// Paragraphs are set flush right, as Persian is: each line ends at the right edge.
constexpr double kWideText = 720, kRightEdge = 760;
constexpr double kNarrowText = 450;
constexpr double kPictureX = 24, kPictureY = 112;
// A question's lines, its hint's (the listen button on their right), and the boxes of options.
constexpr double kQuestionWidth = 700, kHintWidth = 540;
constexpr double kChoiceText = 184, kTileText = 118, kWordText = 138;
// A match picture.
constexpr int kMatchPixels = 130;

const nlohmann::ordered_json& backdrop() {
  static const nlohmann::ordered_json kBackdrop = tools::taskAnimation(kFrames);
  return kBackdrop;
}

// An exercise shows its questions on the exercises' card; a page stands on the plain stage, which
// leaves its text and picture the whole module.
std::string document(std::string script, const nlohmann::ordered_json& assets, bool card) {
  nlohmann::ordered_json doc = {{"movie", 1}, {"width", 800}, {"height", 600}, {"frames", kFrames}};
  if (card) doc["animation"] = backdrop();
  if (!assets.empty()) doc["assets"] = assets;
  doc["script"] = std::move(script);
  return doc.dump(2) + "\n";
}

// A token of mathematics: digits and the signs between and around them ("۳/۴", "+", "=", "؟",
// "۲۵٪"), which a line keeps together with its neighbours of the same kind.
bool mathsToken(std::string_view token) {
  std::string rest = asciiDigits(token);
  for (std::string_view sign : {"×", "÷", "؟", "٪", "°", "≈"})
    for (std::size_t at; (at = rest.find(sign)) != std::string::npos;) rest.replace(at, sign.size(), "+");
  if (rest.empty()) return false;
  return rest.find_first_not_of("0123456789+-=<>/.()%:") == std::string::npos;
}

std::string taskHeading(const PlannedModule& module) {
  const std::size_t digits = module.name.find_last_not_of("0123456789") + 1;
  const int number = digits < module.name.size() ? std::stoi(module.name.substr(digits)) : 1;
  return (module.kind == ItemKind::Quiz ? "آزمون " : "تمرین ") + tools::persianNumber(number);
}

std::string pagesText(const PlannedModule& module) {
  const int first = module.pages.front() + 1, last = module.pages.back() + 1;
  return first == last ? "page " + std::to_string(first)
                       : "pages " + std::to_string(first) + "-" + std::to_string(last);
}

std::string questionList(const PlannedModule& module) {
  std::string list;
  for (int q : module.questions) list += (list.empty() ? "" : " ") + std::to_string(q + 1);
  return list;
}

std::string folderName(const BuiltLesson& built) {
  return "f" + std::to_string(built.plan.record->number);
}

}  // namespace

std::string pageNarration(const Page& page) {
  std::string text = page.title + ".";
  for (const std::string& t : page.texts) text += " " + t;
  return spokenText(text);
}

double LessonBuilder::width(std::string_view text) {
  return extents_.centredBox(text, kFontSize, kPlayerScale).width;
}

double LessonBuilder::tallerThanPlain(std::string_view line) {
  // The ink, not the logical box: the font's line spacing leaves room enough for plain text.
  const auto height = [&](std::string_view text) {
    return extents_.inkIn(text, kFontSize, platform::Rect{0, 0, 0, 0}, kPlayerScale).height;
  };
  if (platform::mathText(line).fractions.empty()) return 0;
  // Plain text reaching as high and as low as Persian letters do.
  static const std::string kPlain = "گرد ژرف ۱۲۳";
  return std::max(0.0, height(line) - height(kPlain));
}

double LessonBuilder::stepBetween(std::string_view above, std::string_view below, double plain) {
  // A little air as well, so that one line's denominator never meets the next one's numerator.
  constexpr double kFractionAir = 6;
  // A stacked fraction reaches as far above its line's middle as below it.
  const double taller = (tallerThanPlain(above) + tallerThanPlain(below)) / 2;
  return taller > 0 ? plain + taller + kFractionAir : plain;
}

int LessonBuilder::taskStep(std::string_view above, std::string_view below) {
  const double step = stepBetween(above, below, kTaskLineStep);
  return step > kTaskLineStep ? static_cast<int>(std::ceil(step)) : 0;
}

std::vector<std::string> LessonBuilder::wrap(std::string_view text, double limit) {
  // Words, with a run of mathematics made one word.
  std::vector<std::string> words;
  bool lastMaths = false;
  std::size_t at = 0;
  while (at < text.size()) {
    const auto space = text.find(' ', at);
    const std::string_view token = text.substr(at, space == std::string_view::npos ? text.npos : space - at);
    at = space == std::string_view::npos ? text.size() : space + 1;
    if (token.empty()) continue;
    const bool maths = mathsToken(token);
    if (maths && lastMaths && !words.empty())
      words.back() += " " + std::string(token);
    else
      words.emplace_back(token);
    lastMaths = maths;
  }
  std::vector<std::string> lines;
  std::string line;
  for (const std::string& word : words) {
    const std::string longer = line.empty() ? word : line + " " + word;
    if (!line.empty() && width(longer) > limit) {
      lines.push_back(line);
      line = word;
    } else {
      line = longer;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

std::vector<std::string> LessonBuilder::narrations(const LessonFile& lesson) {
  std::vector<std::string> texts;
  for (const Page& page : lesson.pages) texts.push_back(pageNarration(page));
  for (const Question& q : lesson.questions) texts.push_back(spokenText(q.text));
  return texts;
}

platform::Result<std::string> LessonBuilder::pageModule(const LessonFile& lesson,
                                                        const PlannedModule& module,
                                                        const fs::path& pictures) {
  nlohmann::ordered_json assets = nlohmann::ordered_json::object();
  std::vector<PageLayout> layouts;
  for (int index : module.pages) {
    const Page& page = lesson.pages[index];
    const std::string n = std::to_string(index + 1);
    PageLayout layout;
    layout.title = page.title;
    layout.voice = "voice_" + n;
    if (width(page.title) > kWideText)
      return Error{where(lesson.file, page.line, "the page's title is too long for one line")};
    const bool pictured = !page.picture.empty();
    const double limit = pictured ? kNarrowText : kWideText;
    double y = kTextTop;
    int count = 0;
    std::string above;
    for (const std::string& paragraph : page.texts) {
      for (const std::string& line : wrap(paragraph, limit)) {
        // A line of one word wider than the page's lines: a word, or a run of mathematics.
        if (width(line) > limit)
          return Error{where(lesson.file, page.line, "«" + line + "» is too wide for a line of the page")};
        // A line with stacked fractions stands further from its neighbours.
        y += above.empty() ? tallerThanPlain(line) / 2 : stepBetween(above, line, kLineStep) - kLineStep;
        layout.lines.push_back({kRightEdge - width(line) / 2, y, line});
        y += kLineStep;
        above = line;
        ++count;
      }
      y += kParagraphGap;
    }
    if (count <= kPageLines && y - kLineStep - kParagraphGap + kLineStep / 2 + tallerThanPlain(above) / 2 > kTextBottom)
      return Error{where(lesson.file, page.line,
                         "the page's text does not fit above its buttons: its stacked fractions "
                         "make its lines taller; shorten it or split the page")};
    if (count > kPageLines)
      return Error{where(lesson.file, page.line,
                         "the page's text does not fit: it takes " + std::to_string(count) +
                             " lines and a page holds " + std::to_string(kPageLines) +
                             (pictured ? " beside its picture" : "") + "; shorten it or split the page")};
    if (pictured) {
      auto drawn = drawPicture(page.picture, kPagePicturePixelsWide, kPagePicturePixelsHigh, pictures);
      if (!drawn) return Error{where(lesson.file, page.pictureLine, drawn.error())};
      // A file's picture keeps its proportions inside the box.
      double w = kPagePictureWidth, h = kPagePictureHeight;
      if (drawn->width * h > drawn->height * w)
        h = w * drawn->height / drawn->width;
      else
        w = h * drawn->width / drawn->height;
      const double x = kPictureX + (kPagePictureWidth - w) / 2, top = kPictureY + (kPagePictureHeight - h) / 2;
      const std::string asset = "picture_" + n;
      assets[asset] = drawn->address;
      layout.pictures.push_back({asset, x, top, w, h});
      for (const PictureText& t : drawn->texts)
        layout.lines.push_back({x + t.x * w / drawn->width, top + t.y * h / drawn->height, t.text});
    }
    auto voice = narrator_.speak(pageNarration(page));
    if (!voice) return Error{where(lesson.file, page.line, voice.error())};
    assets[layout.voice] = *voice;
    layouts.push_back(std::move(layout));
  }
  return document(pageScript(layouts), assets, false);
}

platform::Result<std::vector<tools::Question>> LessonBuilder::questionsOf(const LessonFile& lesson,
                                                                          const PlannedModule& module) {
  std::vector<tools::Question> questions;
  for (int index : module.questions) {
    const Question& from = lesson.questions[index];
    const auto fail = [&](const std::string& what) { return Error{where(lesson.file, from.line, what)}; };
    tools::Question q;
    q.form = "lesson";
    q.prompt = from.text;
    q.hint = from.hint;
    q.voice = "voice_q" + std::to_string(index + 1);
    q.promptLines = wrap(from.text, kQuestionWidth);
    if (q.promptLines.size() == 2)
      q.lineStep = taskStep(q.promptLines[0], q.promptLines[1]);
    if (static_cast<int>(q.promptLines.size()) > kQuestionLines)
      return fail("the question's text does not fit on " + std::to_string(kQuestionLines) + " lines");
    q.hintLines = wrap(std::string(tools::kTryAgain) + " " + from.hint, kHintWidth);
    if (q.hintLines.size() == 2)
      q.hintStep = taskStep(q.hintLines[0], q.hintLines[1]);
    if (static_cast<int>(q.hintLines.size()) > kQuestionLines)
      return Error{where(lesson.file, from.hintLine,
                         "the hint does not fit on " + std::to_string(kQuestionLines) + " lines; shorten it")};
    tools::Draw draw(tools::nameHash(from.text));
    const auto tooWide = [&](const std::string& text, double limit) {
      return width(text) > limit;
    };
    switch (from.kind) {
      case QuestionKind::Number:
        q.kind = tools::AnswerKind::Number;
        q.answer = from.answers.front();
        q.moreAnswers.assign(from.answers.begin() + 1, from.answers.end());
        break;
      case QuestionKind::Choice: {
        q.kind = tools::AnswerKind::Choice;
        for (const std::string& option : {from.right, from.wrong[0], from.wrong[1]})
          if (tooWide(option, kChoiceText)) return fail("the option «" + option + "» is too wide for its button");
        q.right = draw.below(tools::kChoices);
        int wrong = 0;
        for (int place = 0; place < tools::kChoices; ++place)
          q.choices[place] = place == q.right ? from.right : from.wrong[wrong++];
        break;
      }
      case QuestionKind::Order:
        q.kind = tools::AnswerKind::Order;
        q.tiles = from.tiles;
        for (const std::string& tile : from.tiles)
          if (tooWide(tile, kTileText)) return fail("the tile «" + tile + "» is too wide for its box");
        for (const std::string& tile : from.order)
          q.order.push_back(static_cast<int>(std::find(q.tiles.begin(), q.tiles.end(), tile) - q.tiles.begin()));
        break;
      case QuestionKind::Match: {
        q.kind = tools::AnswerKind::Match;
        // The pictures in an order of their own, never each under its word.
        std::vector<int> place(from.pairs.size());
        for (std::size_t i = 0; i < place.size(); ++i) place[i] = static_cast<int>(i);
        for (int i = static_cast<int>(place.size()) - 1; i > 0; --i) std::swap(place[i], place[draw.below(i + 1)]);
        bool same = true;
        for (std::size_t i = 0; i < place.size(); ++i) same = same && place[i] == static_cast<int>(i);
        if (same) std::rotate(place.begin(), place.begin() + 1, place.end());
        q.pictures.resize(from.pairs.size());
        for (std::size_t i = 0; i < from.pairs.size(); ++i) {
          if (tooWide(from.pairs[i].word, kWordText))
            return fail("the word «" + from.pairs[i].word + "» is too wide for its box");
          q.words.push_back(from.pairs[i].word);
          q.wordPicture.push_back(place[i]);
          q.pictures[place[i]] = "q" + std::to_string(index + 1) + "_" + std::to_string(i + 1);
        }
        break;
      }
    }
    questions.push_back(std::move(q));
  }
  return questions;
}

platform::Result<std::string> LessonBuilder::taskModule(const LessonFile& lesson,
                                                        const PlannedModule& module,
                                                        const fs::path& pictures) {
  auto questions = questionsOf(lesson, module);
  if (!questions) return Error{questions.error()};
  nlohmann::ordered_json assets = nlohmann::ordered_json::object();
  for (std::size_t k = 0; k < questions->size(); ++k) {
    const int index = module.questions[k];
    const Question& from = lesson.questions[index];
    auto voice = narrator_.speak(spokenText(from.text));
    if (!voice) return Error{where(lesson.file, from.line, voice.error())};
    assets[(*questions)[k].voice] = *voice;
    for (std::size_t i = 0; i < from.pairs.size(); ++i) {
      auto drawn = drawPicture(from.pairs[i].picture, kMatchPixels, kMatchPixels, pictures, false);
      if (!drawn) return Error{where(lesson.file, from.line, drawn.error())};
      assets[tools::shapeAsset("q" + std::to_string(index + 1) + "_" + std::to_string(i + 1))] =
          drawn->address;
    }
  }
  tools::TaskOptions options;
  options.shuffled = true;
  return document(tools::taskScript(lesson.title, taskHeading(module), *questions, options), assets,
                  true);
}

platform::Result<BuiltLesson> LessonBuilder::build(const LessonFile& lesson, const fs::path& pictures) {
  auto plan = planLesson(lesson);
  if (!plan) return Error{plan.error()};
  BuiltLesson built{std::move(*plan), {}};
  for (const PlannedModule& module : built.plan.modules) {
    auto doc = module.kind == ItemKind::Unscored ? pageModule(lesson, module, pictures)
                                                 : taskModule(lesson, module, pictures);
    if (!doc) return Error{doc.error()};
    std::string summary = module.name + ": ";
    if (module.kind == ItemKind::Unscored) {
      summary += "explanation, " + pagesText(module) + " (";
      for (std::size_t i = 0; i < module.pages.size(); ++i)
        summary += (i ? "، " : "") + lesson.pages[module.pages[i]].title;
      summary += ")";
    } else {
      summary += std::string(module.kind == ItemKind::Quiz ? "quiz" : "exercise") + ", " +
                 std::to_string(module.questions.size()) + " questions: " + questionList(module);
    }
    built.modules.push_back({module.name, module.kind, module.line, std::move(*doc), std::move(summary)});
  }
  return built;
}

platform::Status checkModules(const LessonFile& lesson, const BuiltLesson& built) {
  for (const BuiltModule& module : built.modules) {
    const auto problems = tools::checkModule(module.document, module.kind != ItemKind::Unscored);
    if (!problems.empty())
      return Error{where(lesson.file, module.line, module.name + ": " + problems.front())};
  }
  return {};
}

std::vector<std::pair<std::string, std::string>> archiveEntries(const BuiltLesson& built) {
  const std::string inside = folderName(built) + "/";
  std::vector<std::pair<std::string, std::string>> entries{{inside, ""}};
  for (const BuiltModule& module : built.modules)
    entries.emplace_back(inside + module.name + ".movie", module.document);
  return entries;
}

platform::Status writeLesson(const BuiltLesson& built, const fs::path& folder) {
  const std::string name = folderName(built);
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) return Error{folder.string() + ": " + error.message()};
  const fs::path staging = folder / ("." + name + ".building-" + std::to_string(::getpid()));
  fs::remove_all(staging, error);
  const auto undo = [&](std::string what) {
    std::error_code ignored;
    fs::remove_all(staging, ignored);
    return Error{std::move(what)};
  };
  if (auto written = tools::writeArchive(staging / (name + ".zip"), archiveEntries(built)); !written)
    return undo(written.error());
  for (const BuiltModule& module : built.modules) {
    const fs::path file = staging / name / (module.name + ".movie");
    if (auto written = platform::writeWholeFile(
            file, platform::Bytes(module.document.begin(), module.document.end()));
        !written)
      return undo(file.string() + ": " + written.error());
  }
  fs::remove_all(folder / name, error);
  if (!error) fs::rename(staging / name, folder / name, error);
  if (!error) fs::rename(staging / (name + ".zip"), folder / (name + ".zip"), error);
  if (error) return undo(folder.string() + ": " + error.message());
  fs::remove_all(staging, error);
  return {};
}

namespace {

// Read, built and every module checked; nothing written.
platform::Result<BuiltLesson> checkedLesson(const fs::path& file, const tools::Narrator& narrator) {
  auto lesson = readLesson(file);
  if (!lesson) return Error{lesson.error()};
  LessonBuilder builder(narrator);
  auto built = builder.build(*lesson, file.parent_path() / "pictures");
  if (!built) return Error{built.error()};
  if (auto checked = checkModules(*lesson, *built); !checked) return Error{checked.error()};
  return built;
}

std::vector<std::string> summaries(const BuiltLesson& built) {
  std::vector<std::string> lines;
  for (const BuiltModule& module : built.modules) lines.push_back(module.summary);
  return lines;
}

}  // namespace

platform::Result<std::vector<std::string>> buildLessonFile(const fs::path& file, const fs::path& folder,
                                                           const tools::Narrator& narrator) {
  auto built = checkedLesson(file, narrator);
  if (!built) return Error{built.error()};
  if (auto written = writeLesson(*built, folder); !written) return Error{written.error()};
  return summaries(*built);
}

platform::Result<std::vector<std::string>> checkLessonFile(const fs::path& file,
                                                           const tools::Narrator& narrator) {
  auto built = checkedLesson(file, narrator);
  if (!built) return Error{built.error()};
  return summaries(*built);
}

}  // namespace grade6::lesson
