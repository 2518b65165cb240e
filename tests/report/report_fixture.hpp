#pragma once
// An app started to its main menu, whose report server is a real HTTP server on 127.0.0.1, with
// helpers to store scores and to reach the report card.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "report/report_card.hpp"
#include "store/sql_connection.hpp"
#include "tests/app/app_harness.hpp"
#include "tests/support/closed_port.hpp"
#include "tests/support/loop_pump.hpp"
#include "tests/support/test_server.hpp"

namespace grade6::testing {

class ReportTest : public ::testing::Test {
 protected:
  // `reportHost` empty: the test's own server.
  void start(const std::string& reportHost = {}, std::optional<int> userId = std::nullopt) {
    ServerSettings servers;
    servers.reportHost = reportHost.empty() ? server->hostPort() : reportHost;
    app = std::make_unique<AppHarness>(AppHarness::Mode::Granted, servers);
    if (userId) {
      ASSERT_TRUE(app->storage.copyFromInstall("db/vemo.idf", "db/vemo.idf"));
      SqlConnection working;
      ASSERT_TRUE(working.open(app->storage.privatePath("db/vemo.idf")).ok());
      ASSERT_TRUE(working
                      .run("INSERT INTO USERS (id, banner) VALUES (" + std::to_string(*userId) +
                           ", 'default.jpg')")
                      .ok());
    }
    app->startToMainMenu();
    ASSERT_EQ(app->label(), "maina");
  }

  void makePacksReady() {
    ASSERT_TRUE(app->storage.makeFolder("orvin/grd06/tashvigh"));
    ASSERT_TRUE(app->storage.makeFolder("orvin/grd06/tizer"));
  }
  // Stored as a finished exercise is: one row appended to TESTS.
  void score(const std::string& testId, const std::string& value) {
    app->shell->database().WriteScore(testId, value);
  }
  int value(const std::string& name) {
    return app->shell->reportCard().values().value(name).value_or(-1);
  }

  platform::DisplayObject* control(const std::string& name) {
    return app->stage.screen().find(name);
  }
  bool shown(const std::string& name) {
    auto* c = control(name);
    return c && c->visibleOnDisplay();
  }
  platform::Point centreOf(const std::string& name) {
    auto* c = app->stage.findVisible(name);
    EXPECT_NE(c, nullptr) << name;
    return c ? c->localToGlobal(c->bounds().centre()) : platform::Point{};
  }
  void tap(const std::string& name) {
    auto at = centreOf(name);
    app->stage.pointerDown(at);
    app->stage.pointerUp(at);
  }
  // Starts at the main menu with the packs in place and opens "karnameh".
  void openReportCard() {
    makePacksReady();
    tap("karnameh");
    ASSERT_EQ(app->label(), "karnameh");
  }
  bool deliverUntil(const std::function<bool()>& done) {
    return g6test::deliverUntil(app->loop, done);
  }

  g6test::ClosedPort closedPort;
  std::unique_ptr<g6test::TestServer> server = g6test::TestServer::http();
  std::unique_ptr<AppHarness> app;
};

}  // namespace grade6::testing
