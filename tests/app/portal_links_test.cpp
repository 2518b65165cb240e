/*
 * Taps the four main menu links before and after the packs are ready, and compares the full list
 * of addresses the browser was asked to open.
 */
#include <gtest/gtest.h>

#include "online_harness.hpp"

namespace grade6 {
namespace {

using PortalLinksTest = testing::OnlineAppTest;

TEST_F(PortalLinksTest, PortalLinksOpenTheirPagesOncePerTapOnlyWhenThePacksAreReady) {
  app->startToMainMenu();
  ASSERT_TRUE(deliverUntilQuiet());
  for (const char* link : {"friendbt", "helpbt", "sokhanbt", "aboutbt"}) tap(link);
  EXPECT_TRUE(app->browser.opened().empty());
  makePacksReady();
  // Since helpbt is tapped twice, /panel/help must be listed twice, in tap order; the earlier taps
  // must not open late.
  for (const char* link : {"friendbt", "helpbt", "sokhanbt", "aboutbt", "helpbt"}) tap(link);
  std::string base = "https://" + app->shell->servers().portalHost;
  EXPECT_EQ(app->browser.opened(),
            (std::vector<std::string>{base + "/panel/friend", base + "/panel/help",
                                      base + "/panel/sokhan", base + "/panel/about",
                                      base + "/panel/help"}));
  EXPECT_EQ(app->label(), "maina");
}

}  // namespace
}  // namespace grade6
