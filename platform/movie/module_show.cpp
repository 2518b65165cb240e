#include "platform/movie/module_show.hpp"

namespace platform {

std::unique_ptr<MovieLayer> makeModuleLayer(std::string name, const ModuleSurround& with,
                                            ModuleScript::Limits limits) {
  auto layer = std::make_unique<MovieLayer>(std::move(name), with.loop, with.stage, with.log,
                                            with.host, limits);
  layer->setSoundPlayer(with.sound);
  return layer;
}

ModuleShow::ModuleShow(MovieHost& host, const Setting& setting, ModuleScript::Limits limits)
    : stage(loop, setting.stageWidth, setting.stageHeight) {
  log.setSink([](std::string_view) {});
  log.startRecording();
  layer_ = stage.root().add(makeModuleLayer("module", {loop, stage, log, host, sound}, limits));
  setting.placement.applyTo(*layer_);
}

void ModuleShow::loadReady(std::string_view bytes, std::string name) {
  layer_->load(bytes, std::move(name));
  loop.advance(0);
  for (int i = 0; i < kMaxLoadingFrames && layer_->state() == MovieLayer::State::Loading; ++i)
    loop.advanceOneFrame();
}

void ModuleShow::frames(int count) {
  for (int i = 0; i < count; ++i) loop.advanceOneFrame();
}

void ModuleShow::tap(const DisplayObject& object) {
  const Point centre = object.localToGlobal(object.bounds().centre());
  stage.pointerDown(centre);
  stage.pointerUp(centre);
  stage.collect();
}

}  // namespace platform
