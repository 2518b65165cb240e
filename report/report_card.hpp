#pragma once
// The report card button of the main menu: each tap reads the scores again, computes the 92
// lesson values and, once the shared packs are in place, leaves the menu for "karnameh".

#include <functional>

#include "content/catalogue.hpp"
#include "lessons/lesson_items.hpp"
#include "platform/log/debug_log.hpp"
#include "report/lesson_values.hpp"
#include "shell/navigation.hpp"

namespace grade6 {

class Database;

class ReportCard {
 public:
  // Tears the main menu's carousel down; the menu sits above, in app/.
  using LeaveMenu = std::function<void()>;

  ReportCard(Database& database, platform::DebugLog& log, const Catalogue& catalogue,
             const LessonItems& items, Navigation& navigation, LeaveMenu leaveMenu);

  void calkarnameh();

  const LessonValues& values() const { return values_; }

 private:
  Database& database_;
  platform::DebugLog& log_;
  const Catalogue& catalogue_;
  Navigation& navigation_;
  LeaveMenu leaveMenu_;
  LessonValues values_;
};

}  // namespace grade6
