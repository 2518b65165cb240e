#include "report/report_card.hpp"

#include "store/database.hpp"

namespace grade6 {

ReportCard::ReportCard(Database& database, platform::DebugLog& log, const Catalogue& catalogue,
                       const LessonItems& items, Navigation& navigation, LeaveMenu leaveMenu)
    : database_(database),
      log_(log),
      catalogue_(catalogue),
      navigation_(navigation),
      leaveMenu_(std::move(leaveMenu)),
      values_(catalogue, items) {}

void ReportCard::calkarnameh() {
  // Synchronous: the values include every score stored so far.
  database_.readScore();
  values_.compute(database_, log_);
  if (!catalogue_.packsReady()) return;
  leaveMenu_();
  navigation_.tarnsationfxto("karnameh");
}

}  // namespace grade6
