#include "lessons/module_player.hpp"

#include <cmath>

#include "app/app_shell.hpp"
#include "build_settings.hpp"
#include "content/storage_layout.hpp"
#include "lessons/exercise_scoring.hpp"
#include "platform/display/controls.hpp"
#include "platform/movie/movie_layer.hpp"

namespace grade6 {

namespace {

constexpr const char* kTrackHandler = "trackPlayback";
constexpr const char* kReleaseHandler = "drag_release";

std::vector<std::filesystem::path> standardRemovableFolders() {
  std::vector<std::filesystem::path> folders;
  for (const char* card : {"extSdCard", "sdcard1", "usbcard1", "sdcard0"})
    folders.push_back(std::filesystem::path("/storage") / card / "Android/data" /
                      settings::kPackageId / "files");
  return folders;
}

}  // namespace

ModulePlayer::ModulePlayer(AppShell& shell)
    : shell_(shell), removableFolders_(standardRemovableFolders()) {
  HandlerRegistry& handlers = shell_.handlers();
  handlers.add("moduleLoaded", [this] { moduleLoaded(); });
  handlers.add("ps_Clicked", [this] { ps_Clicked(); });
  handlers.add("ply_Clicked", [this] { ply_Clicked(); });
  handlers.add("updnbt_Clicked", [this] { updnbt_Clicked(); });
  handlers.add("drag_press", [this] { knobPressed(); });
}

ModulePlayer::~ModulePlayer() {
  shell_.platform().loop.frameTicked().disconnect(kTrackHandler);
  shell_.stage().releasedAnywhere().disconnect(kReleaseHandler);
}

std::unique_ptr<platform::MovieLayer> ModulePlayer::makeLayer(AppShell& shell, const char* name) {
  platform::Platform& p = shell.platform();
  platform::MovieHost& host =
      std::string_view(name) == kEncouragementLayer
          ? static_cast<platform::MovieHost&>(shell.scoring().encouragementHost())
          : shell.player();
  return std::make_unique<platform::MovieLayer>(name, p.loop, p.stage, p.log, host);
}

platform::MovieLayer* ModulePlayer::showLayer(platform::Stage& stage,
                                              std::unique_ptr<platform::MovieLayer>& kept,
                                              const char* name) {
  if (auto* shown = dynamic_cast<platform::MovieLayer*>(stage.root().child(name))) return shown;
  return kept ? stage.root().add(std::move(kept)) : nullptr;
}

void ModulePlayer::hideLayer(platform::Stage& stage, std::unique_ptr<platform::MovieLayer>& kept,
                             const char* name) {
  auto* shown = dynamic_cast<platform::MovieLayer*>(stage.root().child(name));
  if (!shown) return;
  shown->unload();
  kept.reset(static_cast<platform::MovieLayer*>(stage.root().removeChild(*shown).release()));
}

void ModulePlayer::openModule(const std::string& path, const std::string& testid,
                              bool seekbarflag) {
  AppState& state = shell_.state();
  platform::Stage& stage = shell_.stage();
  state.backmenu = shell_.currentLabel();
  shell_.tarnsationfxto("loader");
  modulePath_ = path;
  seekbarflag_ = seekbarflag;
  testid_ = testid;
  state.timedone = 0;
  if (state.myTimer) state.myTimer->start();

  // A module in none of the locations is not read: the player stays empty, and both back
  // buttons and home work as usual.
  auto file = findModule(path);
  if (!file) {
    shell_.log().write("module not found: " + path);
  } else if (auto bytes = platform::readWholeFile(*file); !bytes) {
    shell_.log().write("module not read: " + bytes.error());
  } else {
    state.moduleBytes = std::move(*bytes);
  }

  platform::MovieLayer* layer = showLayer(stage, state.loader, "loader");
  if (!layer) return;
  platform::Container& root = stage.root();
  root.bringToTop(*layer);
  platform::Container* panelMc = panel();
  platform::DisplayObject* back = stage.screen().child("back");
  if (panelMc) root.bringToTop(*panelMc);
  if (back) root.bringToTop(*back);
  if (panelMc) panelMc->setPosition(panelMc->x(), seekbarflag ? kPanelSeekBarY : kPanelNoSeekBarY);
  if (back) back->setPosition(back->x(), seekbarflag ? kBackSeekBarY : kBackNoSeekBarY);

  layer->loaded().connect("moduleLoaded", [this] { moduleLoaded(); });
  if (!state.moduleBytes.empty()) layer->load(state.moduleBytes, path);
  if (!testid.empty() && testid.front() == 'h') {
    layer->setScale(0.9, 1);
    layer->setPosition(-25, 0);
  } else {
    layer->setScale(1.2, 1.2);
    layer->setPosition(20, 0);
  }
  state.moduleBytes.clear();

  HandlerRegistry& handlers = shell_.handlers();
  if (auto* k = knob()) handlers.bindPress(*k, "drag_press");
  if (panelMc) {
    if (auto* ps = panelMc->find("ps_bt")) handlers.bindTap(*ps, "ps_Clicked");
    if (auto* ply = panelMc->find("ply_bt")) handlers.bindTap(*ply, "ply_Clicked");
  }
}

std::optional<std::filesystem::path> ModulePlayer::findModule(const std::string& path) const {
  const std::string file = path + std::string(layout::kModuleExtension);
  const platform::Storage& storage = shell_.platform().storage;
  if (storage.exists(file)) return storage.privatePath(file);
  if (platform::escapesRoot(file)) return std::nullopt;
  for (const auto& folder : removableFolders_) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(folder / file, ec)) return folder / file;
  }
  return std::nullopt;
}

void ModulePlayer::enter() {
  platform::Container& screen = shell_.stage().screen();
  HandlerRegistry& handlers = shell_.handlers();
  if (auto* toggle = screen.findAs<platform::Clip>("updnbt")) {
    toggle->setState(1);
    handlers.bindTap(*toggle, "updnbt_Clicked");
  }
  if (auto* panelMc = dynamic_cast<platform::Container*>(screen.child("panel_mc")))
    if (auto* back = panelMc->child("back")) handlers.bindTap(*back, "back_Clicked");
  if (auto* back = screen.child("back")) handlers.bindTap(*back, "back_Clicked");
}

void ModulePlayer::moduleLoaded() {
  shell_.platform().loop.frameTicked().connect(kTrackHandler, [this] { trackPlayback(); });
}

void ModulePlayer::trackPlayback() {
  platform::MovieLayer* layer = shownLayer();
  if (!layer || !layer->ready() || layer->frameCount() == 0) return;
  if (layer->frame() == layer->frameCount()) layer->stop();
  if (auto* k = knob()) k->setPosition(kTrackLength * layer->frame() / layer->frameCount(), k->y());
}

void ModulePlayer::knobPressed() {
  platform::Stage& stage = shell_.stage();
  platform::DisplayObject* k = knob();
  platform::MovieLayer* layer = shownLayer();
  if (!k || !layer || !layer->ready()) return;
  stage.releasedAnywhere().connect(kReleaseHandler,
                                   [this](const platform::PointerEvent&) { knobReleased(); });
  shell_.platform().loop.frameTicked().disconnect(kTrackHandler);
  k->setPosition(k->x(), 0);
  stage.startDrag(*k, platform::Rect{0, 0, kTrackLength, 0});
}

void ModulePlayer::knobReleased() {
  platform::Stage& stage = shell_.stage();
  stage.releasedAnywhere().disconnect(kReleaseHandler);
  stage.stopDrag();
  platform::MovieLayer* layer = shownLayer();
  platform::DisplayObject* k = knob();
  if (!layer || !layer->ready() || !k) return;
  // A hair of tolerance: the share of a knob put at 7 % of the track comes out just under 0.07,
  // and would send a module of 100 frames to frame 6.
  double r = k->x() / kTrackLength;
  int frame = static_cast<int>(std::floor(layer->frameCount() * r + 1e-9));
  layer->go(frame < 1 ? 1 : frame);
  moduleLoaded();
}

void ModulePlayer::ps_Clicked() {
  if (platform::MovieLayer* layer = shownLayer(); layer && layer->ready()) layer->stop();
}

void ModulePlayer::ply_Clicked() {
  if (platform::MovieLayer* layer = shownLayer(); layer && layer->ready()) layer->play();
}

void ModulePlayer::updnbt_Clicked() {
  platform::Container* panelMc = panel();
  auto* toggle = panelMc ? panelMc->findAs<platform::Clip>("updnbt") : nullptr;
  if (!toggle) return;
  if (toggle->state() == 1) {
    panelMc->setPosition(panelMc->x(), kPanelLoweredY);
    toggle->setState(2);
  } else {
    panelMc->setPosition(panelMc->x(), kPanelSeekBarY);
    toggle->setState(1);
  }
}

void ModulePlayer::teardown() {
  AppState& state = shell_.state();
  platform::Platform& p = shell_.platform();
  platform::Stage& stage = shell_.stage();
  if (state.myTimer) state.myTimer->stop();
  shell_.scoring().cancelReturn();
  hideLayer(stage, state.loadert, "loadert");
  if (shownLayer()) {
    p.sound.stopAll();
    p.loop.frameTicked().disconnect(kTrackHandler);
    hideLayer(stage, state.loader, "loader");
  }
  stage.releasedAnywhere().disconnect(kReleaseHandler);
  if (stage.dragging()) stage.stopDrag();
  for (const char* name : {"panel_mc", "back"})
    if (auto* shown = stage.root().child(name)) stage.discard(*shown);
}

void ModulePlayer::evaluate(const std::array<double, 8>& values) {
  shell_.scoring().evaluate(values);
}

void ModulePlayer::home() {
  shell_.home_Clicked();
}

platform::MovieLayer* ModulePlayer::shownLayer() const {
  return dynamic_cast<platform::MovieLayer*>(shell_.stage().root().child("loader"));
}

platform::Container* ModulePlayer::panel() const {
  platform::Stage& stage = shell_.stage();
  if (auto* onTop = dynamic_cast<platform::Container*>(stage.root().child("panel_mc")))
    return onTop;
  return dynamic_cast<platform::Container*>(stage.screen().child("panel_mc"));
}

platform::DisplayObject* ModulePlayer::knob() const {
  platform::Container* panelMc = panel();
  return panelMc ? panelMc->find("drag") : nullptr;
}

}  // namespace grade6
