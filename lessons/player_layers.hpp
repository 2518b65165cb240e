#pragma once
// Showing and hiding the player's movie layers (the module layer `loader` and the encouragement
// layer `loadert`): a layer is made once and, while it is off the display, kept in the
// application state.

#include <memory>

namespace platform {
class MovieLayer;
class Stage;
}  // namespace platform

namespace grade6 {

// A layer on the stage's top level: the one shown there under `name`, else `kept` moved there.
// Null when neither is there.
platform::MovieLayer* showLayer(platform::Stage& stage, std::unique_ptr<platform::MovieLayer>& kept,
                                const char* name);
// The layer shown under `name`, unloaded, taken off the stage and back into `kept`.
void hideLayer(platform::Stage& stage, std::unique_ptr<platform::MovieLayer>& kept,
               const char* name);

}  // namespace grade6
