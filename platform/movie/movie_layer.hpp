#pragma once
// The module layer: a container that loads one movie module from bytes and shows it, made once
// and reused for every module (a later load replaces the earlier module).
//
// Loading parses the document at once; a file that is not a module (see MovieDocument) or whose
// animation cannot be played loads as nothing: one log line, no ready notice, the layer stays
// empty. A good module becomes ready on a later event of the loop, never inside load(): the
// layer then shows frame 1 and plays, runs the script's top level, and emits loaded().
//
// The main timeline has frames 1 to frameCount(). While playing it moves on one frame per frame
// tick of the loop. A frame entered by loading or by go() is held for the next tick (which calls
// the script's on_frame with it) instead of being skipped, so every frame shows for one tick and
// on_frame(n) runs once for each frame the timeline enters. At the last frame the timeline stops
// by itself and holds there; it does not loop.
//
// The time the app counts for the module (app.elapsed(), the host's count) is the app's, not the
// timeline's: it runs on while the module is paused or stopped on its last frame. On the first
// frame tick after that count passes into another whole second, the script's on_second(s) is
// called with it, whether the timeline plays or not, and before on_frame: a module's clock
// follows the time it is scored by without looking on every frame.
//
// Children, bottom to top: the animation (a Picture of the module's width x height, drawn in the
// module's units under the layer's own position and scale), then the script's buttons, labels,
// pictures and number fields in the order they were made (a dragged one goes to the top), then
// the keypad while a number field is typed into. A label's text is centred on its point.
//
// Assets are decoded before the module can become ready: its pictures at load (sizes held to
// MovieDocument's limits from their headers first), and its sounds, all of them together within
// kMaxSoundBytes decoded, about kSoundWorkPerEvent of them at load and as much again on each
// frame tick after it until they are whole, so that a long sound holds up no event for long.
// An asset that cannot be decoded refuses the whole module with one log line, at load or when
// its decoding finds out. Sounds play through the sound player the layer is given (none: they
// play nowhere); at most kMaxPlayingSounds of a module's sounds, its answer sounds among them,
// play at once, and each one past that stops the one of them that started first.
//
// Dragging (movie.drag, see MovieDrag): a button or picture that may be dragged follows the
// pointer from press to release, its box kept within the module; released over the module, the
// script's on_drop gets the point of release in module units; released off the module it goes
// back where it was picked up, and on_drop is not called. A dragged object gets no on_tap for
// that press.
//
// Number fields (movie.entry, see NumberEntry and MovieKeypad): a tap on one empties it and opens
// the keypad for it, clear of the script's labels where there is room; keys that would not make a
// number are refused. key_ok closes the keypad and calls the script's on_entry with the field's
// ASCII text, unless a part of the number is left empty. While the keypad is open it takes the
// stage's keys: the keyboard types into it, and the back key closes it.
//
// A script that errors, runs out of instructions or exceeds its memory, or whose labels and
// buttons would hold more text than kMaxScriptTextBytes, is stopped for good: one log line, and
// the animation plays on; what it had set stays. Unloading ends everything the module runs: the
// script state, its display objects and keypad, a drag under way, its sounds (released from the
// sound player, which stops them) and the layer's frame-tick subscription. The answer sounds of
// movie.mark are the app's own and stop with the app's other sounds. The script may unload its
// own module from inside a call (app.home() does, through the app): the script state is closed
// when that call returns.
//
// The loop, stage, log, host and sound player outlive the layer. A layer whose script is running is
// not to be destroyed by the call it makes; taking it off the display (Stage::discard, or
// removeChild and keeping it) is fine.
//
// The layer is written in two files: movie_layer.cpp loads the module and runs its timeline and
// its script; movie_bindings.cpp is the layer's side of the script API (ScriptBindings): the
// script's display objects and their limits, its sounds and marks, with drags handed to MovieDrag
// and number fields to MovieKeypad. A new call of the API is bound there.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/display/container.hpp"
#include "platform/display/stage.hpp"
#include "platform/log/debug_log.hpp"
#include "platform/loop/event_loop.hpp"
#include "platform/movie/module_script.hpp"
#include "platform/movie/movie_drag.hpp"
#include "platform/movie/movie_host.hpp"
#include "platform/movie/movie_keypad.hpp"
#include "platform/movie/movie_look.hpp"
#include "platform/sound/sound_player.hpp"

namespace platform {

class NumberEntry;
class Picture;
class VectorAnimation;
struct Image;

class MovieLayer : public Container, private ScriptBindings {
 public:
  // Display objects one module's script may have at a time.
  static constexpr std::size_t kMaxScriptObjects = 256;
  // Bytes of text its labels and button captions may hold at a time. Each text is laid out when
  // it is drawn, and again whenever it changes: about 0.15 ms a KiB in a release build, so that
  // 256 labels of 4 KiB set anew on every frame took 155 ms a frame (docs/PERFORMANCE.md). At
  // 16 KiB in all the dearest module costs under 6 ms a frame there, which leaves a device
  // several times slower a usable frame rate; that still holds 64 bytes in each of the 256
  // objects, or four of the longest texts, far more than any lesson's page shows at once.
  static constexpr std::size_t kMaxScriptTextBytes = std::size_t{16} << 10;
  // A module document larger than this loads as nothing: a lesson's page has no use for more,
  // and parsing it would hold up the loop.
  static constexpr std::size_t kMaxDocumentBytes = std::size_t{16} << 20;
  // Bytes the module's sounds may take decoded, all together: about three minutes of sound
  // (DecodedSound's format takes 172 KiB a second), several pages of narrated story.
  static constexpr std::size_t kMaxSoundBytes = std::size_t{32} << 20;
  // Sounds of one module that play at once: narration, music and a few effects. A script that
  // starts one on every frame keeps only the last few playing.
  static constexpr std::size_t kMaxPlayingSounds = 8;
  // The sound decoding one event does, in bytes of samples read and brought out (see
  // SoundDecoder), and what beginning a sound counts for: about 15 ms of a release build here
  // (docs/PERFORMANCE.md, Sounds), so that the longest sounds allowed are ready in under a
  // second of frames, and a device ten times slower holds no event for a script call's 250 ms.
  static constexpr std::size_t kSoundWorkPerEvent = std::size_t{4} << 20;
  static constexpr std::size_t kSoundStartWork = std::size_t{64} << 10;

  MovieLayer(std::string name, EventLoop& loop, Stage& stage, DebugLog& log, MovieHost& host,
             ModuleScript::Limits limits = {});
  ~MovieLayer() override;

  // Unloads what was loaded and starts loading the module in `bytes`; `moduleName` names the
  // module in log lines. The bytes are not needed after the call.
  void load(std::span<const std::uint8_t> bytes, std::string moduleName);
  void load(std::string_view bytes, std::string moduleName);
  void unload();

  // Where the module's sounds and the answer sounds play; without one they play nowhere.
  void setSoundPlayer(SoundPlayer& sound) { sound_ = &sound; }
  void setLook(const MovieLook& look) { look_ = look; }
  // The ASCII text of the number field `name`, if there is one.
  std::optional<std::string> entryText(std::string_view name) const;
  bool keypadOpen() const { return keypad_.isOpen(); }

  // The ready notice, on a later event than load().
  Signal<>& loaded() { return loaded_; }

  enum class State { Empty, Loading, Ready };
  State state() const { return state_; }
  bool ready() const { return state_ == State::Ready; }
  const std::string& moduleName() const { return moduleName_; }
  double moduleWidth() const { return width_; }
  double moduleHeight() const { return height_; }
  bool scriptRunning() const { return script_ != nullptr; }

  // The main timeline; before the module is ready these do nothing (and read 0).
  int frame() const override { return frame_; }
  int frameCount() const { return frameCount_; }
  bool playing() const { return playing_; }
  void stop() override;
  void play() override;
  // Goes to `frame` (clamped to 1..frameCount()) and plays on from there.
  void go(int frame) override;

 private:
  // Loading, the timeline and the script (movie_layer.cpp).
  enum class Decoding { Done, More, Refused };
  Decoding decodeSounds();
  Decoding refuseSound(const std::string& asset, const std::string& why);
  void finishLoading();
  void becomeReady();
  void frameTicked();
  // Calls on_second once the host's count has passed into another whole second.
  void tellSeconds();
  void showFrame();
  void dropScript();
  // Makes `call` into the script, if one runs, and stops the script when the call fails.
  void runScript(const std::function<Status(ModuleScript&)>& call);

  // The script's objects, sounds and marks (movie_bindings.cpp).
  DisplayObject* scriptObject(std::string_view name) const;
  NumberEntry* numberEntry(std::string_view name) const;
  static std::size_t textBytes(const DisplayObject* object);
  // Whether `bytes` of text in place of what `replaced` (or null) holds stay within
  // kMaxScriptTextBytes; if not, the script is stopped, with its line.
  bool roomForText(const DisplayObject* replaced, std::size_t bytes);
  // A new object of the script's, below the keypad, answering the pointer.
  void track(DisplayObject* object, const std::string& name);
  void releaseSounds();
  void soundStarted(SoundInstance instance);

  // ScriptBindings, but for the timeline's calls above (movie_bindings.cpp).
  int frames() const override { return frameCount_; }
  bool canAdd(std::string_view name) const override;
  void button(const std::string& name, Rect box, const std::string& label) override;
  void label(const std::string& name, Point at, const std::string& text) override;
  void remove(std::string_view name) override;
  const char* picture(const std::string& name, const std::string& asset, Rect box) override;
  const char* move(std::string_view name, Point at) override;
  const char* drag(std::string_view name, bool on) override;
  const char* entry(const std::string& name, Rect box) override;
  const char* sound(std::string_view asset) override;
  void silence() override;
  const char* mark(std::string_view name, Mark mark) override;
  void evaluate(const std::array<double, 8>& values) override;
  void home() override;
  double elapsed() const override { return host_.elapsed(); }
  void print(std::string_view text) override;

  struct Pending;  // the document between load() and the ready event

  EventLoop& loop_;
  Stage& stage_;
  DebugLog& log_;
  MovieHost& host_;
  ModuleScript::Limits limits_;
  SoundPlayer* sound_ = nullptr;
  MovieLook look_;
  std::string tickHandler_;
  Signal<> loaded_;

  State state_ = State::Empty;
  std::uint64_t generation_ = 0;  // counts unloads: a script call can tell its module went
  std::optional<EventLoop::TimeoutId> readyTimeout_;
  std::unique_ptr<Pending> pending_;
  std::string moduleName_;
  double width_ = 0, height_ = 0;
  int frameCount_ = 0;
  int frame_ = 0;
  bool playing_ = false;
  bool entered_ = false;  // the current frame was entered since the last tick
  int toldSeconds_ = 0;   // the whole seconds on_second last had, or those at the ready notice

  std::unique_ptr<VectorAnimation> animation_;
  Picture* picture_ = nullptr;
  std::vector<DisplayObject*> scriptObjects_;
  std::size_t scriptTextBytes_ = 0;  // in the labels and captions of scriptObjects_
  std::map<std::string, std::shared_ptr<const Image>, std::less<>> pictures_;
  std::map<std::string, std::shared_ptr<const DecodedSound>, std::less<>> sounds_;
  std::deque<SoundInstance> playingSounds_;  // the last started, oldest first
  MovieDrag drag_;
  MovieKeypad keypad_;
  std::unique_ptr<ModuleScript> script_;
  std::unique_ptr<ModuleScript> finishing_;  // unloaded while running; closed when the call returns
  int scriptDepth_ = 0;
};

}  // namespace platform
