// Hostile input at every door of the teachers' pages: script through the ids and the roster's
// names, SQL in every field, forms without their token, one teacher's session at another's
// class, and guessing a password.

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

// The id and the roster's names are fed the raw form, and a page passes only if it shows the
// second string, the same text with its angle brackets as entities.
const std::string kScript = "<script>alert(1)</script>";
const std::string kEscaped = "&lt;script&gt;alert(1)&lt;/script&gt;";
// Every string here is used in one pass as report id, class name, pupil name, sign-in name and
// password, and the row counts at the end of the SQL test are worked out from the list's size. A
// string added here must therefore be one the server accepts as an id, which means at most 64
// bytes and no control characters. The last one mixes the placeholder styles of several SQL
// dialects.
const std::vector<std::string> kInjections = {
    "x'); DROP TABLE reports; --", "1' OR '1'='1", "\"; DELETE FROM pupils; --",
    "Robert'); DROP TABLE teachers;--", "$1 $2 ?1 :name @p"};

class HostileInputTest : public ServerTest {
 protected:
  void SetUp() override {
    ServerTest::SetUp();
    // A skip or a fatal failure in the base SetUp returns only from that function, so without this
    // check the server would be started for a test that is already over.
    if (IsSkipped() || HasFatalFailure()) return;
    startServer();
    // The accounts go straight into the running server's database, so this has to come after
    // startServer. Each password is the name plus "-password", which the tests below write out in
    // full.
    for (const char* name : {"maryam", "reza"})
      ASSERT_TRUE(grade6::server::addTeacher(server->database(), name, std::string(name) + "-password"));
  }
  // The table name is joined into the SQL as it stands, so pass only names written in the test
  // itself.
  std::int64_t rows(const std::string& table) {
    return query("SELECT COUNT(*) FROM " + table).number(0, 0, -1);
  }
  // Maryam's class with one pupil named `pupilName`: its path, and the pupil's id.
  std::pair<std::string, std::string> maryamsClass(Browser& browser, const std::string& className,
                                                   const std::string& pupilName) {
    // Only EXPECT can be used here, because ASSERT needs a function that returns nothing; a failed
    // sign-in is reported and the helper goes on.
    EXPECT_EQ(browser.signIn("maryam", "maryam-password"), 303);
    browser.get("/classes");
    // The new class's address is known only from the redirect's Location header, and all later
    // paths of the class are built on it.
    const std::string path = browser.post("/classes", {{"name", className}}).headers["location"];
    browser.get(path);
    EXPECT_EQ(browser.post(path + "/pupils", {{"name", pupilName}}).status, 303);
    // The query has no WHERE and takes the first row, so the id is the new pupil's only while the
    // table held no pupil before. Call this once in a test, before anything else adds pupils. With
    // no row at all the id comes back empty.
    return {path, query("SELECT id FROM pupils").at(0, 0).value_or("")};
  }
  // Gives 92 fours joined by commas, the number of values a report must have to be kept.
  static std::string anyValues() {
    std::string text;
    for (std::size_t i = 0; i < 92; ++i) text += i ? ",4" : "4";
    return text;
  }
};

// The script enters by three ways: as the name of a class and a pupil, as the id of a report that
// belongs to no pupil, and as a name in an uploaded roster.
TEST_P(HostileInputTest, ScriptThroughTheIdAndTheRosterShowsAsText) {
  Browser browser(port());
  auto [path, id] = maryamsClass(browser, kScript, kScript);
  ASSERT_EQ(exchange(port(), requestText("POST", "/sendkarnameh.php", "application/x-www-form-urlencoded",
                                         reportPost(kScript, anyValues())))
                .status,
            200);
  // This second report carries the pupil's real id, so the class and pupil pages are checked with
  // a report behind them, while the first one turns up under the unrostered reports.
  ASSERT_EQ(exchange(port(), requestText("POST", "/sendkarnameh.php", "application/x-www-form-urlencoded",
                                         reportPost(id, anyValues())))
                .status,
            200);
  // The id column is left empty, and the class name is markup too, so a class made by an upload is
  // checked as well as one made by the form.
  browser.upload("/roster", "roster", "id,name,class\n,\"" + kScript + "\",\"<b onmouseover=x>\"\n");
  for (const std::string& page : {path, path + "/print", path + "/cards", path + "/pupil/" + id,
                                  std::string("/unrostered"), std::string("/classes")}) {
    SCOPED_TRACE(page);
    RawAnswer answer = browser.get(page);
    ASSERT_EQ(answer.status, 200);
    // The match is on the opening of the tag alone, so these pages may not hold a script element
    // of their own either.
    EXPECT_THAT(answer.body, Not(HasSubstr("<script")));
    EXPECT_THAT(answer.body, Not(HasSubstr("<b onmouseover")));
    // Without this line a page that left the name out, or showed nothing, would pass the two
    // checks above.
    EXPECT_THAT(answer.body, HasSubstr(kEscaped));
  }
  // A spreadsheet takes no name for a formula.
  ASSERT_EQ(browser.upload("/roster", "roster", "name,class\n=HYPERLINK(\"http://x\"),c\n").status, 200);
  // The upload made class c itself, so its number has to be looked up.
  auto cPath = "/class/" + std::to_string(query("SELECT id FROM classes WHERE name = 'c'").number(0, 0));
  // Two rules meet in this cell: an apostrophe goes before the leading equals sign, so that a
  // spreadsheet reads text, and CSV quoting then wraps the field and doubles the quotes inside it.
  EXPECT_THAT(browser.get(cPath + "/export.csv").body, HasSubstr(",\"'=HYPERLINK(\"\"http://x\"\")\","));
}

TEST_P(HostileInputTest, SqlInEveryFieldIsKeptAsTextAndRunsNowhere) {
  Browser browser(port());
  auto [path, id] = maryamsClass(browser, "ششم", "سارا");
  for (const std::string& text : kInjections) {
    SCOPED_TRACE(text);
    EXPECT_EQ(exchange(port(), requestText("POST", "/sendkarnameh.php", "application/x-www-form-urlencoded",
                                           reportPost(text, anyValues())))
                  .status,
              200);
    browser.get("/classes");
    EXPECT_EQ(browser.post("/classes", {{"name", text}}).status, 303);
    browser.get(path);
    EXPECT_EQ(browser.post(path + "/pupils", {{"name", text}}).status, 303);
    // A browser of its own keeps the failed sign-in away from Maryam's session, which the next two
    // requests still need.
    Browser guesser(port());
    // The text is both name and password; pasted into a query, a string such as 1' OR '1'='1 could
    // match a row, so a plain 401 shows that it was only compared.
    EXPECT_EQ(guesser.signIn(text, text), 401);
    EXPECT_EQ(browser.get(path + "/pupil/" + urlEncodePath(text)).status, 404);
    EXPECT_EQ(browser.get("/class/" + urlEncodePath(text)).status, 404);
  }
  // With five strings this expects 5 reports, the 2 teachers from SetUp, and 6 pupils and 6
  // classes, the extra one of each coming from maryamsClass. A dropped table or a deleted row
  // would show here.
  EXPECT_EQ(rows("reports"), static_cast<std::int64_t>(kInjections.size()));
  EXPECT_EQ(rows("teachers"), 2);
  EXPECT_EQ(rows("pupils"), 1 + static_cast<std::int64_t>(kInjections.size()));
  EXPECT_EQ(rows("classes"), 1 + static_cast<std::int64_t>(kInjections.size()));
  // Row 0 is the class from maryamsClass, so row 1 is the first string, stored character for
  // character.
  EXPECT_EQ(query("SELECT name FROM classes ORDER BY id").at(1, 0), kInjections[0]);
  // Every one is on the page as the text it is.
  EXPECT_THAT(browser.get("/unrostered").body, HasSubstr("1&#39; OR &#39;1&#39;=&#39;1"));
}

TEST_P(HostileInputTest, AFormWithoutItsTokenChangesNothing) {
  Browser browser(port());
  auto [path, id] = maryamsClass(browser, "ششم", "سارا");
  const std::string real = browser.token();
  // The last of the three is the session's own token one character short, so a comparison that
  // stopped at the shorter length would let it through. It needs a real token longer than 63
  // characters, or the cut would be the token itself.
  for (const std::string& token : {std::string(), std::string(64, '0'), real.substr(0, 63)}) {
    SCOPED_TRACE("token \"" + token + "\"");
    browser.setToken(token);
    EXPECT_EQ(browser.post("/classes", {{"name", "new"}}, !token.empty()).status, 403);
    EXPECT_EQ(browser.post(path + "/pupils", {{"name", "new"}}, !token.empty()).status, 403);
    EXPECT_EQ(browser.upload("/roster", "roster", "name,class\nnew,new\n", !token.empty()).status, 403);
    // Signing out needs the token too; if it went through here, the later check for a live session
    // would fail.
    EXPECT_EQ(browser.post("/signout", {}, !token.empty()).status, 403);
  }
  // The single class and pupil are those that maryamsClass made, so none of the refused forms or
  // uploads left a row.
  EXPECT_EQ(rows("classes"), 1);
  EXPECT_EQ(rows("pupils"), 1);
  browser.setToken(real);
  // A session that had ended would get a 303 here, as the lock test shows for a browser that isn't
  // signed in.
  EXPECT_EQ(browser.get("/classes").status, 200) << "still signed in";
  // Another session's token is no token of this one.
  Browser reza(port());
  ASSERT_EQ(reza.signIn("reza", "reza-password"), 303);
  reza.get("/classes");
  // Reza's token is a real one, but the cookies are still Maryam's, so this passes only if a token
  // is tied to its session.
  browser.setToken(reza.token());
  EXPECT_EQ(browser.post("/classes", {{"name", "new"}}).status, 403);
  // The sign-in form's own token: without the cookie it came with, no sign-in.
  Browser stranger(port());
  stranger.get("/signin");
  // The token from the page stays in the browser while the cookie goes, and the password sent is
  // the right one, so the 403 can come only from the missing cookie.
  stranger.cookies().clear();
  EXPECT_EQ(stranger.post("/signin", {{"name", "maryam"}, {"password", "maryam-password"}}).status, 403);
  EXPECT_EQ(rows("classes"), 1);
}

TEST_P(HostileInputTest, OneTeachersSessionOpensNothingOfAnothersClass) {
  Browser maryam(port());
  auto [path, id] = maryamsClass(maryam, "ششم", "سارا");
  Browser reza(port());
  ASSERT_EQ(reza.signIn("reza", "reza-password"), 303);
  for (const std::string& page : {path, path + "/print", path + "/export.csv", path + "/cards",
                                  path + "/pupil/" + id}) {
    SCOPED_TRACE(page);
    RawAnswer answer = reza.get(page);
    // The answer is 404, the same as for a class that doesn't exist, so Reza can't tell from it
    // whether the class is there.
    EXPECT_EQ(answer.status, 404);
    EXPECT_THAT(answer.body, Not(HasSubstr("سارا")));
  }
  // Reza loads a page of his own first so that his form carries a token of his session; the 404
  // that follows is then about the class and not a 403 about the form.
  reza.get("/classes");
  EXPECT_EQ(reza.post(path + "/pupils", {{"name", "intruder"}}).status, 404);
  EXPECT_THAT(reza.get("/classes").body, Not(HasSubstr("ششم")));
  EXPECT_EQ(rows("pupils"), 1);
  // Maryam still gets the page, so the 404s above come from who asks and not from a wrong path.
  EXPECT_EQ(maryam.get(path).status, 200);
}

TEST_P(HostileInputTest, TenWrongPasswordsLockTheAccountEvenForTheRightOne) {
  Browser guesser(port());
  // The loop stops one short of the limit: with a limit of 10 it makes guesses 1 to 9, each
  // answered 401, and the next guess gets the 403.
  for (int i = 1; i < grade6::server::kFailuresToLock; ++i) EXPECT_EQ(guesser.signIn("maryam", "guess" + std::to_string(i)), 401) << i;
  EXPECT_EQ(guesser.signIn("maryam", "guess10"), 403) << "the tenth locks it";
  Browser teacher(port());
  // This is another browser with no failures of its own, so the lock lies on the account and not
  // on the client that guessed.
  EXPECT_EQ(teacher.signIn("maryam", "maryam-password"), 403);
  EXPECT_EQ(teacher.get("/classes").status, 303);
  // Reza's account is not Maryam's.
  EXPECT_EQ(teacher.signIn("reza", "reza-password"), 303);
}

TEST_P(HostileInputTest, TheLockEndsAfterFifteenMinutesAndOldFailuresDoNotCount) {
  using namespace grade6::server;
  Database& db = server->database();
  // signIn takes the time as an argument, so the test moves through the window and the lock by
  // adding to t0 and never waits.
  const std::int64_t t0 = nowMs();
  // Nine failures, then a tenth more than fifteen minutes after the first: no lock.
  for (int i = 0; i < 9; ++i) ASSERT_EQ(signIn(db, "maryam", "wrong", t0)->outcome, SignIn::Refused);
  EXPECT_EQ(signIn(db, "maryam", "wrong", t0 + kFailureWindowMs + 1)->outcome, SignIn::Refused);
  // The right password is accepted, which shows that the nine failures at t0 had dropped out of
  // the count by the time of the tenth.
  EXPECT_EQ(signIn(db, "maryam", "maryam-password", t0 + kFailureWindowMs + 2)->outcome, SignIn::Accepted);
  // All ten carry the same time, so the lock begins at that moment whichever of them sets it off.
  for (int i = 0; i < 10; ++i) signIn(db, "maryam", "wrong", t0 + kFailureWindowMs + 3);
  const std::int64_t locked = t0 + kFailureWindowMs + 3;
  // One millisecond before the end the account is still locked, and this try doesn't lengthen the
  // lock, or the next one just after the end would be refused too.
  EXPECT_EQ(signIn(db, "maryam", "maryam-password", locked + kLockMs - 1)->outcome, SignIn::Locked);
  EXPECT_EQ(signIn(db, "maryam", "maryam-password", locked + kLockMs + 1)->outcome, SignIn::Accepted);
}

INSTANTIATE_TEST_SUITE_P(Databases, HostileInputTest,
                         testing::Values(DatabaseKind::Sqlite, DatabaseKind::Postgresql),
                         [](const auto& info) { return kindName(info.param); });

}  // namespace
}  // namespace g6test
