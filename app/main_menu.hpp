#pragma once
// The main menu "maina": its entry action wires the menu's controls and reopens the database.

namespace grade6 {

class AppShell;

class MainMenu {
 public:
  explicit MainMenu(AppShell& shell) : shell_(shell) {}

  // The entry action of "maina"; runs on every entry.
  void enter();

 private:
  AppShell& shell_;
};

}  // namespace grade6
