#include "lessons/player_layers.hpp"

#include "platform/display/stage.hpp"
#include "platform/movie/movie_layer.hpp"

namespace grade6 {

platform::MovieLayer* showLayer(platform::Stage& stage, std::unique_ptr<platform::MovieLayer>& kept,
                                const char* name) {
  if (auto* shown = dynamic_cast<platform::MovieLayer*>(stage.root().child(name))) return shown;
  return kept ? stage.root().add(std::move(kept)) : nullptr;
}

void hideLayer(platform::Stage& stage, std::unique_ptr<platform::MovieLayer>& kept,
               const char* name) {
  auto* shown = dynamic_cast<platform::MovieLayer*>(stage.root().child(name));
  if (!shown) return;
  shown->unload();
  kept.reset(static_cast<platform::MovieLayer*>(stage.root().removeChild(*shown).release()));
}

}  // namespace grade6
