/*
 * Puts one fixed phrase before the wording of out-of-space errors and later finds it by searching
 * the text, so the phrase must survive whatever wraps the error.
 */
#include "platform/storage/no_space.hpp"

#include <cerrno>
#include <cstring>
#include <utility>

namespace platform {

namespace {

bool isNoSpace(int errnum) {
  return errnum == ENOSPC || errnum == EDQUOT;
}

std::string withPhrase(bool noSpace, std::string wording) {
  if (!noSpace) return wording;
  return std::string(kNoSpaceLeft) + " (" + wording + ")";
}

}  // namespace

std::string systemReason(int errnum) {
  return withPhrase(isNoSpace(errnum), std::strerror(errnum));
}

std::string systemReason(const std::error_code& code) {
  // Values are errno numbers only in these two categories; the same number elsewhere may mean
  // something else.
  const bool posix =
      code.category() == std::generic_category() || code.category() == std::system_category();
  return withPhrase(posix && isNoSpace(code.value()), code.message());
}

std::string noSpaceReason(std::string wording) {
  return withPhrase(true, std::move(wording));
}

bool saysNoSpace(std::string_view errorText) {
  return errorText.find(kNoSpaceLeft) != std::string_view::npos;
}

}  // namespace platform
