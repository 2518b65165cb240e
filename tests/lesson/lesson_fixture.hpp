#pragma once
// What the lesson tests share: the repository's files, the example lesson of docs/LESSONS.md,
// every lesson file of the sample content, and a narrator on the build's cache.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/make-content/narration.hpp"

namespace g6test {

inline std::filesystem::path sourceFile(const std::string& path) {
  return std::filesystem::path(G6_SOURCE_DIR) / path;
}

inline std::string fileText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The text between the line holding `begin` and the line holding `end`, without its code fence.
inline std::string between(const std::string& text, const std::string& begin, const std::string& end) {
  const auto from = text.find(begin), to = text.find(end);
  if (from == std::string::npos || to == std::string::npos || to < from) return {};
  std::string inside = text.substr(text.find('\n', from) + 1, to - text.find('\n', from) - 1);
  if (inside.starts_with("```")) inside = inside.substr(inside.find('\n') + 1);
  if (const auto fence = inside.rfind("```"); fence != std::string::npos) inside.erase(fence);
  return inside;
}

// The complete example lesson of docs/LESSONS.md, as a teacher would copy it.
inline std::string exampleLesson() {
  return between(fileText(sourceFile("docs/LESSONS.md")), "<!-- example lesson begin -->",
                 "<!-- example lesson end -->");
}

// Every lesson file of the sample content: tools/make-content/lessons/SUBJECT/fN.lesson.
inline std::vector<std::filesystem::path> sampleLessonFiles() {
  std::vector<std::filesystem::path> files;
  std::error_code error;
  const auto root = sourceFile("tools/make-content/lessons");
  for (auto it = std::filesystem::recursive_directory_iterator(root, error);
       it != std::filesystem::recursive_directory_iterator(); ++it)
    if (it->path().extension() == ".lesson") files.push_back(it->path());
  std::sort(files.begin(), files.end());
  return files;
}

inline const grade6::tools::Narrator& narrator() {
  static const grade6::tools::Narrator instance(grade6::tools::Narrator::defaultCache());
  return instance;
}

}  // namespace g6test
