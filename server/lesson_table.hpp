#pragma once
// The 92 lesson values a report card carries, in the order the app sends them, each with its
// name (`k_o_f3`), its subject and its label ("علوم، درس ۳"): the report card's own table,
// built once from the app's catalogue and item table.

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace grade6::server {

struct LessonColumn {
  std::string name;     // "k_o_f3"
  std::string subject;  // the catalogue's folder: "olum"
  int lesson = 0;
  std::string label;  // "علوم، درس ۳"
};

struct SubjectColumns {
  std::string folder;  // "olum"
  std::string title;   // "علوم"
  std::size_t first = 0;  // its lessons are columns [first, first + count)
  std::size_t count = 0;
};

class LessonTable {
 public:
  static const LessonTable& instance();

  std::span<const LessonColumn> columns() const { return columns_; }
  // In the order of the post.
  std::span<const SubjectColumns> subjects() const { return subjects_; }
  const SubjectColumns* subject(std::string_view folder) const;
  std::size_t count() const { return columns_.size(); }

 private:
  LessonTable();
  std::vector<LessonColumn> columns_;
  std::vector<SubjectColumns> subjects_;
};

}  // namespace grade6::server
