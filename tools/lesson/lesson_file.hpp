#pragma once
// A lesson as a teacher writes it: one UTF-8 text file of `key: value` lines (docs/LESSONS.md).
// The head names the lesson, then come its explanation pages and its question bank, and last
// which catalogue items are what. Reading checks the file's own form; what the file says of the
// catalogue is checked by lesson_check.hpp.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/result.hpp"

namespace grade6::lesson {

inline constexpr int kMaxParagraphs = 4;
// Characters of text on one page, all paragraphs together.
inline constexpr int kMaxPageCharacters = 300;
inline constexpr int kOrderTiles = 4;
inline constexpr int kMatchPairs = 3;
inline constexpr int kWrongOptions = 2;
// A lesson file larger than this is no lesson a teacher wrote.
inline constexpr std::size_t kMaxFileBytes = 1 << 20;

struct Page {
  int line = 0;
  std::string title;
  std::vector<std::string> texts;
  std::string picture;  // a picture value, or empty
  int pictureLine = 0;
};

enum class QuestionKind { Number, Choice, Order, Match };

struct MatchPair {
  std::string word;
  std::string picture;  // a picture value
};

struct Question {
  int line = 0;
  QuestionKind kind = QuestionKind::Number;
  std::string text;
  std::string hint;
  int hintLine = 0;
  // Number: every accepted value as the keypad types it, in ASCII ("4/3", "2.5", "-3"); the
  // first is the answer as written, with a mixed number given as its improper fraction.
  std::vector<std::string> answers;
  std::vector<std::string> written;  // the answers as the file writes them
  // Choice.
  std::string right;
  std::vector<std::string> wrong;
  // Order: the tiles as shown, and the same smallest first.
  std::vector<std::string> tiles;
  std::vector<std::string> order;
  // Match.
  std::vector<MatchPair> pairs;
};

enum class ItemUse { Pages, Exercise, Quiz };

// One line of the items: "r_f2_i1-r_f2_i13: exercise 3".
struct ItemLine {
  int line = 0;
  std::vector<std::string> names;  // every item the line names, a range written out
  ItemUse use = ItemUse::Pages;
  int first = 0, last = 0;  // Pages: the pages shown, 1-based
  int count = 0;            // Exercise, Quiz: questions asked
};

struct LessonFile {
  std::string file;  // as given, for messages
  std::string title, subject, book;
  int number = 0;
  int titleLine = 0, subjectLine = 0, numberLine = 0, itemsLine = 0;
  std::vector<Page> pages;
  std::vector<Question> questions;
  std::vector<ItemLine> items;
};

// "FILE:LINE: what".
std::string where(std::string_view file, int line, std::string_view what);

// Reads the text of a lesson file named `file` (for messages): every line form, every value's
// own form (numbers, pictures, answers), and each block complete. The first mistake is the
// error, as "FILE:LINE: what is wrong".
platform::Result<LessonFile> parseLesson(std::string_view text, std::string_view file);
// Reads and parses the file; one that cannot be read or is larger than kMaxFileBytes is an error.
platform::Result<LessonFile> readLesson(const std::filesystem::path& file);

// The number of characters (code points) of a UTF-8 text.
int characters(std::string_view text);

}  // namespace grade6::lesson
