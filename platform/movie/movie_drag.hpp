#pragma once
// Dragging a module's objects (movie.drag). The script lets a button or picture of its own be
// dragged, or no longer; a press on one that may be starts a drag on the stage: the object goes
// to the top of the layer and follows the pointer from press to release, its whole box kept
// within the module. Released over the module, `dropped` gets the object's name and the point of
// release in module units (the layer's own); released off the module, the object goes back
// where it was picked up and `dropped` is not called. Either way the press that began the drag
// gives no tap: the layer asks tookTap() before it handles one.
//
// An object is known by its name; `find` gives the script's object of a name, so that a drop on
// an object taken away or replaced meanwhile does nothing. The layer, stage and find outlive this
// object, and destroying it ends a drag under way.

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "platform/display/geometry.hpp"

namespace platform {

class Container;
class DisplayObject;
class Stage;

class MovieDrag {
 public:
  // The script's object of that name, or null.
  using FindObject = std::function<DisplayObject*(std::string_view name)>;
  using Dropped = std::function<void(const std::string& name, Point at)>;

  // `releaseHandler` names the subscription to the stage's releases: unique on the stage.
  MovieDrag(Container& layer, Stage& stage, std::string releaseHandler, FindObject find,
            Dropped dropped);
  ~MovieDrag();
  MovieDrag(const MovieDrag&) = delete;
  MovieDrag& operator=(const MovieDrag&) = delete;

  // movie.drag(name, on) for `object`, the script's object of that name; off ends its drag.
  void allow(std::string_view name, const DisplayObject& object, bool on);
  // A press on the script's object `name`, in a module of `width` x `height` units: starts its
  // drag if it may be dragged. Whether a drag began.
  bool pressed(const std::string& name, double width, double height);
  // Whether the tap on `name` ends the press its drag began, and so is no tap.
  bool tookTap(std::string_view name);
  // `object`, named `name`, leaves the module: its drag ends and it may no longer be dragged.
  void forget(std::string_view name, const DisplayObject& object);
  // The module goes: a drag under way ends where it is, and no object may be dragged.
  void clear();

 private:
  void released(Point stage);
  void end();

  Container& layer_;
  Stage& stage_;
  std::string releaseHandler_;
  FindObject find_;
  Dropped dropped_;
  std::set<std::string, std::less<>> draggable_;
  struct Dragging {
    std::string name;
    DisplayObject* object;
    Point from;
    double width, height;  // of the module
  };
  std::optional<Dragging> dragging_;
  std::string noTapFor_;  // the object whose press was a drag: its tap is no tap
};

}  // namespace platform
