/*
 * Writes a line to the recording, when that is on, before the sink or standard error gets it;
 * lookups compare whole lines, so a part of one never matches.
 */
#include "platform/log/debug_log.hpp"

#include <algorithm>
#include <cstdio>

namespace platform {

void DebugLog::write(std::string_view line) {
  if (recording_) lines_.emplace_back(line);
  if (sink_) {
    sink_(line);
  } else {
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
  }
}

bool DebugLog::contains(std::string_view line) const { return count(line) > 0; }

int DebugLog::count(std::string_view line) const {
  return static_cast<int>(std::count(lines_.begin(), lines_.end(), line));
}

}  // namespace platform
