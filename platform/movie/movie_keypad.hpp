#pragma once
// The keypad of a module's number fields (movie.entry), shown on the module layer for one field
// at a time. Opening it for a field empties the field and marks it as the one typed into; the
// keypad (makeKeypad, in the layer's look) stands beside the field, on the other half of the
// module, scaled down to fit the module if need be. Opening it for another field moves it to that
// one. Each key types into the field (NumberEntry::typeKey); key_ok closes the keypad and hands
// the field's name and ASCII text to `entered` (possibly empty or unfinished, such as "3/").
//
// The field is looked up by name whenever it is needed, so that a field taken away meanwhile
// closes the keypad at its next key instead of being typed into. The keypad's controls are
// children of the layer: closing retires them through the stage (a key's tap handler may be
// running). The layer, stage and look outlive this object.

#include <functional>
#include <string>
#include <string_view>

namespace platform {

class Container;
class NumberEntry;
class Stage;
struct MovieLook;

class MovieKeypad {
 public:
  // The script's number field of that name, or null.
  using FindField = std::function<NumberEntry*(std::string_view name)>;
  using Entered = std::function<void(const std::string& name, const std::string& text)>;

  MovieKeypad(Container& layer, Stage& stage, const MovieLook& look, FindField find,
              Entered entered);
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

  Container& layer_;
  Stage& stage_;
  const MovieLook& look_;
  FindField find_;
  Entered entered_;
  Container* keypad_ = nullptr;
  std::string typingInto_;  // the field the keypad is open for
};

}  // namespace platform
