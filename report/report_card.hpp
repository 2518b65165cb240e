#pragma once
// The report card button of the main menu: each tap reads the scores again, computes the 92
// lesson values and, once the shared packs are in place, leaves the menu for "karnameh".

#include "report/lesson_values.hpp"

namespace grade6 {

class AppShell;

class ReportCard {
 public:
  explicit ReportCard(AppShell& shell);

  void calkarnameh();

  const LessonValues& values() const { return values_; }

 private:
  AppShell& shell_;
  LessonValues values_;
};

}  // namespace grade6
