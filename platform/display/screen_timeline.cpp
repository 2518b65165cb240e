/*
 * Steps through numbered screens on the loop's frame ticks or on request, rebuilding the stage's
 * screen layer at each entry. Ticks, jumps by label and jumps by number all end in enter(), which
 * alone changes the current position. The handler registered on the loop captures this object, so
 * the destructor must take it off again.
 */
#include "platform/display/screen_timeline.hpp"

#include <cassert>

namespace platform {

namespace {
constexpr const char* kFrameHandler = "screenTimeline";
}

ScreenTimeline::ScreenTimeline(EventLoop& loop, Stage& stage) : loop_(loop), stage_(stage) {
  loop_.frameTicked().connect(kFrameHandler, [this] { onFrame(); });
}

ScreenTimeline::~ScreenTimeline() {
  loop_.frameTicked().disconnect(kFrameHandler);
}

int ScreenTimeline::append(Position position) {
  positions_.push_back(std::move(position));
  int number = length();
  const std::string& label = positions_.back().label;
  // A repeated label keeps its first number, because emplace leaves an existing entry alone.
  if (!label.empty()) byLabel_.emplace(label, number);
  return number;
}

void ScreenTimeline::setEntryAction(int position, std::function<void()> action) {
  // Positions count from 1 and the vector from 0; at() throws for a number outside the timeline.
  positions_.at(position - 1).entryAction = std::move(action);
}

std::optional<int> ScreenTimeline::positionOf(std::string_view label) const {
  auto it = byLabel_.find(std::string(label));
  if (it == byLabel_.end()) return std::nullopt;
  return it->second;
}

std::string ScreenTimeline::currentLabel() const {
  for (int p = current_; p >= 1; --p)
    if (!positions_[p - 1].label.empty()) return positions_[p - 1].label;
  return {};
}

bool ScreenTimeline::gotoLabel(std::string_view label) {
  auto position = positionOf(label);
  if (!position) return false;
  gotoPosition(*position);
  return true;
}

void ScreenTimeline::gotoPosition(int position) {
  // Holding comes before entering, so an entry action that calls play() has the last word.
  playing_ = false;
  enter(position);
}

void ScreenTimeline::enter(int position) {
  assert(position >= 1 && position <= length());
  current_ = position;
  // Copies: the entry action may append to or re-enter the timeline.
  auto artwork = positions_[position - 1].artwork;
  auto action = positions_[position - 1].entryAction;
  Container& screen = stage_.resetScreen();
  if (artwork) artwork(screen);
  // Runs last, when position and artwork are already in place, so an action that jumps elsewhere
  // is not overwritten on return.
  if (action) action();
}

void ScreenTimeline::onFrame() {
  if (!playing_) return;
  // With three positions, the tick after entering the third only clears the playing flag; the
  // third is not entered again.
  if (current_ >= length()) {
    playing_ = false;
    return;
  }
  enter(current_ + 1);
}

}  // namespace platform
