#pragma once
// The teachers' pages as HTML, made from what the database gave. Every text that came from a
// pupil, a roster or a teacher is escaped here; the callers pass it as it is.

#include <string>
#include <vector>

#include "server/class_view.hpp"
#include "server/html.hpp"
#include "server/rosters.hpp"

namespace grade6::server {

std::string signInPage(const std::string& formToken, const std::string& message);
std::string classesPage(const PageFrame& frame, const std::vector<ClassInfo>& classes,
                        const std::string& message);
// The class's tables; with frame.print, the print view of them.
std::string classPage(const PageFrame& frame, const ClassView& view, const std::string& message);
std::string pupilPage(const PageFrame& frame, const ClassInfo& info, const Pupil& pupil,
                      const std::vector<StoredReport>& reports);
std::string enrolmentCards(const PageFrame& frame, const ClassInfo& info,
                           const std::vector<Pupil>& pupils);
std::string unrosteredPage(const PageFrame& frame, const Unrostered& found);

// One line of a roster's upload: what became of it.
struct RosterOutcome {
  std::size_t line = 0;
  std::string name;
  std::string id;       // the id it has, when it was added
  std::string problem;  // why it was not, otherwise
};
std::string rosterPage(const PageFrame& frame, const std::vector<RosterOutcome>& outcomes,
                       const std::string& problem);

// A request refused (a form without its token, a class that is not there): one line that says
// so and the way back to the classes.
std::string refusalPage(const PageFrame& frame, const std::string& text);

// The class's table as CSV: UTF-8 with a byte-order mark, a row per pupil.
std::string classCsv(const ClassView& view);

// The subject averages of every report card, over time, as an SVG picture.
std::string subjectPlot(const std::vector<StoredReport>& reports);

// The stylesheet of every page.
const std::string& styleSheet();

}  // namespace grade6::server
