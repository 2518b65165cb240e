#pragma once
// The names of the controls that the artwork draws and the logic finds, each written once: art/
// names what it draws with these, and app/, content/, lessons/ and report/ look up and bind by
// them, so that a name misspelt on either side fails to build instead of finding nothing.
//
// A name made from a table is not here: both sides read it from its table. Those are the
// catalogue's lesson buttons, download controls and progress bars ("o_f3", "dl_613",
// "prog_613"), SubjectScreens::readyMarkName ("ready_613"), the item table's module buttons and
// star displays ("o_f3_i2", "o_f3_s2"), the lesson pages' page buttons, and the report
// subjects' buttons ("k_olum_bt"). Names the artwork alone uses ("title", "backdrop") are not
// here either.

#include <string>

namespace grade6::control {

// The back control of a screen, top right; the player has one on its panel as well.
inline constexpr const char* kBack = "back";
// The message box and its text, on the screens that show messages.
inline constexpr const char* kMsgBox = "msg_box";
inline constexpr const char* kMsgTxt = "msg_txt";

// The loading display over the start-up screens: the percentage and its bar.
inline constexpr const char* kLoaderTxt = "loader_txt";
inline constexpr const char* kLoadProgress = "loadprogress";

// The main menu's buttons: each one's handler is its name followed by "_Clicked", but for the
// exit control's, "exitApp".
inline constexpr const char* kKarnameh = "karnameh";
inline constexpr const char* kFriendBt = "friendbt";
inline constexpr const char* kHelpBt = "helpbt";
inline constexpr const char* kSokhanBt = "sokhanbt";
inline constexpr const char* kAboutBt = "aboutbt";
inline constexpr const char* kExitApp = "exit_app";
inline constexpr const char* kMenuPrev = "menu_prev";
inline constexpr const char* kMenuNext = "menu_next";
// The main menu's page dot of planet 1 to 9: "menu_dot5".
inline std::string menuDotName(int planet) {
  return "menu_dot" + std::to_string(planet);
}
// The main menu's pack overlay, with its text, its bar and the control to try again.
inline constexpr const char* kContent = "content";
inline constexpr const char* kContentTxt = "content_txt";
inline constexpr const char* kContentProg = "content_prog";
inline constexpr const char* kPacksRetry = "packs_retry";
// Planet 1 to 9 of the carousel, named by the label of the subject screen it opens: "PLANET5".
inline std::string planetName(int planet) {
  return "PLANET" + std::to_string(planet);
}

// The bar inside a progress control of a subject screen.
inline constexpr const char* kProg = "prog";

// The player's panel, and on it the pause and play buttons, the toggle that lowers and raises
// the panel, and the seek bar's knob.
inline constexpr const char* kPanelMc = "panel_mc";
inline constexpr const char* kPsBt = "ps_bt";
inline constexpr const char* kPlyBt = "ply_bt";
inline constexpr const char* kUpdnBt = "updnbt";
inline constexpr const char* kDrag = "drag";

// The report card's menu: the send button and what it shows of a post (sent, failed, on its
// way).
inline constexpr const char* kSendScoreBt = "sendscore_bt";
inline constexpr const char* kSendComp = "sendcomp";
inline constexpr const char* kErrorSend = "errorsend";
inline constexpr const char* kSending = "sending";
// A report screen's list, and in it the row of a lesson value, named by the value followed by
// "m" ("k_o_f3m").
inline constexpr const char* kKar = "kar";
inline std::string markRowName(const std::string& valueName) {
  return valueName + "m";
}

}  // namespace grade6::control
