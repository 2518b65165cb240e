#include <gmock/gmock.h>

#include "art/report_art.hpp"
#include "report/lesson_values.hpp"
#include "report/report_submission.hpp"
#include "report_fixture.hpp"
#include "tests/support/temp_dir.hpp"

namespace grade6 {
namespace {

using g6test::Route;

// The variables of a URL-encoded form body.
std::map<std::string, std::string> formOf(const std::string& body) {
  auto decode = [](const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '+') {
        out += ' ';
      } else if (text[i] == '%' && i + 2 < text.size()) {
        out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
        i += 2;
      } else {
        out += text[i];
      }
    }
    return out;
  };
  std::map<std::string, std::string> form;
  std::size_t start = 0;
  while (start <= body.size()) {
    std::size_t end = body.find('&', start);
    if (end == std::string::npos) end = body.size();
    std::string pair = body.substr(start, end - start);
    std::size_t eq = pair.find('=');
    if (eq != std::string::npos) form[decode(pair.substr(0, eq))] = decode(pair.substr(eq + 1));
    start = end + 1;
  }
  return form;
}

class ReportSubmissionTest : public testing::ReportTest {
 protected:
  void reply(Route route) { server->route(ReportSubmission::kPath, std::move(route)); }
  bool repliesHandled() {
    return deliverUntil([&] { return app->shell->reportSubmission().postsInFlight() == 0; });
  }
  std::vector<g6test::RecordedRequest> posts() { return server->requests(); }
};

TEST_F(ReportSubmissionTest, PostsTheValuesInTheirOrderWithTheUserIdAndTheGrade) {
  reply(Route::bytes(g6test::bytesOf("ok=1"), "application/x-www-form-urlencoded"));
  start({}, 4711);
  // A distinct score at each end of each subject's run shows the order of the text.
  score("ej_f1_i1", "1");
  score("ej_f24_i1", "2");
  score("as_f1_i1", "3");
  score("as_f17_i1", "4");
  score("d_f1_i1", "2");
  score("d_f1_i2", "2");
  score("d_f17_i1", "1");
  score("ns_f1_i1", "4");
  score("ns_f17_i1", "3");
  score("o_f1_i1", "2");
  score("o_f14_i1", "4");
  score("o_f14_i2", "4");
  score("r_f7_i1", "4");
  for (int m = 1; m <= 13; ++m) score("r_f7_i" + std::to_string(m), "3");
  openReportCard();
  tap("sendscore_bt");
  ASSERT_TRUE(repliesHandled());

  auto recorded = posts();
  ASSERT_EQ(recorded.size(), 1u);
  const auto& post = recorded.front();
  EXPECT_EQ(post.method, "POST");
  EXPECT_EQ(post.path, "/sendkarnameh.php");
  EXPECT_EQ(post.contentType, "application/x-www-form-urlencoded");
  auto form = formOf(post.body);
  EXPECT_EQ(form.size(), 3u);
  EXPECT_EQ(form["id1"], "4711");
  EXPECT_EQ(form["grade1"], "grd06");

  std::vector<std::string> expected(92, "0");
  expected[0] = "1";   // k_ej_f1
  expected[23] = "2";  // k_ej_f24
  expected[24] = "3";  // k_as_f1
  expected[40] = "4";  // k_as_f17
  expected[41] = "2";  // k_d_f1
  expected[55] = "1";  // k_d_f17
  expected[56] = "4";  // k_ns_f1
  expected[70] = "3";  // k_ns_f17
  expected[71] = "2";  // k_o_f1
  expected[84] = "4";  // k_o_f14
  expected[91] = "3";  // k_r_f7
  std::string kar1;
  for (std::size_t i = 0; i < expected.size(); ++i) kar1 += (i ? "," : "") + expected[i];
  EXPECT_EQ(form["kar1"], kar1);
  EXPECT_EQ(app->log.count(kar1), 1);
  EXPECT_EQ(app->log.count("4711"), 1);

  EXPECT_TRUE(shown("sendcomp"));
  EXPECT_FALSE(shown("errorsend"));
  EXPECT_EQ(app->log.count("karname sent to server"), 1);
}

TEST_F(ReportSubmissionTest, WithoutAUserRowTheIdIsTheTextNullAndTheValuesZeros) {
  reply(Route::bytes(g6test::bytesOf("ok=1")));
  start();
  openReportCard();
  tap("sendscore_bt");
  ASSERT_TRUE(repliesHandled());
  ASSERT_EQ(posts().size(), 1u);
  auto form = formOf(posts().front().body);
  EXPECT_EQ(form["id1"], "null");
  std::string zeros = "0";
  for (int i = 1; i < 92; ++i) zeros += ",0";
  EXPECT_EQ(form["kar1"], zeros);
}

TEST_F(ReportSubmissionTest, OfflineShowsTheFailureOnly) {
  start("127.0.0.1:" + std::to_string(closedPort.port()));
  openReportCard();
  tap("sendscore_bt");
  ASSERT_TRUE(repliesHandled());
  EXPECT_TRUE(shown("errorsend"));
  EXPECT_FALSE(shown("sendcomp"));
  int logged = 0;
  for (const auto& line : app->log.lines()) logged += line.starts_with("Error to send file");
  EXPECT_EQ(logged, 1);
}

// A reply with an error status is no sent report card.
TEST_F(ReportSubmissionTest, AnErrorStatusIsAFailure) {
  const std::vector<std::pair<const char*, Route>> answers = {
      {"500", Route::withStatus(500)},
      {"404", Route::withStatus(404)},
      {"500 with a body that never ends", Route::endlessBody(500)},
  };
  for (const auto& [name, answer] : answers) {
    SCOPED_TRACE(name);
    reply(answer);
    start();
    openReportCard();
    tap("sendscore_bt");
    ASSERT_TRUE(repliesHandled());
    EXPECT_TRUE(shown("errorsend"));
    EXPECT_FALSE(shown("sendcomp"));
    EXPECT_EQ(app->log.count("onError: httpStatus"), 1);
  }
}

TEST_F(ReportSubmissionTest, EachTapPostsAndAShownSuccessStaysThroughALaterFailure) {
  reply(Route::bytes(g6test::bytesOf("ok=1")));
  start();
  openReportCard();
  tap("sendscore_bt");
  tap("sendscore_bt");
  EXPECT_EQ(app->shell->reportSubmission().postsInFlight(), 2u);
  ASSERT_TRUE(repliesHandled());
  EXPECT_EQ(server->requestCount(ReportSubmission::kPath), 2);
  EXPECT_TRUE(shown("sendcomp"));

  reply(Route::withStatus(500));
  tap("sendscore_bt");
  ASSERT_TRUE(repliesHandled());
  EXPECT_TRUE(shown("sendcomp"));
  EXPECT_TRUE(shown("errorsend"));

  app->shell->reportSubmission().karonAsyncError("late");
  EXPECT_EQ(app->log.count("onAsyncError: late"), 1);
}

// Sending again after a failure: the success takes the failure's place.
TEST_F(ReportSubmissionTest, ASuccessAfterAFailureHidesTheFailure) {
  reply(Route::withStatus(500));
  start();
  openReportCard();
  tap("sendscore_bt");
  ASSERT_TRUE(repliesHandled());
  ASSERT_TRUE(shown("errorsend"));
  ASSERT_FALSE(shown("sendcomp"));

  reply(Route::bytes(g6test::bytesOf("ok=1")));
  tap("sendscore_bt");
  ASSERT_TRUE(repliesHandled());
  EXPECT_TRUE(shown("sendcomp"));
  EXPECT_FALSE(shown("errorsend"));
}

TEST_F(ReportSubmissionTest, AReplyElsewhereChangesNothingAndTheMenuHidesBothAgain) {
  reply(Route::late(std::chrono::milliseconds(300), g6test::bytesOf("ok=1")));
  start();
  openReportCard();
  tap("sendscore_bt");
  tap("k_farsi_bt");
  ASSERT_TRUE(repliesHandled());
  EXPECT_EQ(app->log.count("karname sent to server"), 1);
  app->stage.pressKey(platform::Key::Back);
  ASSERT_EQ(app->label(), "karnameh");
  EXPECT_FALSE(shown("sendcomp"));
  EXPECT_FALSE(shown("errorsend"));

  // Shown on this visit, both are hidden on the next.
  reply(Route::bytes(g6test::bytesOf("ok=1")));
  tap("sendscore_bt");
  ASSERT_TRUE(repliesHandled());
  ASSERT_TRUE(shown("sendcomp"));
  tap("k_farsi_bt");
  app->stage.pressKey(platform::Key::Back);
  EXPECT_FALSE(shown("sendcomp"));
  EXPECT_FALSE(shown("errorsend"));
}

}  // namespace
}  // namespace grade6

namespace grade6 {
namespace {

using g6test::Route;

// A reply with an error status that comes only after `after`.
Route lateFailure(std::chrono::milliseconds after) {
  Route route = Route::withStatus(500);
  route.answerAfter = after;
  return route;
}

class SendingTest : public testing::ReportTest {
 protected:
  void reply(Route route) { server->route(ReportSubmission::kPath, std::move(route)); }
  ReportSubmission& submission() { return app->shell->reportSubmission(); }
  bool postsIn(std::size_t count) {
    return deliverUntil(
        [&] { return server->requestCount(ReportSubmission::kPath) == int(count); });
  }
  bool repliesHandled() {
    return deliverUntil([&] { return submission().postsInFlight() == 0; });
  }
};

// Every tap sends, and while any post is on its way the menu says so; the failure of the earlier
// send is gone the moment the pupil sends again.
TEST_F(SendingTest, ThreeTapsOnASlowServerEachSendAndShowThatTheCardIsOnItsWay) {
  reply(Route::withStatus(500));
  start();
  openReportCard();
  EXPECT_FALSE(shown("sending"));
  tap("sendscore_bt");
  EXPECT_TRUE(shown("sending"));
  ASSERT_TRUE(repliesHandled());
  ASSERT_TRUE(shown("errorsend"));
  EXPECT_FALSE(shown("sending"));

  reply(Route::late(std::chrono::milliseconds(600), g6test::bytesOf("ok=1")));
  for (int i = 0; i < 3; ++i) tap("sendscore_bt");
  EXPECT_EQ(submission().postsInFlight(), 3u);
  EXPECT_TRUE(shown("sending"));
  EXPECT_FALSE(shown("errorsend"));
  ASSERT_TRUE(postsIn(4));
  EXPECT_TRUE(shown("sending"));
  ASSERT_TRUE(repliesHandled());
  EXPECT_FALSE(shown("sending"));
  EXPECT_TRUE(shown("sendcomp"));
  EXPECT_FALSE(shown("errorsend"));
}

// A post still on its way when the pupil opens a subject's marks and comes back: the menu says
// so again.
TEST_F(SendingTest, AMenuEnteredAgainShowsAPostStillOnItsWay) {
  reply(Route::late(std::chrono::milliseconds(1500), g6test::bytesOf("ok=1")));
  start();
  openReportCard();
  tap("sendscore_bt");
  tap("k_olum_bt");
  ASSERT_EQ(app->label(), "k_olum");
  app->shell->gotobacksatage(app->label());
  ASSERT_EQ(app->label(), "karnameh");
  EXPECT_TRUE(shown("sending"));
  ASSERT_TRUE(repliesHandled());
  EXPECT_FALSE(shown("sending"));
  EXPECT_TRUE(shown("sendcomp"));
}

// An earlier post failing while a later one is on its way shows no failure: the later one may
// get through. Once none is left, a failure shows.
TEST_F(SendingTest, AFailureShowsOnlyOnceNoPostIsLeftOnItsWay) {
  reply(lateFailure(std::chrono::milliseconds(100)));
  start();
  openReportCard();
  tap("sendscore_bt");
  ASSERT_TRUE(postsIn(1));
  reply(lateFailure(std::chrono::milliseconds(1500)));
  tap("sendscore_bt");
  ASSERT_TRUE(deliverUntil([&] { return submission().postsInFlight() == 1; }));
  EXPECT_EQ(app->log.count("onError: httpStatus"), 1);
  EXPECT_FALSE(shown("errorsend"));
  EXPECT_TRUE(shown("sending"));
  ASSERT_TRUE(repliesHandled());
  EXPECT_TRUE(shown("errorsend"));
  EXPECT_FALSE(shown("sending"));
}

// A report server that takes the post and never answers: the post ends at the network's idle
// limit, and the menu shows the failure, not "sending" for ever.
TEST(SendingLimitTest, APostNeverAnsweredEndsAtTheIdleLimitWithTheFailure) {
  auto server = g6test::TestServer::http();
  server->route(ReportSubmission::kPath, Route::late(std::chrono::hours(1)));
  g6test::TempDir dir;
  platform::ManualClock clock;
  platform::EventLoop loop{clock};
  platform::Stage stage{loop, art::kStageWidth, art::kStageHeight};
  art::reportMenuScreen(stage.resetScreen());
  platform::Storage storage(dir.path() / "private", dir.path() / "install");
  platform::DebugLog log;
  log.setSink([](std::string_view) {});
  platform::NetworkSettings settings;
  settings.idleTimeout = std::chrono::seconds(1);
  auto network = platform::Network::create(loop, "", settings);
  ASSERT_TRUE(network);
  ServerSettings servers;
  servers.reportHost = server->hostPort();
  Database database(storage, log);
  HandlerRegistry handlers;
  Catalogue catalogue(storage);
  LessonItems items(catalogue);
  LessonValues values(catalogue, items);
  ReportSubmission submission(stage, log, **network, servers, database, handlers, values);

  submission.sendscore_bt_Clicked();
  ASSERT_TRUE(stage.screen().find("sending")->visible());
  // The network measures the speed over its last few seconds, so the burst of the post itself
  // puts the end a few seconds past the limit: some 7 s here, against an answer due in an hour.
  ASSERT_TRUE(g6test::deliverUntil(
      loop, [&] { return submission.postsInFlight() == 0; }, std::chrono::seconds(30)));
  EXPECT_TRUE(stage.screen().find("errorsend")->visible());
  EXPECT_FALSE(stage.screen().find("sending")->visible());
}

}  // namespace
}  // namespace grade6
