#pragma once
// The parts of a multipart/form-data body (a form with a file): each part's field name, its
// file name when it is a file, and its content. Only what a browser sends is read.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.hpp"

namespace grade6::server {

struct FormPart {
  std::string name;
  std::optional<std::string> filename;
  std::string content;
};

// The boundary of a "multipart/form-data; boundary=..." content type, or none.
std::optional<std::string> multipartBoundary(std::string_view contentType);

platform::Result<std::vector<FormPart>> readMultipart(std::string_view body,
                                                      std::string_view boundary,
                                                      std::size_t maxParts = 16);

}  // namespace grade6::server
