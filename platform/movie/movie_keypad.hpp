#pragma once
// The keypad of a module's number fields (movie.entry), shown on the module layer for one field
// at a time. Opening it for a field empties the field, takes back any mark it had and marks it as
// the one typed into; opening it for another field moves it to that one.
//
// The keypad (makeKeypad, in the layer's look) stands beside the field, on the other half of the
// module, where it covers none of the script's labels (the hint after a wrong answer among them),
// nor the field, nor what the app shows over the module (the player's panel and back button): if
// its usual place covers one, it goes to the nearest place that covers none, made smaller if it
// must be, yet never so small that a key measures less than the look's smallestKey on the stage;
// where there is no such place, at that smallest size where it covers the least of the labels
// (keypad_place.hpp).
//
// Each key types into the field (NumberEntry::typeKey). key_ok closes the keypad and hands the
// field's name and ASCII text to `entered` once the text is a number or nothing at all; with a
// part of it left empty ("3/", "2 ", "-") it sends nothing, keeps the keypad open and draws the
// field's border in the look's `wrong` colour until the next key.
//
// While it is open the keypad takes the keyboard (Stage::takeKeys): digits, Persian digits too,
// '.' or '٫', '/', '-' and a space (the end of a mixed number's whole part) type as their keys
// do, Erase (Backspace) as key_del, Enter as key_ok, and the back key (Escape) closes the keypad
// without sending anything. Other characters are taken and ignored, so no key typed into the
// keypad reaches the app's back rule.
//
// The field is looked up by name whenever it is needed, so that a field taken away meanwhile
// closes the keypad at its next key instead of being typed into. The keypad's controls are
// children of the layer: closing retires them through the stage (a key's tap handler may be
// running). The layer, stage and look outlive this object.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/display/geometry.hpp"

namespace platform {

class Container;
class DisplayObject;
class NumberEntry;
class Stage;
class TextExtents;
struct KeyEvent;
struct MovieLook;

class MovieKeypad {
 public:
  // The script's number field of that name, or null.
  using FindField = std::function<NumberEntry*(std::string_view name)>;
  using Entered = std::function<void(const std::string& name, const std::string& text)>;

  MovieKeypad(Container& layer, Stage& stage, const MovieLook& look, FindField find,
              Entered entered);
  ~MovieKeypad();
  MovieKeypad(const MovieKeypad&) = delete;
  MovieKeypad& operator=(const MovieKeypad&) = delete;

  // Empties the field `name` and opens the keypad for it, within a module of `width` x `height`
  // units; nothing when there is no such field.
  void open(const std::string& name, double width, double height);
  // Closes the keypad, if it is open, and gives the field its usual border back.
  void close();
  bool isOpen() const { return keypad_ != nullptr; }
  bool typesInto(std::string_view name) const { return typingInto_ == name; }
  // Puts the keypad back above the layer's other children, once one is added or raised.
  void keepOnTop();

 private:
  void keyTapped(std::string_view key);
  bool keyPressed(const KeyEvent& event);
  // The boxes the keypad keeps clear of, in the layer's units: those it must (the field, what
  // the app shows over the module) and those it would rather (the script's labels).
  void keepClear(const NumberEntry& field, std::vector<Rect>& hard, std::vector<Rect>& soft);
  // `local` of `object` in the layer's units.
  Rect inLayer(const DisplayObject& object, const Rect& local) const;

  Container& layer_;
  Stage& stage_;
  const MovieLook& look_;
  FindField find_;
  Entered entered_;
  std::string keyOwner_;  // the name it takes the keyboard by
  Container* keypad_ = nullptr;
  std::string typingInto_;                // the field the keypad is open for
  std::unique_ptr<TextExtents> extents_;  // made at the first opening: fonts take a while
};

}  // namespace platform
