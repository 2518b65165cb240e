#include "tools/lesson/lesson_table.hpp"

#include <algorithm>
#include <map>
#include <vector>

#include "tools/lesson/lesson_file.hpp"

namespace grade6::lesson {

namespace fs = std::filesystem;

platform::Result<std::string> coverageTable(const fs::path& folder) {
  std::error_code error;
  std::map<std::string, std::map<int, fs::path>> files;
  for (const auto& subject : fs::directory_iterator(folder, error)) {
    if (!subject.is_directory()) continue;
    for (const auto& entry : fs::directory_iterator(subject.path(), error)) {
      const std::string name = entry.path().filename().string();
      if (!name.starts_with('f') || !name.ends_with(".lesson")) continue;
      const std::string digits = name.substr(1, name.size() - 1 - std::string(".lesson").size());
      if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) continue;
      files[subject.path().filename().string()][std::stoi(digits)] = entry.path();
    }
  }
  if (error) return platform::Error{folder.string() + ": " + error.message()};
  std::string out;
  for (const auto& [subject, lessons] : files) {
    out += "### " + subject + "\n\n";
    out += "| lesson | title | book lesson | topics | pages | questions |\n";
    out += "|---|---|---|---|---|---|\n";
    for (const auto& [number, file] : lessons) {
      auto lesson = readLesson(file);
      if (!lesson) return platform::Error{lesson.error()};
      std::string topics;
      for (const Page& page : lesson->pages) topics += (topics.empty() ? "" : "، ") + page.title;
      out += "| " + std::to_string(lesson->number) + " | " + lesson->title + " | " + lesson->book +
             " | " + topics + " | " + std::to_string(lesson->pages.size()) + " | " +
             std::to_string(lesson->questions.size()) + " |\n";
    }
    out += "\n";
  }
  return out;
}

}  // namespace grade6::lesson
