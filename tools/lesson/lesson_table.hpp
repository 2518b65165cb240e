#pragma once
// The coverage table of docs/LESSONS.md, made from the lesson files: for each subject folder,
// one row a lesson with the book lesson it follows, its topics (its pages' titles), and how many
// pages and questions it has.

#include <filesystem>
#include <string>

#include "platform/result.hpp"

namespace grade6::lesson {

// The tables, in Markdown, of every DIR/SUBJECT/fN.lesson: the subjects in name order, the
// lessons by number. A file that does not read is the error, as "FILE:LINE: ...".
platform::Result<std::string> coverageTable(const std::filesystem::path& folder);

}  // namespace grade6::lesson
