#pragma once
// The debug log: one plain line per entry, no levels. Lines go to standard error unless a sink
// is set; tests capture them with a recorder.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class DebugLog {
 public:
  using Sink = std::function<void(std::string_view line)>;

  void write(std::string_view line);
  // Replaces the sink; an empty sink sends lines to standard error again.
  void setSink(Sink sink) { sink_ = std::move(sink); }

  // Keeps every line written from now on (tests); also still passes them to the sink.
  void startRecording() { recording_ = true; }
  const std::vector<std::string>& lines() const { return lines_; }
  bool contains(std::string_view line) const;
  int count(std::string_view line) const;
  void clear() { lines_.clear(); }

 private:
  Sink sink_;
  bool recording_ = false;
  std::vector<std::string> lines_;
};

}  // namespace platform
