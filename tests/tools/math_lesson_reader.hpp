#pragma once
// The questions of a lesson file, read with no more than the answers' check needs, and apart from
// the lesson tool's own reader, so that a fault in one does not hide in the other.

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace g6test {

struct LessonQuestion {
  std::string where;  // "f2.lesson:41"
  std::string kind;   // number, choice, order, match
  std::string text, hint, right;
  std::vector<std::string> answers, wrong, tiles, order;
  std::vector<std::pair<std::string, std::string>> pairs;  // word, picture
};

inline std::string trimmed(const std::string& s) {
  const auto begin = s.find_first_not_of(' ');
  if (begin == std::string::npos) return {};
  return s.substr(begin, s.find_last_not_of(' ') - begin + 1);
}

inline std::vector<std::string> splitOn(const std::string& s, const std::string& mark) {
  std::vector<std::string> parts;
  std::size_t from = 0;
  for (std::size_t at; (at = s.find(mark, from)) != std::string::npos; from = at + mark.size())
    parts.push_back(trimmed(s.substr(from, at - from)));
  parts.push_back(trimmed(s.substr(from)));
  return parts;
}

inline std::vector<LessonQuestion> readQuestions(const std::filesystem::path& file) {
  std::vector<LessonQuestion> questions;
  std::ifstream in(file);
  std::string line;
  bool inQuestion = false;
  for (int number = 1; std::getline(in, line); ++number) {
    const auto colon = line.find(':');
    if (line.empty() || line[0] == '#' || colon == std::string::npos) continue;
    const std::string key = line.substr(0, colon), value = trimmed(line.substr(colon + 1));
    if (key == "page" || key == "items") {
      inQuestion = false;
    } else if (key == "question") {
      inQuestion = true;
      questions.push_back({});
      questions.back().where = file.filename().string() + ":" + std::to_string(number);
      questions.back().kind = value;
    } else if (inQuestion) {
      LessonQuestion& q = questions.back();
      if (key == "text") q.text = value;
      if (key == "hint") q.hint = value;
      if (key == "answer") q.answers.push_back(value);
      if (key == "right") q.right = value;
      if (key == "wrong") q.wrong.push_back(value);
      if (key == "tiles") q.tiles = splitOn(value, "|");
      if (key == "order") q.order = splitOn(value, "|");
      if (key == "pair") {
        const auto at = value.find(" = ");
        q.pairs.emplace_back(trimmed(value.substr(0, at)),
                             at == std::string::npos ? "" : trimmed(value.substr(at + 3)));
      }
    }
  }
  return questions;
}

}  // namespace g6test
