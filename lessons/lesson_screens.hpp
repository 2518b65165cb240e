#pragma once
// The lesson screens: the handler of every module button (the items of the lesson pages and
// the three module buttons of the olum subject screen), and the entry action of every lesson
// page. A page keeps no state; each entry wires its buttons afresh, writes the scores of the run
// whose write failed before, and shows the stars of the score map as it is at that moment.

#include <functional>
#include <string>
#include <string_view>

#include "content/catalogue.hpp"
#include "lessons/lesson_items.hpp"
#include "lessons/star_tally.hpp"
#include "platform/display/stage.hpp"
#include "platform/storage/storage.hpp"
#include "shell/handler_registry.hpp"

namespace grade6 {

class Database;
class ModulePlayer;

class LessonScreens {
 public:
  // A score shows its stars but could not be stored: the device's storage is full.
  static constexpr const char* kScoreNotStored = "!kzº ½oÃil";

  // Shows a text in the message box for a while; the message box belongs to the application.
  using ShowMessage = std::function<void(const std::string& text)>;

  // Registers each item's handler under its name ("o_f3_i2_Clicked", "sh_olum1_Clicked").
  LessonScreens(platform::Stage& stage, const platform::Storage& storage,
                const Catalogue& catalogue, const LessonItems& items, Database& database,
                HandlerRegistry& handlers, ModulePlayer& player, ShowMessage showForAWhile);
  LessonScreens(const LessonScreens&) = delete;
  LessonScreens& operator=(const LessonScreens&) = delete;

  // The entry action of page `page` of the lesson screen of `planet` and `lesson`, whose
  // artwork the stage shows: writes the scores kept from failed writes (and says so when the
  // storage is still full), binds each item to its handler, sets each star display from the
  // score map without notifying anyone, and binds the page buttons and `back`.
  void enterPage(int planet, int lesson, int page);

  // The stars of a lesson's exercises in the score map as it is now.
  StarTally starsOf(LessonId lesson) const;

 private:
  void registerHandlers();
  // An item's handler: opens its module in the player, which returns to the current label.
  void openItem(const LessonItem& item);
  // The olum subject screen's buttons open their module only when its file is in storage.
  void openIfStored(const LessonItem& item);
  void bindTap(std::string_view control, const std::string& handler);

  platform::Stage& stage_;
  const platform::Storage& storage_;
  const Catalogue& catalogue_;
  const LessonItems& items_;
  Database& database_;
  HandlerRegistry& handlers_;
  ModulePlayer& player_;
  ShowMessage showForAWhile_;
};

}  // namespace grade6
