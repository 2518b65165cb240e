// The teachers' pages through a real listener: signing in, the class's tables, its CSV and
// print view, a pupil's page, and the roster's upload.

#include <gmock/gmock.h>

#include "server/lesson_table.hpp"
#include "server/pupil_id.hpp"
#include "server/teachers.hpp"
#include "tests/server/browser.hpp"
#include "tests/server/server_fixture.hpp"

namespace g6test {
namespace {

using testing::HasSubstr;
using testing::Not;

// Each test gets a server of its own on a fresh database, with two teachers who can sign in at
// once. The helpers make a class and post reports through the listener, as a browser and a pupil's
// device would, and look into the database only to learn the ids.
class TeacherPagesTest : public ServerTest {
 protected:
  void SetUp() override {
    ServerTest::SetUp();
    // The skip and failure macros return only from ServerTest::SetUp, so control comes back here
    // even when there is no database. Without this return the server would be started on options
    // that were never filled in.
    if (IsSkipped() || HasFatalFailure()) return;
    startServer();
    for (const char* name : {"maryam", "reza"}) {
      // The passwords follow from the names, "maryam-password" and "reza-password". Each holds the
      // word "password", which the sign-in test relies on when it searches the log.
      auto added = grade6::server::addTeacher(server->database(), name, std::string(name) + "-password");
      ASSERT_TRUE(added) << added.error();
    }
  }

  // A class of `teacher` with the pupils of `names`; their ids in order.
  std::vector<std::string> classWith(Browser& browser, const std::string& className,
                                     const std::vector<std::string>& names) {
    browser.get("/classes");
    RawAnswer made = browser.post("/classes", {{"name", className}});
    // The checks here are EXPECT because gtest's ASSERT macros return no value, and so do not
    // compile in a function that gives back a vector. After a failure the helper runs on.
    EXPECT_EQ(made.status, 303);
    classPath = made.headers["location"];
    std::vector<std::string> ids;
    for (const std::string& name : names) {
      browser.get(classPath);
      RawAnswer added = browser.post(classPath + "/pupils", {{"name", name}});
      EXPECT_EQ(added.status, 303) << added.body;
      EXPECT_EQ(added.headers["location"], classPath);
      // The id is looked up by name alone, in whatever class. A test must therefore give each
      // pupil a different name, and one without a single quote, since it is pasted into the SQL.
      auto rows = query("SELECT id FROM pupils WHERE name = '" + name + "'");
      ids.push_back(rows.at(0, 0).value_or(""));
    }
    return ids;
  }

  void postReport(const std::string& id, const std::string& values) {
    // The post goes straight to the port, with no Browser and so no session. A failed ASSERT
    // leaves only this helper; the calling test continues.
    ASSERT_EQ(exchange(port(), requestText("POST", "/sendkarnameh.php", "application/x-www-form-urlencoded",
                                           reportPost(id, values)))
                  .status,
              200);
  }

  // Every value 0 but the ones named.
  static std::string valuesWith(std::map<std::string, int> set) {
    std::string text;
    // The values follow the order of the table's columns, so a mark lands on its lesson by
    // position. A name the table does not have is silently left out, and the mark is then sent
    // nowhere.
    for (const auto& column : grade6::server::LessonTable::instance().columns()) {
      int value = set.count(column.name) ? set[column.name] : 0;
      // The comma goes before every value but the first: "0", then ",4", gives "0,4".
      text += (text.empty() ? "" : ",") + std::to_string(value);
    }
    return text;
  }

  // Empty until classWith has run, then the address of the class made last. The class's other
  // pages and its forms are reached by adding to it, so a test calls classWith first.
  std::string classPath;
};

TEST_P(TeacherPagesTest, SigningInGivesAStrictHttpOnlyCookieAndOnlyTheRightPasswordDoes) {
  Browser browser(port());
  EXPECT_EQ(browser.get("/classes").status, 303) << "no session: to the sign-in page";
  EXPECT_EQ(browser.signIn("maryam", "not-her-password"), 401);
  // A real teacher's password under an unknown name gets the same 401 as a wrong password.
  EXPECT_EQ(browser.signIn("nobody", "maryam-password"), 401);
  EXPECT_EQ(browser.signIn("maryam", "maryam-password"), 303);
  ASSERT_FALSE(browser.setCookies().empty());
  const std::string session = browser.setCookies()[0];
  // The pattern has to match the whole value, so a "; Secure" at its end would fail here: over
  // plain HTTP the cookie must not have it. 43200 seconds are 12 hours.
  EXPECT_THAT(session, testing::MatchesRegex("g6_session=[0-9a-f]{64}; Path=/; HttpOnly; SameSite=Strict; Max-Age=43200"));
  EXPECT_EQ(browser.get("/classes").status, 200);
  // The database keeps no token that opens a session.
  const std::string token = browser.cookies()["g6_session"];
  // Were the token itself stored in token_hash, this query would find its row.
  EXPECT_TRUE(query("SELECT * FROM sessions WHERE token_hash = '" + token + "'").empty());
  // Signed out, the cookie opens nothing any more.
  std::string kept = token;
  EXPECT_EQ(browser.post("/signout", {}).status, 303);
  // The old cookie is put back whatever the sign-out did to the browser's own, so the 303 that
  // follows shows that the server has ended the session.
  browser.cookies()["g6_session"] = kept;
  EXPECT_EQ(browser.get("/classes").status, 303);
  // No password, no secret token reaches the log.
  for (const auto& line : log.lines()) {
    EXPECT_THAT(line, Not(HasSubstr("password")));
    EXPECT_THAT(line, Not(HasSubstr(token)));
  }
}

TEST_P(TeacherPagesTest, BehindTheProxyOverHttpsTheCookieIsSecure) {
  // The options are handed over when a server starts, so the fixture's server has to be replaced
  // for the proxy to count. The teachers remain, since the new server opens the same database. The
  // port may change, which is why the Browser is made afterwards.
  server.reset();
  options.proxy = "127.0.0.1";
  startServer();
  Browser browser(port());
  browser.setHeaders("X-Forwarded-Proto: https\r\nX-Real-IP: 10.9.8.7\r\n");
  ASSERT_EQ(browser.signIn("maryam", "maryam-password"), 303);
  EXPECT_THAT(browser.setCookies()[0], HasSubstr("; Secure"));
  EXPECT_FALSE(log.matching("10.9.8.7 POST /signin 303").empty()) << "the client's address, not the proxy's";
}

TEST_P(TeacherPagesTest, TheClassPageShowsEachPupilsMarksAveragesAndWhoNeverSent) {
  Browser browser(port());
  ASSERT_EQ(browser.signIn("maryam", "maryam-password"), 303);
  // The three pupils stand for three cases: two reports, one report, and none at all.
  auto ids = classWith(browser, "ششم الف", {"سارا", "علی", "نیما"});
  postReport(ids[0], valuesWith({{"k_o_f3", 1}}));
  // The average tells whether the older report is left out: (4 + 3) / 2 is 3.5, while the first
  // report's 1 would give (1 + 3) / 2 = 2.
  postReport(ids[0], valuesWith({{"k_o_f3", 4}, {"k_r_f1", 2}}));  // the latest counts
  postReport(ids[1], valuesWith({{"k_o_f3", 3}}));
  RawAnswer page = browser.get(classPath);
  ASSERT_EQ(page.status, 200);
  EXPECT_THAT(page.headers["content-security-policy"], HasSubstr("default-src 'none'"));
  EXPECT_THAT(page.body, HasSubstr("<html lang=\"fa\" dir=\"rtl\">"));
  EXPECT_THAT(page.body, HasSubstr("data-pupil=\"" + ids[0] + "\" data-lesson=\"k_o_f3\" data-value=\"4\" class=\"m4\">عالی</td>"));
  EXPECT_THAT(page.body, HasSubstr("data-pupil=\"" + ids[1] + "\" data-lesson=\"k_o_f3\" data-value=\"3\" class=\"m3\">خیلی خوب</td>"));
  EXPECT_THAT(page.body, HasSubstr("data-pupil=\"" + ids[0] + "\" data-lesson=\"k_r_f1\" data-value=\"2\" class=\"m2\">خوب</td>"));
  // The class's average of lesson 3 over the two who have a mark in it, and their count.
  EXPECT_THAT(page.body, HasSubstr("<td data-lesson=\"k_o_f3\">۳٫۵</td>"));
  // The search starts at this subject's section, so that a row of an earlier subject cannot
  // satisfy it. Both pupils sent 0 for lessons 1 and 2, and the expected counts 0, 0, 2 show that
  // a 0 is not counted as a mark.
  const std::string olum = page.body.substr(page.body.find("<section id=\"subject-olum\">"));
  EXPECT_THAT(olum, HasSubstr("<tr><th>دارای نمره</th><td>۰</td><td>۰</td><td>۲</td>"));
  EXPECT_THAT(page.body, HasSubstr("<li data-pupil=\"" + ids[2] + "\">نیما"));
  // Riazi's average for the first pupil: 2 over 7 lessons.
  EXPECT_THAT(page.body, HasSubstr("data-subject=\"Riazi\" data-average=\"0.285714\">— <small>۰٫۳</small>"));

  RawAnswer csv = browser.get(classPath + "/export.csv");
  ASSERT_EQ(csv.status, 200);
  EXPECT_EQ(csv.headers["content-type"], "text/csv; charset=utf-8");
  ASSERT_TRUE(csv.body.starts_with("\xEF\xBB\xBF" "شناسه,نام,آخرین کارنامه,"));
  EXPECT_THAT(csv.body, HasSubstr("علوم، درس ۳"));
  const auto& table = grade6::server::LessonTable::instance();
  // The subject's first column is its lesson 1, so lesson 3 is two further on.
  const std::size_t olum3 = table.subject("olum")->first + 2;
  // With the line break before it the id matches only at the start of a row; the 2 steps over that
  // break.
  std::string row = csv.body.substr(csv.body.find("\r\n" + ids[0]) + 2);
  row = row.substr(0, row.find("\r\n"));
  std::vector<std::string> cells;
  // Splitting at every comma is enough because no cell of this row holds one in quotes. For "a,b"
  // it takes "a", moves to 2, takes "b" and ends on npos; a comma at the very end would still give
  // a last, empty cell.
  for (std::size_t at = 0; at != std::string::npos;) {
    std::size_t comma = row.find(',', at);
    cells.push_back(row.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
    at = comma == std::string::npos ? comma : comma + 1;
  }
  // Id, name and latest report come first, then the 92 lessons, hence the offset of 3 below.
  ASSERT_EQ(cells.size(), 3 + 92u);
  EXPECT_EQ(cells[1], "سارا");
  EXPECT_EQ(cells[3 + olum3], "4");

  RawAnswer print = browser.get(classPath + "/print");
  EXPECT_THAT(print.body, HasSubstr("<body class=\"print\">"));
  EXPECT_THAT(print.body, Not(HasSubstr("<form")));
  EXPECT_THAT(print.body, HasSubstr("data-lesson=\"k_o_f3\" data-value=\"4\""));

  RawAnswer pupil = browser.get(classPath + "/pupil/" + ids[0]);
  ASSERT_EQ(pupil.status, 200);
  EXPECT_THAT(pupil.body, HasSubstr("<svg xmlns=\"http://www.w3.org/2000/svg\""));
  EXPECT_THAT(pupil.body, HasSubstr("data-subject=\"olum\""));
  std::size_t reportRows = 0;
  // The step past each match keeps the search from finding the same row again. Both reports are
  // listed here, though the class page uses only the latest.
  for (std::size_t at = 0; (at = pupil.body.find("<tr data-report=", at)) != std::string::npos; ++at) ++reportRows;
  EXPECT_EQ(reportRows, 2u);

  RawAnswer cards = browser.get(classPath + "/cards");
  EXPECT_THAT(cards.body, HasSubstr("<p class=\"name\">علی</p><p class=\"id\" dir=\"ltr\">" + ids[1]));
}

TEST_P(TeacherPagesTest, AnAddedPupilSendsTheBrowserBackToTheClassPageSoAReloadAddsNoOneTwice) {
  Browser browser(port());
  ASSERT_EQ(browser.signIn("maryam", "maryam-password"), 303);
  auto ids = classWith(browser, "ششم الف", {});
  browser.get(classPath);
  RawAnswer added = browser.post(classPath + "/pupils", {{"name", "سارا"}});
  ASSERT_EQ(added.status, 303) << added.body;
  EXPECT_EQ(added.headers["location"], classPath);
  EXPECT_EQ(added.headers["cache-control"], "no-store");
  // What the browser opens then, and opens again on a reload, is the class's page.
  for (int reload = 0; reload < 2; ++reload) {
    RawAnswer page = browser.get(added.headers["location"]);
    ASSERT_EQ(page.status, 200);
    EXPECT_THAT(page.body, HasSubstr("\">سارا"));
  }
  EXPECT_EQ(query("SELECT COUNT(*) FROM pupils").number(0, 0, -1), 1);
  // A name refused is said on the class's page, with its form, and adds no one.
  RawAnswer refused = browser.post(classPath + "/pupils", {{"name", ""}});
  EXPECT_EQ(refused.status, 400);
  EXPECT_THAT(refused.headers["location"], testing::IsEmpty());
  EXPECT_THAT(refused.body, HasSubstr("<p class=\"message\" role=\"status\">the name"));
  EXPECT_THAT(refused.body, HasSubstr("action=\"" + classPath + "/pupils\""));
  EXPECT_EQ(query("SELECT COUNT(*) FROM pupils").number(0, 0, -1), 1);
}

TEST_P(TeacherPagesTest, ALostTokenAndAnUnknownClassAnswerAPersianPageWithTheWayBack) {
  Browser browser(port());
  ASSERT_EQ(browser.signIn("maryam", "maryam-password"), 303);
  classWith(browser, "ششم الف", {});
  browser.get("/classes");
  // The session is still good; only the form's token is wrong, so the 403 is for the token alone.
  browser.setToken(std::string(64, '0'));
  RawAnswer lost = browser.post("/classes", {{"name", "تازه"}});
  Browser stranger(port());
  stranger.get("/signin");
  // With the sign-in page's cookies gone, even the right name and password are refused.
  stranger.cookies().clear();
  RawAnswer lostSignIn = stranger.post("/signin", {{"name", "maryam"}, {"password", "maryam-password"}});
  RawAnswer unknown = browser.get("/class/999999");
  RawAnswer notANumber = browser.get("/class/x");
  const std::pair<int, RawAnswer*> answers[] = {{403, &lost}, {403, &lostSignIn}, {404, &unknown}, {404, &notANumber}};
  for (const auto& [status, answer] : answers) {
    EXPECT_EQ(answer->status, status);
    EXPECT_EQ(answer->headers["content-type"], "text/html; charset=utf-8");
    EXPECT_THAT(answer->headers["content-security-policy"], HasSubstr("default-src 'none'"));
    EXPECT_THAT(answer->body, HasSubstr("<html lang=\"fa\" dir=\"rtl\">"));
    EXPECT_THAT(answer->body, HasSubstr("<link rel=\"stylesheet\" href=\"/style.css\">"));
    EXPECT_THAT(answer->body, HasSubstr("<p class=\"message\" role=\"status\">"));
    EXPECT_THAT(answer->body, HasSubstr("<a href=\"/classes\">بازگشت به کلاس‌ها</a>"));
    EXPECT_THAT(answer->body, Not(HasSubstr("token")));
    EXPECT_THAT(answer->body, Not(HasSubstr("csrf"))) << "a refusal hands out no token";
    EXPECT_THAT(answer->body, Not(HasSubstr("no such")));
  }
  EXPECT_THAT(lost.body, HasSubstr("صفحه را دوباره باز کنید"));
  EXPECT_THAT(unknown.body, HasSubstr("چنین کلاسی"));
  // Only the class that classWith made is there: the refused post added none.
  EXPECT_EQ(query("SELECT COUNT(*) FROM classes").number(0, 0, -1), 1);
  // The log says it as before.
  for (const auto& [request, note] : {std::pair<std::string, std::string>{"POST /classes 403 ", " post without its token"},
                                      {"POST /signin 403 ", " sign-in without its token"},
                                      {"GET /class/999999 404 ", " no such class"}}) {
    bool logged = false;
    // The request and the note must stand on one and the same line, with the note at its end.
    for (const std::string& line : log.matching(note))
      logged = logged || (line.find(request) != std::string::npos && line.ends_with(note));
    EXPECT_TRUE(logged) << request << note;
  }
}

TEST_P(TeacherPagesTest, ARosterUploadAddsEachGoodRowAndSaysWhyEachOtherIsNot) {
  Browser browser(port());
  ASSERT_EQ(browser.signIn("maryam", "maryam-password"), 303);
  browser.get("/classes");
  const std::string given = grade6::server::pupilIdFrom(42);
  std::string mistyped = given;
  // One digit is changed, to the next or from 9 to 0, so it is sure to differ and the check digit
  // no longer fits.
  mistyped[3] = mistyped[3] == '9' ? '0' : static_cast<char>(mistyped[3] + 1);
  // Only the first two rows are good: a quoted name with a comma and no id, and a name with a
  // valid id. The others repeat that id, mistype it, lack a class, or lack columns.
  const std::string roster = "\xEF\xBB\xBF" "نام,شناسه,کلاس\r\n"
                             "\"رضایی, علی\",,ششم الف\r\n"
                             "مینا," + given + ",ششم ب\r\n"
                             "دوباره," + given + ",ششم ب\r\n"
                             "غلط," + mistyped + ",ششم ب\r\n"
                             "بی‌کلاس,,\r\n"
                             "ستون کم\r\n";
  RawAnswer answer = browser.upload("/roster", "roster", roster);
  ASSERT_EQ(answer.status, 200) << answer.body;
  EXPECT_THAT(answer.body, HasSubstr("رضایی, علی"));
  EXPECT_THAT(answer.body, HasSubstr(given + ": the id is on a roster already"));
  EXPECT_THAT(answer.body, HasSubstr(mistyped + ": its check digit does not match"));
  EXPECT_THAT(answer.body, HasSubstr("کلاس ندارد"));
  EXPECT_THAT(answer.body, HasSubstr("نام ندارد یا ستون‌هایش کم و زیاد است"));
  // The order is fixed because ر comes before م, so row 0 is the pupil who was given no id.
  auto pupils = query("SELECT p.id, p.name, c.name FROM pupils p JOIN classes c ON c.id = p.class_id ORDER BY p.name");
  ASSERT_EQ(pupils.rows.size(), 2u);
  EXPECT_EQ(pupils.at(0, 1), "رضایی, علی");
  EXPECT_EQ(pupils.at(0, 2), "ششم الف");
  // This id was made by the server, so the test can only ask that it has no fault.
  EXPECT_EQ(grade6::server::pupilIdFault(pupils.at(0, 0).value_or("")), std::nullopt);
  EXPECT_EQ(pupils.at(1, 0), given);
  EXPECT_EQ(pupils.at(1, 2), "ششم ب");
}

TEST_P(TeacherPagesTest, PostsFromAnIdOnNoRosterAreKeptAndListedApart) {
  Browser browser(port());
  ASSERT_EQ(browser.signIn("maryam", "maryam-password"), 303);
  postReport("55555555", valuesWith({}));
  postReport("55555555", valuesWith({}));
  // A device without an id sends the text "null", which the page counts on a line of its own,
  // apart from the ids.
  postReport("null", valuesWith({}));
  RawAnswer page = browser.get("/unrostered");
  EXPECT_THAT(page.body, HasSubstr("<td dir=\"ltr\">55555555</td><td>۲</td>"));
  EXPECT_THAT(page.body, HasSubstr("(دستگاهی که ثبت‌نام نشده): ۱"));
}

// Every test runs once for each kind, and the kind's name ends the test's name. Where PostgreSQL
// is not installed, its half is skipped.
INSTANTIATE_TEST_SUITE_P(Databases, TeacherPagesTest,
                         testing::Values(DatabaseKind::Sqlite, DatabaseKind::Postgresql),
                         [](const auto& info) { return kindName(info.param); });

}  // namespace
}  // namespace g6test
