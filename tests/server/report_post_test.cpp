// The report card's post as the app sends it, and everything else that reaches its address:
// what is kept, what is refused with which status, and that a refusal keeps nothing.

#include <gmock/gmock.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "server/lesson_table.hpp"
#include "server/rate_limit.hpp"
#include "tests/server/raw_http.hpp"
#include "tests/server/server_fixture.hpp"

namespace g6test {
namespace {

using testing::HasSubstr;
using testing::SizeIs;

// The name appears in the trace of a failed check, and `kept` says whether the post must add one
// row to the reports.
struct PostCase {
  const char* name;
  std::string request;
  int status;
  bool kept;
};

std::string post(const std::string& body, const std::string& type = "application/x-www-form-urlencoded") {
  // An empty type leaves the Content-Type header out altogether, which is how the no_type case is
  // made.
  return requestText("POST", "/sendkarnameh.php", type, body);
}

// Each refused case differs from a good post in one thing, so that its status has one cause. The
// bad values keep the count at 92, for instance 45 + 1 + 46 around the 3.5, so the value itself is
// at fault and not the number of values. The bytes C0 AF are an overlong UTF-8 form of the slash,
// and C2 85 is the control character U+0085. A new case that expects 400 also raises the 22 log
// lines counted in the test below.
std::vector<PostCase> postCases() {
  const std::string good = values(92);
  return {
      {"good", post(reportPost("1234567", good)), 200, true},
      {"no_user_row", post(reportPost("null", good)), 200, true},
      {"id_of_64_bytes", post(reportPost(std::string(64, '7'), good)), 200, true},
      {"persian_id", post(reportPost("علی-۱۲", good)), 200, true},
      {"charset_in_the_type", post(reportPost("1234567", good), "application/x-www-form-urlencoded; charset=utf-8"), 200, true},
      {"values_91", post(reportPost("1234567", values(91))), 400, false},
      {"values_93", post(reportPost("1234567", values(93))), 400, false},
      {"a_5", post(reportPost("1234567", values(91) + ",5")), 400, false},
      {"a_minus_1", post(reportPost("1234567", "-1," + values(91))), 400, false},
      {"a_3_5", post(reportPost("1234567", values(45) + ",3.5," + values(46))), 400, false},
      {"a_space", post(reportPost("1234567", values(91) + ", 3")), 400, false},
      {"comma_at_the_end", post(reportPost("1234567", good + ",")), 400, false},
      {"no_values", post(reportPost("1234567", "")), 400, false},
      {"empty_id", post(reportPost("", good)), 400, false},
      {"id_of_65_bytes", post(reportPost(std::string(65, '7'), good)), 400, false},
      {"id_not_utf8", post("id1=%FF%FE&kar1=" + good + "&grade1=grd06"), 400, false},
      {"id_overlong_utf8", post("id1=%C0%AF&kar1=" + good + "&grade1=grd06"), 400, false},
      {"id_with_a_newline", post(reportPost("12\n34", good)), 400, false},
      {"id_with_a_c1_control", post(reportPost("12\xC2\x85" "34", good)), 400, false},
      {"no_id", post("kar1=" + good + "&grade1=grd06"), 400, false},
      {"another_grade", post(reportPost("1234567", good, "grd05")), 400, false},
      {"no_grade", post("id1=1&kar1=" + good), 400, false},
      {"a_field_twice", post(reportPost("1234567", good) + "&id1=7654321"), 400, false},
      {"broken_escape", post("id1=12%4&kar1=" + good + "&grade1=grd06"), 400, false},
      {"body_too_long", post(reportPost("1234567", good) + "&pad=" + std::string(16 * 1024, 'x')), 400, false},
      {"not_form_encoded", post("{\"id1\": \"1\"}", "application/json"), 400, false},
      {"no_type", post(reportPost("1234567", good), ""), 400, false},
      {"a_get", requestText("GET", "/sendkarnameh.php?" + reportPost("1234567", good), "", ""), 405, false},
  };
}

class PostTableTest : public ServerTest {};

TEST_P(PostTableTest, EachPostIsKeptOrRefusedWhole) {
  startServer();
  for (const PostCase& c : postCases()) {
    SCOPED_TRACE(c.name);
    // The count is taken anew for each case, because kept posts pile up in the same database
    // through the loop.
    const std::int64_t before = reports();
    RawAnswer answer = exchange(port(), c.request);
    EXPECT_EQ(answer.status, c.status);
    EXPECT_EQ(reports(), before + (c.kept ? 1 : 0));
    if (c.status == 200) {
      EXPECT_EQ(answer.body, "result=ok");
      EXPECT_EQ(answer.headers["content-type"], "application/x-www-form-urlencoded");
    }
  }
  // One line for each request, a refusal with its reason.
  EXPECT_THAT(log.matching("POST /sendkarnameh.php 400"), SizeIs(22));
  // Only values_91 can give this line, since the cases with a bad value still hold 92.
  EXPECT_THAT(log.matching("kar1 holds 91 values, not 92"), SizeIs(1));
  EXPECT_THAT(log.matching("id1 is over 64 bytes"), SizeIs(1));
  EXPECT_THAT(log.matching("the body is over 16384 bytes"), SizeIs(1));
  // The two are the JSON body and the post without a type.
  EXPECT_THAT(log.matching("the body is not form-encoded"), SizeIs(2));
}

TEST_P(PostTableTest, AKeptPostHoldsWhatWasSentAndWhenAndFromWhere) {
  startServer();
  // Each value is one character, so value i is at index 2 * i. The first becomes 4 and the last,
  // at index 182, becomes 1, so a text that was reversed or cut would differ from what was sent.
  std::string sent = values(92, "0");
  sent[0] = '4';
  sent[2 * 91] = '1';
  ASSERT_EQ(exchange(port(), post(reportPost("1234567", sent))).status, 200);
  ASSERT_EQ(exchange(port(), post(reportPost("null", values(92)))).status, 200);
  auto rows = query("SELECT pupil_id, grade, kar, remote, received_ms FROM reports ORDER BY id");
  ASSERT_EQ(rows.rows.size(), 2u);
  EXPECT_EQ(rows.at(0, 0), "1234567");
  EXPECT_EQ(rows.at(0, 1), "grd06");
  EXPECT_EQ(rows.at(0, 2), sent);
  EXPECT_EQ(rows.at(0, 3), "127.0.0.1");
  // The bound is in milliseconds; a time stored in seconds would be about a thousand times smaller
  // and fail.
  EXPECT_GT(rows.number(0, 4), 1'700'000'000'000);
  // The text null is no pupil id.
  EXPECT_EQ(rows.at(1, 0), std::nullopt);
}

TEST_P(PostTableTest, EveryValueHasTheReportCardsLabel) {
  const auto& table = grade6::server::LessonTable::instance();
  ASSERT_EQ(table.count(), 92u);
  EXPECT_EQ(table.columns()[0].name, "k_ej_f1");
  EXPECT_EQ(table.columns()[91].name, "k_r_f7");
  auto olum = table.subject("olum");
  ASSERT_NE(olum, nullptr);
  // A column's index is the place of its value in kar1, so a subject's lessons start at `first`
  // and lesson 3 is at first + 2.
  EXPECT_EQ(table.columns()[olum->first + 2].name, "k_o_f3");
  EXPECT_EQ(table.columns()[olum->first + 2].label, "علوم، درس ۳");
  EXPECT_EQ(table.subjects().size(), 6u);
}

TEST_P(PostTableTest, MoreThanItsPostsAMinuteFromOneAddressGet429) {
  // The options are read when the server starts, so they have to be set before startServer.
  options.postsPerMinute = 120;
  startServer();
  const std::string request = post(reportPost("1234567", values(92)));
  // The bucket fills again at 2 posts a second, so a slow run gets a few more in.
  const auto start = std::chrono::steady_clock::now();
  int ok = 0;
  RawAnswer refused;
  // Stops at the first answer that isn't 200, and 400 tries bound the loop if the limit never
  // bites.
  for (int i = 0; i < 400 && refused.status == 0; ++i) {
    RawAnswer answer = exchange(port(), request);
    if (answer.status == 200) ++ok;
    else refused = answer;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(refused.status, 429);
  EXPECT_EQ(refused.headers["retry-after"], "60");
  EXPECT_GE(ok, 120);
  // A full bucket gives 120, the refill 2 for each second, and one is to spare: a run of 3.4
  // seconds may get 127 through.
  EXPECT_LE(ok, 121 + static_cast<int>(seconds * 2));
  // The refused post left no row, so the stored reports are exactly those answered 200.
  EXPECT_EQ(reports(), ok);
}

TEST(RateLimitTest, ABucketOfItsPostsAMinuteFilledAgainEvenly) {
  // The limit is given the time with each call, so the test covers hours without waiting.
  grade6::server::RateLimit limit(120);
  const auto t0 = grade6::server::RateLimit::Clock::now();
  for (int i = 0; i < 120; ++i) ASSERT_TRUE(limit.allow("10.1.1.1", t0)) << i;
  EXPECT_FALSE(limit.allow("10.1.1.1", t0));
  EXPECT_TRUE(limit.allow("10.1.1.2", t0)) << "each address has its own";
  // Half a minute gives back half the posts, and a long pause no more than a minute's.
  int again = 0;
  while (limit.allow("10.1.1.1", t0 + std::chrono::seconds(30))) ++again;
  // At 120 a minute the bucket gains 2 a second, so 30 seconds bring 60. The loop ends because the
  // time it passes stands still while the bucket empties.
  EXPECT_EQ(again, 60);
  again = 0;
  while (limit.allow("10.1.1.1", t0 + std::chrono::hours(5))) ++again;
  // Five hours would bring 36000 at that rate, but the bucket never holds more than 120.
  EXPECT_EQ(again, 120);
}

TEST(RateLimitTest, ItsTableOfAddressesStaysBounded) {
  // One post a minute for each address and room for 100 addresses, so the thousand that follow
  // force old ones out.
  grade6::server::RateLimit limit(1, 100);
  const auto t0 = grade6::server::RateLimit::Clock::now();
  // The posts are a millisecond apart, which gives the addresses an order of age. The last comes
  // at 999 ms and is asked about again at 1000 ms, far too soon for its one post to be refilled;
  // had it been forgotten, it would start with a full bucket and be let through.
  for (int i = 0; i < 1000; ++i) limit.allow("10.0." + std::to_string(i), t0 + std::chrono::milliseconds(i));
  // The newest addresses are still known: their second post in the minute is refused.
  EXPECT_FALSE(limit.allow("10.0.999", t0 + std::chrono::seconds(1)));
}

TEST_P(PostTableTest, AClientThatSendsTooSlowlyIsCutOff) {
  options.requestTime = std::chrono::milliseconds(600);
  startServer();
  // Half a request, then nothing: the server closes it at its deadline, without an answer.
  const std::string request = post(reportPost("1234567", values(92)));
  // The raw socket is used because exchange would send the whole request.
  int fd = connectTo(port());
  ASSERT_GE(fd, 0);
  ASSERT_GT(::send(fd, request.data(), request.size() / 2, MSG_NOSIGNAL), 0);
  const auto start = std::chrono::steady_clock::now();
  char byte;
  pollfd wait{fd, POLLIN, 0};
  // A closed connection counts as readable, so poll returns 1 for the cut-off as well as for an
  // answer, and the recv below tells them apart: 0 bytes is the end of the stream.
  ASSERT_EQ(::poll(&wait, 1, 10000), 1);
  EXPECT_EQ(::recv(fd, &byte, 1, 0), 0) << "closed, not answered";
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(6));
  ::close(fd);
  // The line is waited for, as the client can see the close before the log has it.
  EXPECT_TRUE(log.waitFor("POST /sendkarnameh.php cut off: the request did not arrive within 600 ms"));
  EXPECT_EQ(reports(), 0);
  // Others are served meanwhile and after.
  EXPECT_EQ(exchange(port(), request).status, 200);
}

TEST_P(PostTableTest, AHeaderOver8KiBIsRefusedAndConnectionsPastTheirNumberAreClosed) {
  options.maxConnections = 4;
  startServer();
  // The report itself is good, and only the padding takes the header past 8192 bytes, so the 400
  // is about the header's length.
  RawAnswer big = exchange(port(), requestText("POST", "/sendkarnameh.php", "application/x-www-form-urlencoded",
                                              reportPost("1234567", values(92)),
                                              "X-Padding: " + std::string(9000, 'x') + "\r\n"));
  EXPECT_EQ(big.status, 400);
  EXPECT_TRUE(log.waitFor("the header is over 8192 bytes"));
  // The server's own count, so that a loaded machine's slowness cannot pass for the cap.
  auto openComes = [&](std::size_t count) {
    // Waits up to ten seconds for exactly `count` open connections, since the server notices a
    // connect or a close some time after the client has made it.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (server->openConnections() != count && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return server->openConnections() == count;
  };
  // The connection of the refused request must be gone first, or it would hold one of the four
  // places.
  ASSERT_TRUE(openComes(0));
  // Four idle connections hold every place; a fifth is closed unanswered.
  std::vector<int> idle;
  for (int i = 0; i < 4; ++i) idle.push_back(connectTo(port()));
  // This also proves that all four connects worked, as the loop above doesn't look at their
  // results.
  ASSERT_TRUE(openComes(4));
  // Status 0 means closed without an answer; a busy server that answered late would show a status
  // instead.
  EXPECT_EQ(exchange(port(), post(reportPost("1234567", values(92))), std::chrono::seconds(5)).status, 0);
  ::close(idle.back());
  // Dropped from the list so that the closing loop at the end doesn't close its number again,
  // which by then may belong to another socket.
  idle.pop_back();
  // The fifth request can get in only after the server has seen the close and freed the place.
  ASSERT_TRUE(openComes(3));
  EXPECT_EQ(exchange(port(), post(reportPost("1234567", values(92)))).status, 200);
  for (int fd : idle) ::close(fd);
  // The one report is from the last exchange; neither the refused header nor the connection past
  // the cap left a row.
  EXPECT_EQ(reports(), 1);
}

// Every TEST_P above runs once for each database, with the kind's name in the test's name; the two
// RateLimitTest cases use no database and run once.
INSTANTIATE_TEST_SUITE_P(Databases, PostTableTest,
                         testing::Values(DatabaseKind::Sqlite, DatabaseKind::Postgresql),
                         [](const auto& info) { return kindName(info.param); });

}  // namespace
}  // namespace g6test
