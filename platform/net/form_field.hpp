#pragma once
// One variable of a URL-encoded form post.

#include <string>

namespace platform {

struct FormField {
  std::string name;
  std::string value;
};

}  // namespace platform
