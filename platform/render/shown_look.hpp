#pragma once
// What an object shows of its look: a clip's current state over its own fill and caption, and a
// text field's text as its caption. The renderer draws it, and the drawn boxes measure it, so the
// two cannot come apart.

#include <string>

#include "platform/display/controls.hpp"

namespace platform {

struct ShownLook {
  Color fill;
  // Points into `object`, which must outlive it.
  const std::string* caption;
};

inline ShownLook shownLook(const DisplayObject& object) {
  const Look& look = object.look();
  ShownLook shown{look.fill, &look.caption};
  if (auto* clip = dynamic_cast<const Clip*>(&object); clip && clip->stateCount() > 0) {
    const Clip::StateLook& state = clip->currentLook();
    if (!state.fill.transparent()) shown.fill = state.fill;
    if (!state.caption.empty()) shown.caption = &state.caption;
  }
  if (auto* field = dynamic_cast<const TextField*>(&object)) shown.caption = &field->text();
  return shown;
}

}  // namespace platform
