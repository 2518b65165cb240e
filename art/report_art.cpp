#include "art/art_kit.hpp"
#include "art/screens.hpp"

namespace grade6::art {

using platform::Container;

void reportMenuScreen(Container& screen) {
  backdrop(screen, palette::kPanel);
  title(screen, "Report card");
  struct Entry {
    const char* name;
    const char* caption;
  };
  const Entry subjects[] = {
      {"k_olum_bt", "Sciences"},          {"k_farsi_bt", "Persian"},
      {"k_dikte_bt", "Dictation"},        {"k_riazi_bt", "Mathematics"},
      {"k_ejtemai_bt", "Social studies"}, {"k_asemani_bt", "Religious studies"}};
  for (int i = 0; i < 6; ++i)
    button(screen, subjects[i].name, {100.0 + 280 * (i % 3), 160.0 + 130 * (i / 3), 240, 90},
           subjects[i].caption);
  button(screen, "sendscore_bt", {380, 480, 240, 70}, "Send report card", palette::kAccent);
  text(screen, "sendcomp", {300, 570, 400, 36}, "The report card was sent.", 20, palette::kDownload)
      .hide();
  text(screen, "errorsend", {300, 610, 400, 36}, "Sending failed.", 20, palette::kDanger).hide();
  backButton(screen);
}

void reportScreen(Container& screen, const std::string& label) {
  backdrop(screen, palette::kPanel);
  title(screen, "Report: " + label.substr(2));
  auto* kar = screen.make<Container>("kar");
  kar->setPosition(100, 100);
}

}  // namespace grade6::art
