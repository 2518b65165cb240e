#pragma once
// Whether an unpack failed for want of room on the storage: a write that the file system refused
// as full, or the unpack's own refusal, before it writes, of entries that need more than the
// storage has free. Either way the pupil is told that the device's storage is full, since
// tapping the download again cannot help until room is made.

#include <string_view>

#include "platform/storage/no_space.hpp"

namespace grade6 {

inline bool lacksSpace(std::string_view unpackFailure) {
  return platform::saysNoSpace(unpackFailure);
}

}  // namespace grade6
