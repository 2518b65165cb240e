#include "art/art_kit.hpp"
#include "art/screens.hpp"
#include "report/report_subjects.hpp"

namespace grade6::art {

using platform::Container;

void reportMenuScreen(Container& screen) {
  backdrop(screen, palette::kPanel);
  title(screen, "Report card");
  for (std::size_t i = 0; i < kReportSubjects.size(); ++i)
    button(screen, kReportSubjects[i].button,
           {100.0 + 280 * (i % 3), 160.0 + 130 * static_cast<double>(i / 3), 240, 90},
           kReportSubjects[i].title);
  button(screen, "sendscore_bt", {380, 480, 240, 70}, "Send report card", palette::kAccent);
  text(screen, "sendcomp", {300, 570, 400, 36}, "The report card was sent.", 20, palette::kDownload)
      .hide();
  text(screen, "errorsend", {300, 610, 400, 36}, "Sending failed.", 20, palette::kDanger).hide();
  backButton(screen);
}

void reportScreen(Container& screen, const ReportSubject& subject) {
  backdrop(screen, palette::kPanel);
  title(screen, std::string("Report card: ") + subject.title);
  auto* kar = screen.make<Container>("kar");
  kar->setPosition(100, 100);
}

}  // namespace grade6::art
