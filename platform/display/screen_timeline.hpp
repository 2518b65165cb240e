#pragma once
// The screen timeline: every screen is a position of one timeline, numbered from 1. A position
// may carry a label and an entry action, and has the artwork that fills the screen layer while
// it is shown. The timeline either plays (one position per frame tick, entering each position it
// reaches) or holds. Entering a position builds its artwork afresh, so every entry of a screen
// starts from the screen as authored, and then runs its entry action.
//
// The current label is the label of the current position or, where it has none, of the nearest
// labelled position before it.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/display/stage.hpp"

namespace platform {

class ScreenTimeline {
 public:
  struct Position {
    std::string label;                        // empty: none
    std::function<void(Container&)> artwork;  // fills the screen layer; may be empty
    std::function<void()> entryAction;        // may be empty
  };

  ScreenTimeline(EventLoop& loop, Stage& stage);
  ~ScreenTimeline();

  // Appends a position and returns its number.
  int append(Position position);
  int length() const { return static_cast<int>(positions_.size()); }
  void setEntryAction(int position, std::function<void()> action);
  std::optional<int> positionOf(std::string_view label) const;
  const std::string& labelAt(int position) const { return positions_.at(position - 1).label; }

  int position() const { return current_; }  // 0 before the first entry
  std::string currentLabel() const;

  void play() { playing_ = true; }
  void hold() { playing_ = false; }
  bool playing() const { return playing_; }

  // Moves to the labelled position, holds there and enters it. False for an unknown label.
  bool gotoLabel(std::string_view label);
  // Moves to a position, holds there and enters it.
  void gotoPosition(int position);
  // Enters a position without changing whether the timeline plays (the first position at
  // launch, and each position the playing timeline reaches).
  void enter(int position);

 private:
  void onFrame();

  EventLoop& loop_;
  Stage& stage_;
  std::vector<Position> positions_;
  std::unordered_map<std::string, int> byLabel_;
  int current_ = 0;
  bool playing_ = false;
};

}  // namespace platform
