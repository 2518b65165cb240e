// The subject averages of a pupil's report cards over time: one line per subject, the time
// across (right to left, as the page reads), the average 0 to 4 up.

#include <algorithm>
#include <cstdio>

#include "server/teacher_views.hpp"

namespace grade6::server {

namespace {

// In viewBox units. The right margin is wide because the legend stands there; the plot itself is
// 720 - 40 - 150 = 530 wide and 300 - 16 - 36 = 248 high.
constexpr double kWidth = 720, kHeight = 300, kLeft = 40, kRight = 150, kTop = 16, kBottom = 36;
// Given out by a subject's place in the table; a seventh subject would start again at the first
// colour.
constexpr const char* kColours[] = {"#1f77b4", "#d62728", "#2ca02c", "#9467bd", "#ff7f0e", "#17becf"};

std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

}  // namespace

// Reports must come oldest first, as the first and last are taken for the ends of the time span.
// Without reports the grid and the legend are still drawn.
std::string subjectPlot(const std::vector<StoredReport>& reports) {
  const auto& table = LessonTable::instance();
  const double plotWidth = kWidth - kLeft - kRight, plotHeight = kHeight - kTop - kBottom;
  const std::int64_t first = reports.empty() ? 0 : reports.front().receivedMs;
  const std::int64_t last = reports.empty() ? 0 : reports.back().receivedMs;
  auto xOf = [&](std::size_t i) {
    // Evenly by time; one report card, or several at one moment, stand in the middle.
    double share = last > first ? static_cast<double>(reports[i].receivedMs - first) /
                                      static_cast<double>(last - first)
                                : 0.5;
    // Newer is further left: the first report stands at x = 570, the last at 40, a lone one at
    // 305.
    return kLeft + plotWidth * (1 - share);
  };
  // SVG's y grows downwards, hence the subtraction from 1: an average of 4 lies at y = 16, 2 at
  // 140 and 0 at 264.
  auto yOf = [&](double average) { return kTop + plotHeight * (1 - average / 4); };

  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"plot\" role=\"img\" viewBox=\"0 0 " +
                    number(kWidth) + " " + number(kHeight) + "\" width=\"" + number(kWidth) +
                    "\" height=\"" + number(kHeight) + "\">";
  for (int mark = 0; mark <= 4; ++mark)
    svg += "<line x1=\"" + number(kLeft) + "\" x2=\"" + number(kLeft + plotWidth) + "\" y1=\"" +
           number(yOf(mark)) + "\" y2=\"" + number(yOf(mark)) + "\" class=\"grid\"/><text x=\"" +
           number(kLeft - 8) + "\" y=\"" + number(yOf(mark) + 4) + "\" class=\"axis\">" +
           persianDigits(std::to_string(mark)) + "</text>";
  svg += "<text x=\"" + number(kLeft + plotWidth) + "\" y=\"" + number(kHeight - 10) +
         "\" class=\"axis\" text-anchor=\"end\">" + escape(persianTime(first)) + "</text>";
  // With a single moment both dates would be the same, so only the one on the right is written.
  if (last > first)
    svg += "<text x=\"" + number(kLeft) + "\" y=\"" + number(kHeight - 10) +
           "\" class=\"axis\" text-anchor=\"start\">" + escape(persianTime(last)) + "</text>";
  std::size_t s = 0;
  for (const SubjectColumns& subject : table.subjects()) {
    const char* colour = kColours[s % std::size(kColours)];
    std::string points;
    for (std::size_t i = 0; i < reports.size(); ++i) {
      const double y = yOf(ClassView::subjectAverage(reports[i].values, subject));
      if (i) points += ' ';
      points += number(xOf(i)) + "," + number(y);
      svg += "<circle cx=\"" + number(xOf(i)) + "\" cy=\"" + number(y) + "\" r=\"3\" fill=\"" +
             colour + "\"/>";
    }
    // A line needs two points; a single report shows as circles alone.
    if (reports.size() > 1)
      svg += "<polyline fill=\"none\" stroke=\"" + std::string(colour) + "\" stroke-width=\"2\" points=\"" +
             points + "\" data-subject=\"" + subject.folder + "\"/>";
    // Each entry is 18 lower than the one before, so the third starts at y = 52.
    const double legendY = kTop + 18 * static_cast<double>(s);
    svg += "<rect x=\"" + number(kWidth - kRight + 12) + "\" y=\"" + number(legendY) +
           "\" width=\"12\" height=\"12\" fill=\"" + colour + "\"/><text x=\"" +
           number(kWidth - 4) + "\" y=\"" + number(legendY + 11) + "\" class=\"legend\">" +
           escape(subject.title) + "</text>";
    ++s;
  }
  return svg + "</svg>";
}

}  // namespace grade6::server
