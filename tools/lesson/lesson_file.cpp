#include "tools/lesson/lesson_file.hpp"

#include <algorithm>
#include <map>
#include <set>

#include "platform/storage/storage.hpp"
#include "tools/lesson/lesson_numbers.hpp"
#include "tools/lesson/lesson_pictures.hpp"

namespace grade6::lesson {

namespace {

using platform::Error;

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// What is wrong with the line's bytes: invalid UTF-8, a control character, or a character that
// steers the direction of text, which the renderer lays out by itself.
std::optional<std::string> characterError(std::string_view line) {
  for (std::size_t i = 0; i < line.size();) {
    const auto c = static_cast<unsigned char>(line[i]);
    int length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (length == 0 || i + length > line.size()) return "the line is not valid UTF-8";
    char32_t code = length == 1 ? c : c & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
      const auto d = static_cast<unsigned char>(line[i + k]);
      if ((d >> 6) != 2) return "the line is not valid UTF-8";
      code = code << 6 | (d & 0x3F);
    }
    if ((code < 0x20 && code != '\t') || code == 0x7F)
      return "the line holds a control character";
    if (code == 0x200E || code == 0x200F || (code >= 0x202A && code <= 0x202E) ||
        (code >= 0x2066 && code <= 0x2069) || code == 0x061C)
      return "the line holds a character that sets the direction of text (U+" +
             [&] {
               static const char* hex = "0123456789ABCDEF";
               std::string h;
               for (int s = 12; s >= 0; s -= 4) h += hex[(code >> s) & 15];
               return h;
             }() +
             "); the app lays out mathematics by itself";
    i += length;
  }
  return std::nullopt;
}

bool isKeyCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// "|"-separated values, each trimmed.
std::vector<std::string> splitBars(std::string_view value) {
  std::vector<std::string> parts;
  while (true) {
    const auto bar = value.find('|');
    parts.emplace_back(trim(value.substr(0, bar)));
    if (bar == std::string_view::npos) break;
    value.remove_prefix(bar + 1);
  }
  return parts;
}

// "r_f2_i1" as "r_f2_i" and 1; nothing when it does not end in a number.
std::optional<std::pair<std::string, int>> numbered(std::string_view name) {
  const auto digits = name.find_last_not_of("0123456789");
  if (digits == std::string_view::npos || digits + 1 == name.size() || name.size() - digits > 4)
    return std::nullopt;
  return std::pair{std::string(name.substr(0, digits + 1)), std::stoi(std::string(name.substr(digits + 1)))};
}

class Reader {
 public:
  explicit Reader(std::string_view file) { lesson_.file = std::string(file); }

  platform::Result<LessonFile> read(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    int number = 0;
    while (!text.empty() || number == 0) {
      ++number;
      const auto end = text.find('\n');
      std::string_view line = text.substr(0, end);
      text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
      if (line.ends_with('\r')) line.remove_suffix(1);
      if (auto wrong = readLine(line, number)) return Error{*wrong};
      if (text.empty()) break;
    }
    if (auto wrong = closeBlock()) return Error{*wrong};
    if (auto wrong = headComplete(number)) return Error{*wrong};
    if (lesson_.itemsLine == 0) return fail(number, "the file ends without its \"items:\"");
    if (lesson_.items.empty()) return fail(lesson_.itemsLine, "\"items:\" names no item");
    return std::move(lesson_);
  }

 private:
  enum class Block { None, Page, Question, Items };

  Error fail(int line, std::string_view what) const {
    return Error{where(lesson_.file, line, what)};
  }
  std::optional<std::string> wrong(int line, std::string_view what) const {
    return where(lesson_.file, line, what);
  }

  std::optional<std::string> readLine(std::string_view raw, int line) {
    if (auto bad = characterError(raw)) return wrong(line, *bad);
    std::string_view text = trim(raw);
    if (text.empty() || text.starts_with('#')) return std::nullopt;
    // A comment may follow a value after a space: "number: 2   # the lesson".
    if (const auto hash = text.find(" #"); hash != std::string_view::npos)
      text = trim(text.substr(0, hash));
    if (const auto hash = text.find("\t#"); hash != std::string_view::npos)
      text = trim(text.substr(0, hash));
    const auto colon = text.find(':');
    if (colon == std::string_view::npos)
      return wrong(line, "a line is \"key: value\"; this one has no \":\"");
    const std::string_view key = trim(text.substr(0, colon));
    const std::string value(trim(text.substr(colon + 1)));
    if (key.empty() || !std::all_of(key.begin(), key.end(), isKeyCharacter))
      return wrong(line, "\"" + std::string(key) +
                             "\" is no key: keys are ASCII, lower case, before the \":\"");
    if (block_ == Block::Items) return itemLine(key, value, line);
    if (key == "items") {
      if (auto bad = closeBlock()) return bad;
      if (auto bad = headComplete(line)) return bad;
      if (!value.empty()) return wrong(line, "\"items:\" stands alone; each item on a line below it");
      block_ = Block::Items;
      lesson_.itemsLine = line;
      return std::nullopt;
    }
    if (key == "page" || key == "question") {
      if (auto bad = closeBlock()) return bad;
      if (auto bad = headComplete(line)) return bad;
      return key == "page" ? startPage(value, line) : startQuestion(value, line);
    }
    if (key == "lesson" || key == "subject" || key == "number" || key == "book")
      return headLine(key, value, line);
    if (block_ == Block::Page) return pageLine(key, value, line);
    if (block_ == Block::Question) return questionLine(key, value, line);
    return wrong(line, "\"" + std::string(key) +
                           ":\" is not a line of the head (lesson, subject, number, book)");
  }

  std::optional<std::string> headLine(std::string_view key, const std::string& value, int line) {
    if (block_ != Block::None)
      return wrong(line, "\"" + std::string(key) +
                             ":\" belongs to the head, before the first page or question");
    int* seen = key == "lesson"    ? &lesson_.titleLine
                : key == "subject" ? &lesson_.subjectLine
                : key == "number"  ? &lesson_.numberLine
                                   : &bookLine_;
    if (*seen != 0)
      return wrong(line, "a second \"" + std::string(key) + ":\"; the first is on line " +
                             std::to_string(*seen));
    if (value.empty()) return wrong(line, "\"" + std::string(key) + ":\" has no value");
    *seen = line;
    if (key == "lesson") lesson_.title = value;
    if (key == "subject") lesson_.subject = value;
    if (key == "book") lesson_.book = value;
    if (key == "number") {
      const auto n = wholeNumber(value);
      if (!n || *n < 1 || *n > 99)
        return wrong(line, "\"number:\" must be the lesson's number, 1 to 99");
      lesson_.number = static_cast<int>(*n);
    }
    return std::nullopt;
  }

  std::optional<std::string> headComplete(int line) {
    if (headChecked_) return std::nullopt;
    headChecked_ = true;
    for (auto [seen, key] : {std::pair{lesson_.titleLine, "lesson"},
                             std::pair{lesson_.subjectLine, "subject"},
                             std::pair{lesson_.numberLine, "number"}, std::pair{bookLine_, "book"}})
      if (seen == 0)
        return wrong(line, std::string("the head lacks \"") + key +
                               ":\", which comes before the first page or question");
    return std::nullopt;
  }

  std::optional<std::string> startPage(const std::string& title, int line) {
    if (title.empty()) return wrong(line, "\"page:\" needs the page's title");
    block_ = Block::Page;
    Page page;
    page.line = line;
    page.title = title;
    lesson_.pages.push_back(std::move(page));
    return std::nullopt;
  }

  std::optional<std::string> pageLine(std::string_view key, const std::string& value, int line) {
    Page& page = lesson_.pages.back();
    if (key == "text") {
      if (value.empty()) return wrong(line, "\"text:\" has no text");
      if (static_cast<int>(page.texts.size()) == kMaxParagraphs)
        return wrong(line, "a page has at most " + std::to_string(kMaxParagraphs) +
                               " paragraphs (\"text:\" lines)");
      page.texts.push_back(value);
      int total = 0;
      for (const auto& t : page.texts) total += characters(t);
      if (total > kMaxPageCharacters)
        return wrong(line, "the page's text is " + std::to_string(total) + " characters, past " +
                               std::to_string(kMaxPageCharacters) +
                               "; put the rest on a page of its own");
      return std::nullopt;
    }
    if (key == "picture") {
      if (page.pictureLine != 0)
        return wrong(line, "a page has at most one picture; the first is on line " +
                               std::to_string(page.pictureLine));
      if (auto bad = pictureError(value)) return wrong(line, *bad);
      page.picture = value;
      page.pictureLine = line;
      return std::nullopt;
    }
    return wrong(line, "\"" + std::string(key) + ":\" is not a line of a page (text, picture)");
  }

  std::optional<std::string> startQuestion(const std::string& kind, int line) {
    Question q;
    q.line = line;
    if (kind == "number")
      q.kind = QuestionKind::Number;
    else if (kind == "choice")
      q.kind = QuestionKind::Choice;
    else if (kind == "order")
      q.kind = QuestionKind::Order;
    else if (kind == "match")
      q.kind = QuestionKind::Match;
    else
      return wrong(line, "\"" + kind + "\" is no kind of question: number, choice, order or match");
    block_ = Block::Question;
    lesson_.questions.push_back(std::move(q));
    seen_.clear();
    return std::nullopt;
  }

  std::optional<std::string> once(std::string_view key, int line) {
    auto [it, added] = seen_.try_emplace(std::string(key), line);
    if (!added)
      return wrong(line, "a second \"" + std::string(key) + ":\" in this question; the first is on line " +
                             std::to_string(it->second));
    return std::nullopt;
  }

  std::optional<std::string> questionLine(std::string_view key, const std::string& value, int line) {
    Question& q = lesson_.questions.back();
    auto lineOf = [&](const char* kinds) {
      return wrong(line, "\"" + std::string(key) + ":\" is not a line of a " + kindName(q.kind) +
                             " question (" + kinds + ")");
    };
    const char* allowed = q.kind == QuestionKind::Number   ? "text, answer, hint"
                          : q.kind == QuestionKind::Choice ? "text, right, wrong, hint"
                          : q.kind == QuestionKind::Order  ? "text, tiles, order, hint"
                                                           : "text, pair, hint";
    if (value.empty() && key != "tiles" && key != "order")
      return wrong(line, "\"" + std::string(key) + ":\" has no value");
    if (key == "text" || key == "hint") {
      if (auto bad = once(key, line)) return bad;
      (key == "text" ? q.text : q.hint) = value;
      if (key == "hint") q.hintLine = line;
      return std::nullopt;
    }
    switch (q.kind) {
      case QuestionKind::Number:
        if (key != "answer") return lineOf(allowed);
        if (auto typed = keypadAnswer(value)) {
          q.answers.push_back(*typed);
          q.written.push_back(value);
          return std::nullopt;
        }
        return wrong(line, "\"" + value +
                               "\" is no answer the keypad can type: a whole number, a fraction "
                               "a/b, a mixed number \"w a/b\" or a decimal \"2.5\", at most 12 "
                               "characters");
      case QuestionKind::Choice:
        if (key == "right") {
          if (auto bad = once(key, line)) return bad;
          q.right = value;
          return std::nullopt;
        }
        if (key == "wrong") {
          if (static_cast<int>(q.wrong.size()) == kWrongOptions)
            return wrong(line, "a choice has exactly " + std::to_string(kWrongOptions) +
                                   " wrong options");
          q.wrong.push_back(value);
          return std::nullopt;
        }
        return lineOf(allowed);
      case QuestionKind::Order:
        if (key == "tiles" || key == "order") {
          if (auto bad = once(key, line)) return bad;
          auto parts = splitBars(value);
          if (static_cast<int>(parts.size()) != kOrderTiles ||
              std::any_of(parts.begin(), parts.end(), [](auto& p) { return p.empty(); }))
            return wrong(line, "\"" + std::string(key) + ":\" gives exactly " +
                                   std::to_string(kOrderTiles) + " tiles, each between \"|\"");
          (key == "tiles" ? q.tiles : q.order) = std::move(parts);
          return std::nullopt;
        }
        return lineOf(allowed);
      case QuestionKind::Match: {
        if (key != "pair") return lineOf(allowed);
        if (static_cast<int>(q.pairs.size()) == kMatchPairs)
          return wrong(line, "a match has exactly " + std::to_string(kMatchPairs) + " pairs");
        const auto equals = value.find('=');
        if (equals == std::string::npos)
          return wrong(line, "a pair is \"word = picture\"");
        MatchPair pair{std::string(trim(std::string_view(value).substr(0, equals))),
                       std::string(trim(std::string_view(value).substr(equals + 1)))};
        if (pair.word.empty()) return wrong(line, "the pair has no word before \"=\"");
        if (auto bad = pictureError(pair.picture)) return wrong(line, *bad);
        q.pairs.push_back(std::move(pair));
        return std::nullopt;
      }
    }
    return std::nullopt;
  }

  static std::string kindName(QuestionKind kind) {
    switch (kind) {
      case QuestionKind::Number:
        return "number";
      case QuestionKind::Choice:
        return "choice";
      case QuestionKind::Order:
        return "order";
      case QuestionKind::Match:
        return "match";
    }
    return "";
  }

  // The block that ends here is complete.
  std::optional<std::string> closeBlock() {
    if (block_ == Block::Page) {
      const Page& page = lesson_.pages.back();
      if (page.texts.empty()) return wrong(page.line, "the page has no \"text:\"");
    }
    if (block_ == Block::Question) {
      const Question& q = lesson_.questions.back();
      const std::string kind = kindName(q.kind);
      if (q.text.empty()) return wrong(q.line, "the question has no \"text:\"");
      if (q.hint.empty()) return wrong(q.line, "the question has no \"hint:\"");
      switch (q.kind) {
        case QuestionKind::Number:
          if (q.answers.empty()) return wrong(q.line, "the number question has no \"answer:\"");
          break;
        case QuestionKind::Choice: {
          if (q.right.empty()) return wrong(q.line, "the choice has no \"right:\"");
          if (static_cast<int>(q.wrong.size()) != kWrongOptions)
            return wrong(q.line, "a choice has exactly " + std::to_string(kWrongOptions) +
                                     " wrong options; this one has " + std::to_string(q.wrong.size()));
          std::set<std::string> options{q.right, q.wrong[0], q.wrong[1]};
          if (options.size() != 3) return wrong(q.line, "the choice's three options are not all different");
          break;
        }
        case QuestionKind::Order: {
          if (q.tiles.empty()) return wrong(q.line, "the order question has no \"tiles:\"");
          if (q.order.empty()) return wrong(q.line, "the order question has no \"order:\"");
          std::multiset<std::string> a(q.tiles.begin(), q.tiles.end()), b(q.order.begin(), q.order.end());
          if (std::set<std::string>(q.tiles.begin(), q.tiles.end()).size() != q.tiles.size())
            return wrong(q.line, "the order question's tiles are not all different");
          if (a != b) return wrong(q.line, "\"order:\" does not hold the same tiles as \"tiles:\"");
          if (q.tiles == q.order)
            return wrong(q.line, "\"tiles:\" are already in order; show them mixed");
          break;
        }
        case QuestionKind::Match: {
          if (static_cast<int>(q.pairs.size()) != kMatchPairs)
            return wrong(q.line, "a match has exactly " + std::to_string(kMatchPairs) +
                                     " pairs; this one has " + std::to_string(q.pairs.size()));
          std::set<std::string> words, pictures;
          for (const auto& p : q.pairs) words.insert(p.word), pictures.insert(p.picture);
          if (words.size() != q.pairs.size()) return wrong(q.line, "the match's words are not all different");
          if (pictures.size() != q.pairs.size())
            return wrong(q.line, "the match's pictures are not all different");
          break;
        }
      }
    }
    return std::nullopt;
  }

  std::optional<std::string> itemLine(std::string_view key, const std::string& value, int line) {
    ItemLine item;
    item.line = line;
    const auto dash = key.find('-');
    if (dash == std::string_view::npos) {
      item.names.emplace_back(key);
    } else {
      const auto from = numbered(key.substr(0, dash)), to = numbered(key.substr(dash + 1));
      if (!from || !to || from->first != to->first || from->second >= to->second)
        return wrong(line, "\"" + std::string(key) +
                               "\" is no range of items: the first and last of one kind, "
                               "\"r_f2_i1-r_f2_i13\"");
      for (int n = from->second; n <= to->second; ++n)
        item.names.push_back(from->first + std::to_string(n));
    }
    const auto space = value.find(' ');
    const std::string use = value.substr(0, space);
    const std::string rest = space == std::string::npos ? "" : std::string(trim(value.substr(space)));
    const auto count = wholeNumber(rest);
    if (use == "page" || use == "pages") {
      item.use = ItemUse::Pages;
      const auto dashAt = rest.find('-');
      const auto first = wholeNumber(rest.substr(0, dashAt));
      const auto last = dashAt == std::string::npos ? first : wholeNumber(rest.substr(dashAt + 1));
      if (!first || !last || *first < 1 || *last < *first)
        return wrong(line, "\"" + value + "\" names no pages: \"pages 1-2\" or \"page 3\"");
      item.first = static_cast<int>(*first);
      item.last = static_cast<int>(*last);
      if (item.last > static_cast<int>(lesson_.pages.size()))
        return wrong(line, "there is no page " + std::to_string(item.last) + "; the lesson has " +
                               std::to_string(lesson_.pages.size()));
    } else if (use == "exercise" || use == "quiz") {
      item.use = use == "quiz" ? ItemUse::Quiz : ItemUse::Exercise;
      if (!count || *count < 1 || *count > 10)
        return wrong(line, "\"" + use + "\" needs how many questions it asks, 1 to 10: \"" + use + " 3\"");
      item.count = static_cast<int>(*count);
      if (item.count > static_cast<int>(lesson_.questions.size()))
        return wrong(line, "the " + use + " asks " + std::to_string(item.count) +
                               " questions; the bank has " + std::to_string(lesson_.questions.size()));
    } else {
      return wrong(line, "\"" + value + "\" is no use of an item: pages, page, exercise or quiz");
    }
    for (const auto& name : item.names) {
      auto [it, added] = itemLines_.try_emplace(name, line);
      if (!added)
        return wrong(line, "the item " + name + " is named again; it is on line " + std::to_string(it->second));
    }
    lesson_.items.push_back(std::move(item));
    return std::nullopt;
  }

  LessonFile lesson_;
  Block block_ = Block::None;
  int bookLine_ = 0;
  bool headChecked_ = false;
  std::map<std::string, int> seen_;
  std::map<std::string, int> itemLines_;
};

}  // namespace

std::string where(std::string_view file, int line, std::string_view what) {
  return std::string(file) + ":" + std::to_string(line) + ": " + std::string(what);
}

int characters(std::string_view text) {
  int n = 0;
  for (char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

platform::Result<LessonFile> parseLesson(std::string_view text, std::string_view file) {
  return Reader(file).read(text);
}

platform::Result<LessonFile> readLesson(const std::filesystem::path& file) {
  std::error_code error;
  const auto size = std::filesystem::file_size(file, error);
  if (error) return Error{file.string() + ":0: cannot be read: " + error.message()};
  if (size > kMaxFileBytes)
    return Error{file.string() + ":0: is " + std::to_string(size) + " bytes, past " +
                 std::to_string(kMaxFileBytes)};
  auto bytes = platform::readWholeFile(file);
  if (!bytes) return Error{file.string() + ":0: cannot be read: " + bytes.error()};
  return parseLesson(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()),
                     file.string());
}

}  // namespace grade6::lesson
