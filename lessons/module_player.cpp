#include "lessons/module_player.hpp"

#include <cmath>

#include "build_settings.hpp"
#include "content/storage_layout.hpp"
#include "lessons/exercise_scoring.hpp"
#include "lessons/player_layers.hpp"
#include "platform/display/controls.hpp"
#include "platform/movie/module_show.hpp"
#include "platform/movie/movie_layer.hpp"
#include "shell/control_names.hpp"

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

ModulePlayer::ModulePlayer(platform::EventLoop& loop, platform::Stage& stage,
                           const platform::Storage& storage, platform::DebugLog& log,
                           platform::SoundPlayer& sound, AppState& state, HandlerRegistry& handlers,
                           Navigation& navigation, ExerciseScoring& scoring)
    : loop_(loop),
      stage_(stage),
      storage_(storage),
      log_(log),
      sound_(sound),
      state_(state),
      handlers_(handlers),
      navigation_(navigation),
      scoring_(scoring),
      removableFolders_(standardRemovableFolders()) {
  handlers.add("moduleLoaded", [this] { moduleLoaded(); });
  handlers.add("ps_Clicked", [this] { ps_Clicked(); });
  handlers.add("ply_Clicked", [this] { ply_Clicked(); });
  handlers.add("updnbt_Clicked", [this] { updnbt_Clicked(); });
  handlers.add("drag_press", [this] { knobPressed(); });
}

ModulePlayer::~ModulePlayer() {
  loop_.frameTicked().disconnect(kTrackHandler);
  stage_.releasedAnywhere().disconnect(kReleaseHandler);
}

std::unique_ptr<platform::MovieLayer> ModulePlayer::makeLayer(const char* name) {
  const bool encouragement = std::string_view(name) == kEncouragementLayer;
  platform::MovieHost& host =
      encouragement ? static_cast<platform::MovieHost&>(scoring_.encouragementHost()) : *this;
  auto layer = platform::makeModuleLayer(name, {loop_, stage_, log_, host, sound_});
  if (encouragement) {
    // It only plays: a tap where it draws nothing of its own goes to what lies under it.
    layer->setHitEnabled(false);
    platform::MovieLayer* shown = layer.get();
    layer->loaded().connect("placeEncouragement",
                            [this, shown] { encouragementPlace_.place(stage_, *shown); });
  }
  return layer;
}

void ModulePlayer::openModule(const std::string& path, const std::string& testid,
                              bool seekbarflag) {
  AppState& state = state_;
  platform::Stage& stage = stage_;
  state.backmenu = navigation_.currentLabel();
  navigation_.tarnsationfxto("loader");
  modulePath_ = path;
  seekbarflag_ = seekbarflag;
  testid_ = testid;
  state.timedone = 0;
  if (state.myTimer) state.myTimer->start();

  // A module in none of the locations is not read: the player stays empty, and both back
  // buttons and home work as usual.
  auto file = findModule(path);
  if (!file) {
    log_.write("module not found: " + path);
  } else if (auto bytes = platform::readWholeFile(*file); !bytes) {
    log_.write("module not read: " + bytes.error());
  } else {
    state.moduleBytes = std::move(*bytes);
  }

  platform::MovieLayer* layer = showLayer(stage, state.loader, "loader");
  if (!layer) return;
  platform::Container& root = stage.root();
  root.bringToTop(*layer);
  platform::Container* panelMc = panel();
  platform::DisplayObject* back = stage.screen().child(control::kBack);
  if (panelMc) root.bringToTop(*panelMc);
  if (back) root.bringToTop(*back);
  if (panelMc) panelMc->setPosition(panelMc->x(), seekbarflag ? kPanelSeekBarY : kPanelNoSeekBarY);
  if (back) back->setPosition(back->x(), seekbarflag ? kBackSeekBarY : kBackNoSeekBarY);

  layer->loaded().connect("moduleLoaded", [this] { moduleLoaded(); });
  if (!state.moduleBytes.empty()) layer->load(state.moduleBytes, path);
  const bool narrow = !testid.empty() && testid.front() == 'h';
  (narrow ? player_layout::kNarrowModulePlacement : player_layout::kModulePlacement)
      .applyTo(*layer);
  state.moduleBytes.clear();

  HandlerRegistry& handlers = handlers_;
  if (auto* k = knob()) handlers.bindPress(*k, "drag_press");
  if (panelMc) {
    if (auto* ps = panelMc->find(control::kPsBt)) handlers.bindTap(*ps, "ps_Clicked");
    if (auto* ply = panelMc->find(control::kPlyBt)) handlers.bindTap(*ply, "ply_Clicked");
  }
}

std::optional<std::filesystem::path> ModulePlayer::findModule(const std::string& path) const {
  const std::string file = path + std::string(layout::kModuleExtension);
  const platform::Storage& storage = storage_;
  if (storage.exists(file)) return storage.privatePath(file);
  if (platform::escapesRoot(file)) return std::nullopt;
  for (const auto& folder : removableFolders_) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(folder / file, ec)) return folder / file;
  }
  return std::nullopt;
}

void ModulePlayer::enter() {
  platform::Container& screen = stage_.screen();
  HandlerRegistry& handlers = handlers_;
  if (auto* toggle = screen.findAs<platform::Clip>(control::kUpdnBt)) {
    toggle->setState(1);
    handlers.bindTap(*toggle, "updnbt_Clicked");
  }
  if (auto* panelMc = dynamic_cast<platform::Container*>(screen.child(control::kPanelMc)))
    if (auto* back = panelMc->child(control::kBack)) handlers.bindTap(*back, "back_Clicked");
  if (auto* back = screen.child(control::kBack)) handlers.bindTap(*back, "back_Clicked");
}

void ModulePlayer::moduleLoaded() {
  loop_.frameTicked().connect(kTrackHandler, [this] { trackPlayback(); });
}

void ModulePlayer::trackPlayback() {
  platform::MovieLayer* layer = shownLayer();
  if (!layer || !layer->ready() || layer->frameCount() == 0) return;
  if (layer->frame() == layer->frameCount()) layer->stop();
  if (auto* k = knob()) k->setPosition(kTrackLength * layer->frame() / layer->frameCount(), k->y());
}

void ModulePlayer::knobPressed() {
  platform::Stage& stage = stage_;
  platform::DisplayObject* k = knob();
  platform::MovieLayer* layer = shownLayer();
  if (!k || !layer || !layer->ready()) return;
  stage.releasedAnywhere().connect(kReleaseHandler,
                                   [this](const platform::PointerEvent&) { knobReleased(); });
  loop_.frameTicked().disconnect(kTrackHandler);
  k->setPosition(k->x(), 0);
  stage.startDrag(*k, platform::Rect{0, 0, kTrackLength, 0});
}

void ModulePlayer::knobReleased() {
  platform::Stage& stage = stage_;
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
  auto* toggle = panelMc ? panelMc->findAs<platform::Clip>(control::kUpdnBt) : nullptr;
  if (!toggle) return;
  if (toggle->state() == 1) {
    panelMc->setPosition(panelMc->x(), kPanelLoweredY);
    toggle->setState(2);
  } else {
    panelMc->setPosition(panelMc->x(), kPanelSeekBarY);
    toggle->setState(1);
  }
  // An encouragement playing moves out of the way of the panel.
  if (auto* encouragement =
          dynamic_cast<platform::MovieLayer*>(stage_.root().child(kEncouragementLayer)))
    encouragementPlace_.place(stage_, *encouragement);
}

void ModulePlayer::teardown() {
  AppState& state = state_;
  platform::Stage& stage = stage_;
  if (state.myTimer) state.myTimer->stop();
  scoring_.cancelReturn();
  hideLayer(stage, state.loadert, "loadert");
  if (shownLayer()) {
    sound_.stopAll();
    loop_.frameTicked().disconnect(kTrackHandler);
    hideLayer(stage, state.loader, "loader");
  }
  stage.releasedAnywhere().disconnect(kReleaseHandler);
  if (stage.dragging()) stage.stopDrag();
  for (const char* name : {control::kPanelMc, control::kBack})
    if (auto* shown = stage.root().child(name)) stage.discard(*shown);
}

void ModulePlayer::evaluate(const std::array<double, 8>& values) {
  scoring_.evaluate(values);
}

void ModulePlayer::home() {
  navigation_.home_Clicked();
}

platform::MovieLayer* ModulePlayer::shownLayer() const {
  return dynamic_cast<platform::MovieLayer*>(stage_.root().child("loader"));
}

platform::Container* ModulePlayer::panel() const {
  platform::Stage& stage = stage_;
  if (auto* onTop = dynamic_cast<platform::Container*>(stage.root().child(control::kPanelMc)))
    return onTop;
  return dynamic_cast<platform::Container*>(stage.screen().child(control::kPanelMc));
}

platform::DisplayObject* ModulePlayer::knob() const {
  platform::Container* panelMc = panel();
  return panelMc ? panelMc->find(control::kDrag) : nullptr;
}

}  // namespace grade6
