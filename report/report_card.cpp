#include "report/report_card.hpp"

#include "app/app_shell.hpp"
#include "app/main_menu.hpp"

namespace grade6 {

ReportCard::ReportCard(AppShell& shell)
    : shell_(shell), values_(shell.catalogue(), shell.items()) {}

void ReportCard::calkarnameh() {
  // Synchronous: the values include every score stored so far.
  shell_.database().readScore();
  values_.compute(shell_.database(), shell_.log());
  if (!shell_.catalogue().packsReady()) return;
  shell_.mainMenu().leave();
  shell_.tarnsationfxto("karnameh");
}

}  // namespace grade6
