#pragma once
// A file system with no room left, told apart from every other storage failure, since whoever
// looks after the device can do something about it. The storage calls word the system's ENOSPC,
// and EDQUOT (a quota used up, the same thing to the user), with a fixed phrase of their own, so
// that a caller several layers up still recognises it in the text of the error it is handed,
// whatever language the system's own wording is in.

#include <string>
#include <string_view>
#include <system_error>

namespace platform {

inline constexpr std::string_view kNoSpaceLeft = "no space left on the storage";

// The system's wording of an error number or code, with kNoSpaceLeft in front of it for ENOSPC
// and EDQUOT.
std::string systemReason(int errnum);
std::string systemReason(const std::error_code& code);

// `wording` with kNoSpaceLeft in front of it: for a refusal made before writing, when what is to
// be written needs more than the storage has free.
std::string noSpaceReason(std::string wording);

// Whether the text of a storage error says that the file system had no room left.
bool saysNoSpace(std::string_view errorText);

}  // namespace platform
