#include "content/lesson_download.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <set>

#include "../app/online_harness.hpp"
#include "app/message_box.hpp"
#include "platform/display/controls.hpp"
#include "tests/content/descriptor_archive.hpp"
#include "tests/store/full_filesystem.hpp"
#include "tests/support/row_names.hpp"

namespace grade6 {
namespace {

using g6test::Route;

class LessonDownloadTest : public testing::OnlineAppTest {
 protected:
  void SetUp() override {
    OnlineAppTest::SetUp();
    makePacksReady();
    app->startToMainMenu();
    app->shell->tarnsationfxto("PLANET5");
  }
  platform::ProgressBar* bar(const std::string& progressBar) {
    auto* holder = dynamic_cast<platform::Container*>(control(progressBar));
    return holder ? holder->findAs<platform::ProgressBar>("prog") : nullptr;
  }
  std::string message() {
    auto* box = control("msg_box");
    auto* text = app->stage.screen().findAs<platform::TextField>("msg_txt");
    return box && box->visible() ? text->text() : "<hidden>";
  }
};

TEST_F(LessonDownloadTest, DownloadsUnpacksAndDeletesTheArchiveAndTheLessonOpens) {
  platform::Bytes archive = folderLesson("f3", {"o_f3_a1", "o_f3_i1"});
  server->route("/quillora/grd06/olum/f3.zip",
                Route::slow(archive, archive.size() / 8 + 1, std::chrono::milliseconds(30)));
  tap("dl_613");
  EXPECT_TRUE(shown("dl_613"));  // until the probe answers
  ASSERT_TRUE(deliverUntil([&] { return shown("prog_613"); }));
  EXPECT_FALSE(shown("dl_613"));
  ASSERT_TRUE(deliverUntil([&] { return bar("prog_613")->fraction() > 0; }));
  EXPECT_LT(bar("prog_613")->fraction(), 1.0);
  // While it arrives: no archive file, and nothing of the lesson visible yet.
  EXPECT_FALSE(app->storage.exists("orvin/grd06/olum/f3.zip"));
  EXPECT_FALSE(app->storage.exists("orvin/grd06/olum/f3"));
  ASSERT_TRUE(deliverUntil([&] { return !shown("prog_613"); }));
  EXPECT_FALSE(shown("dl_613"));
  EXPECT_FALSE(bar("prog_613")->bound());
  EXPECT_TRUE(app->storage.exists("orvin/grd06/olum/f3/o_f3_i1.movie"));
  EXPECT_FALSE(app->storage.exists("orvin/grd06/olum/f3.zip"));
  EXPECT_TRUE(app->log.contains("The file is written."));
  tap("o_f3");
  EXPECT_EQ(app->label(), "p5_3");
  // The banner step's probe, the subject screen's held connection opening, the lesson's probe.
  EXPECT_EQ(server->requestCount("/"), 3);
}

// An entry whose compressed data spells a data descriptor where it does not end: the unpack
// that cut it there keeps nothing, and the same download takes the body again without looking
// ahead for ends; the lesson arrives, and no failure is shown or logged.
// Served whole, the mistake is found once the body is in; served slowly, while it comes.
class MistakenEndTest : public LessonDownloadTest, public ::testing::WithParamInterface<bool> {};

TEST_P(MistakenEndTest, ADescriptorSpeltInsideAnEntryCostsOneMoreFetchNotTheLesson) {
  const std::string before = "module text before ";
  const std::string tricky = before + g6test::falseDescriptor(before.size(), true) + " the rest";
  std::vector<std::pair<std::string, std::string>> entries{
      {"f3/", ""}, {"f3/o_f3_a1.movie", tricky}, {"f3/o_f3_i1.movie", "last"}};
  // Slowly, with more behind it that is still to come when the writer finds the mistake.
  if (GetParam()) entries.push_back({"f3/big.movie", std::string(60'000, 'b')});
  const platform::Bytes zip = g6test::storedBlockArchive(entries);
  server->route(
      "/quillora/grd06/olum/f3.zip",
      GetParam() ? Route::slow(zip, 2048, std::chrono::milliseconds(5)) : Route::bytes(zip));
  tap("dl_613");
  ASSERT_TRUE(deliverUntilQuiet());
  EXPECT_EQ(server->requestCount("/quillora/grd06/olum/f3.zip"), 2);
  ASSERT_TRUE(app->storage.exists("orvin/grd06/olum/f3"));
  EXPECT_EQ(*app->storage.readFile("orvin/grd06/olum/f3/o_f3_a1.movie"),
            platform::Bytes(tricky.begin(), tricky.end()));
  EXPECT_FALSE(shown("dl_613"));
  EXPECT_FALSE(shown("prog_613"));
  EXPECT_EQ(message(), "<hidden>");
  for (const auto& line : app->log.lines()) {
    EXPECT_EQ(line.rfind("unzip failed: ", 0), std::string::npos) << line;
    EXPECT_EQ(line.rfind("An error occured: ", 0), std::string::npos) << line;
  }
}

INSTANTIATE_TEST_SUITE_P(Download, MistakenEndTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Slowly" : "Whole"; });

TEST_F(LessonDownloadTest, ExtraModuleIsUnpackedIntoTheSherFolderAndItsFileIsItsMarker) {
  server->route("/quillora/grd06/olum/sher/sh_olum2.movie.zip",
                Route::bytes(moduleArchive("sh_olum2")));
  tap("dl_6116");
  ASSERT_TRUE(deliverUntilQuiet());
  EXPECT_TRUE(app->storage.exists("orvin/grd06/olum/sher/sh_olum2.movie"));
  EXPECT_FALSE(shown("dl_6116"));
  app->shell->tarnsationfxto("PLANET5");
  EXPECT_FALSE(shown("dl_6116"));
  EXPECT_TRUE(shown("dl_6115"));
}

class UnreachableServerTest : public LessonDownloadTest {
 protected:
  UnreachableServerTest() { offline = true; }
};

TEST_F(UnreachableServerTest, ShowsItsMessageForThreeSecondsAndKeepsTheControl) {
  tap("dl_613");
  ASSERT_TRUE(deliverUntilQuiet());
  EXPECT_EQ(message(), LessonDownloads::kUnreachable);
  EXPECT_TRUE(shown("dl_613"));
  EXPECT_FALSE(shown("prog_613"));
  app->advance(2990);
  EXPECT_EQ(message(), LessonDownloads::kUnreachable);
  app->advance(20);
  EXPECT_EQ(message(), "<hidden>");
}

class FailedTransferTest : public LessonDownloadTest,
                           public ::testing::WithParamInterface<const char*> {};

TEST_P(FailedTransferTest, BringsTheControlBackShowsTheMessageAndWritesNothing) {
  std::string kind = GetParam();
  platform::Bytes archive = folderLesson("f3", {"o_f3_a1"});
  server->route("/quillora/grd06/olum/f3.zip",
                kind == "500"   ? Route::withStatus(500, "server trouble")
                : kind == "404" ? Route::withStatus(404)
                                : Route::dropped(archive, archive.size() / 2));
  tap("dl_613");
  ASSERT_TRUE(deliverUntilQuiet());
  EXPECT_TRUE(shown("dl_613"));
  EXPECT_FALSE(shown("prog_613"));
  EXPECT_EQ(message(), LessonDownloads::kFailed);
  EXPECT_FALSE(app->storage.exists("orvin/grd06/olum/f3.zip"));
  EXPECT_FALSE(app->storage.exists("orvin/grd06/olum/f3"));
  EXPECT_TRUE(app->log.lines().back().rfind("An error occured: ", 0) == 0);
  tap("o_f3");
  EXPECT_EQ(app->label(), "PLANET5");
}

INSTANTIATE_TEST_SUITE_P(Kinds, FailedTransferTest, ::testing::Values("500", "404", "dropped"),
                         [](const auto& info) {
                           const std::string kind = info.param;
                           return kind == "dropped" ? kind : "status_" + kind;
                         });

class BadArchiveTest : public LessonDownloadTest,
                       public ::testing::WithParamInterface<const char*> {
 protected:
  // Every file and folder under the storage root.
  std::set<std::string> contentTree() {
    std::set<std::string> paths;
    auto root = app->storage.privatePath("orvin/grd06");
    for (const auto& e : std::filesystem::recursive_directory_iterator(root))
      paths.insert(std::filesystem::relative(e.path(), root).string());
    return paths;
  }
};

// None of these makes the lesson's marker "orvin/grd06/olum/f3": the download takes the error
// path on the same visit, and the subject folder holds nothing of the archive.
TEST_P(BadArchiveTest, TakesTheErrorPathAndLeavesNothingBehind) {
  std::string kind = GetParam();
  platform::Bytes body;
  if (kind == "escaping") {
    body = archiveOf({{"../x", "up"}, {"/etc/x", "abs"}});
  } else if (kind == "outside the lesson folder") {
    body = archiveOf({{"o_f3_a1.movie", movie("o_f3_a1")}, {"f4/o_f4_a1.movie", "other"}});
  } else if (kind == "corrupt") {
    body = folderLesson("f3", {"o_f3_a1"}, /*stored=*/true);
    body[body.size() / 3] ^= 0x55;
  } else {
    body = folderLesson("f3", {"o_f3_a1", "o_f3_i1"});
    body.resize(body.size() - 30);
  }
  server->route("/quillora/grd06/olum/f3.zip", Route::bytes(body));
  auto before = contentTree();
  before.insert("olum");  // the archive's folder, made when the archive is written
  const std::size_t linesBefore = app->log.lines().size();
  tap("dl_613");
  ASSERT_TRUE(deliverUntilQuiet());
  EXPECT_TRUE(shown("dl_613"));
  EXPECT_FALSE(shown("prog_613"));
  EXPECT_EQ(message(), LessonDownloads::kFailed);
  std::vector<std::string> failures;
  for (std::size_t i = linesBefore; i < app->log.lines().size(); ++i)
    if (app->log.lines()[i].rfind("unzip failed: ", 0) == 0 ||
        app->log.lines()[i].rfind("An error occured: ", 0) == 0)
      failures.push_back(app->log.lines()[i]);
  EXPECT_EQ(failures.size(), 1u);
  EXPECT_EQ(contentTree(), before);
  EXPECT_FALSE(std::filesystem::exists("/etc/x"));
  tap("o_f3");
  EXPECT_EQ(app->label(), "PLANET5");
}

INSTANTIATE_TEST_SUITE_P(Kinds, BadArchiveTest,
                         ::testing::Values("escaping", "outside the lesson folder", "corrupt",
                                           "truncated"),
                         [](const auto& info) {
                           std::string name = info.param;
                           std::replace(name.begin(), name.end(), ' ', '_');
                           return name;
                         });

TEST_F(LessonDownloadTest, TwoDownloadsOfOneLessonBothCompleteAndLeaveNoArchive) {
  server->route("/quillora/grd06/olum/f3.zip", Route::bytes(folderLesson("f3", {"o_f3_a1"})));
  tap("dl_613");
  app->shell->tarnsationfxto("PLANET5");  // the control is shown again on a new entry
  tap("dl_613");
  ASSERT_TRUE(deliverUntilQuiet());
  EXPECT_EQ(server->requestCount("/quillora/grd06/olum/f3.zip"), 2);
  EXPECT_EQ(app->log.count("The file is written."), 2);
  EXPECT_FALSE(app->storage.exists("orvin/grd06/olum/f3.zip"));
  EXPECT_TRUE(app->storage.exists("orvin/grd06/olum/f3/o_f3_a1.movie"));
}

TEST_F(LessonDownloadTest, DownloadsOfDifferentItemsEachMoveOnlyTheirOwnControls) {
  platform::Bytes f3 = folderLesson("f3", {"o_f3_a1"});
  server->route("/quillora/grd06/olum/f3.zip", Route::bytes(f3));
  server->route("/quillora/grd06/olum/f4.zip", Route::withStatus(500));
  tap("dl_613");
  tap("dl_614");
  ASSERT_TRUE(deliverUntilQuiet());
  EXPECT_FALSE(shown("dl_613"));
  EXPECT_TRUE(shown("dl_614"));
  EXPECT_TRUE(shown("dl_615"));
  EXPECT_TRUE(app->storage.exists("orvin/grd06/olum/f3"));
  EXPECT_FALSE(app->storage.exists("orvin/grd06/olum/f4"));
}

TEST_F(LessonDownloadTest, LeavingTheScreenStopsNothingAndTheLessonIsReadyAtTheNextEntry) {
  server->route("/quillora/grd06/olum/f3.zip",
                Route::slow(folderLesson("f3", {"o_f3_a1"}), 200, std::chrono::milliseconds(20)));
  tap("dl_613");
  ASSERT_TRUE(deliverUntil([&] { return shown("prog_613"); }));
  app->shell->back_Clicked();
  ASSERT_TRUE(deliverUntilQuiet());
  EXPECT_TRUE(app->storage.exists("orvin/grd06/olum/f3"));
  app->shell->tarnsationfxto("PLANET5");
  EXPECT_FALSE(shown("dl_613"));
}

TEST_F(LessonDownloadTest, CompletionAfterTheScreenWasEnteredAgainLeavesTheLessonReachable) {
  server->route("/quillora/grd06/olum/f3.zip",
                Route::slow(folderLesson("f3", {"o_f3_a1"}), 200, std::chrono::milliseconds(20)));
  tap("dl_613");
  ASSERT_TRUE(deliverUntil([&] { return shown("prog_613"); }));
  app->shell->back_Clicked();
  app->shell->tarnsationfxto("PLANET5");
  EXPECT_TRUE(shown("dl_613"));  // the entry works the state out from storage alone
  ASSERT_TRUE(deliverUntilQuiet());
  EXPECT_FALSE(shown("dl_613"));
  EXPECT_FALSE(shown("prog_613"));
  tap("o_f3");
  EXPECT_EQ(app->label(), "p5_3");
  EXPECT_EQ(server->requestCount("/quillora/grd06/olum/f3.zip"), 1);
}

// A download cut short keeps its whole entries, and the next tap asks for the rest only.
class ResumeTest : public LessonDownloadTest {
 protected:
  static constexpr const char* kPath = "/quillora/grd06/olum/f3.zip";
  using Entries = std::vector<std::pair<std::string, std::string>>;

  // A lesson of `count` stored modules of about 2 KB each, told apart by `version`, named
  // `prefix` and a number.
  static Entries lesson(int count, const std::string& version, const std::string& prefix = "t") {
    Entries entries{{"f3/", ""}, {"f3/o_f3_a1.movie", movie("o_f3_a1")}};
    for (int n = 0; n < count; ++n)
      entries.push_back({"f3/" + prefix + std::to_string(n) + ".movie",
                         movie(version + std::to_string(n)) + std::string(2000 + n, 'x')});
    return entries;
  }
  // What the lesson folder holds, by path and content.
  std::map<std::string, std::string> installed() {
    std::map<std::string, std::string> files;
    const auto root = app->storage.privatePath("orvin/grd06/olum");
    for (const auto& e : std::filesystem::recursive_directory_iterator(root / "f3"))
      if (e.is_regular_file()) {
        auto bytes = app->storage.readFile("orvin/grd06/olum/" +
                                           std::filesystem::relative(e.path(), root).string());
        files[std::filesystem::relative(e.path(), root).string()] =
            std::string(bytes->begin(), bytes->end());
      }
    return files;
  }
  static std::map<std::string, std::string> filesOf(const Entries& entries) {
    std::map<std::string, std::string> files;
    for (const auto& [name, content] : entries)
      if (name.back() != '/') files[name] = content;
    return files;
  }
  // Taps the download and waits for its end; whether the lesson came out ready.
  bool download() {
    tap("dl_613");
    EXPECT_TRUE(deliverUntilQuiet());
    return app->storage.exists("orvin/grd06/olum/f3");
  }
  // The cut download's outcome: the item Missing, its whole entries kept beside it and none
  // partly written.
  void expectCutAndKept(const Entries& entries) {
    EXPECT_TRUE(shown("dl_613"));
    EXPECT_EQ(message(), LessonDownloads::kFailed);
    EXPECT_FALSE(app->storage.exists("orvin/grd06/olum/f3"));
    EXPECT_TRUE(app->storage.exists("orvin/grd06/olum/.f3.zip.journal"));
    const std::string staging = "orvin/grd06/olum/.f3.zip.unpacking";
    ASSERT_TRUE(app->storage.isFolder(staging));
    const auto files = filesOf(entries);
    std::size_t kept = 0;
    const auto root = app->storage.privatePath(staging);
    for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
      if (!e.is_regular_file()) continue;
      const std::string name = std::filesystem::relative(e.path(), root).string();
      auto bytes = app->storage.readFile(staging + "/" + name);
      ASSERT_TRUE(files.contains(name)) << name;
      EXPECT_EQ(std::string(bytes->begin(), bytes->end()), files.at(name)) << name;
      ++kept;
    }
    EXPECT_GT(kept, 0u);
    EXPECT_LT(kept, files.size());
  }
  g6test::RecordedRequest lastRequest() {
    const auto requests = server->requests();
    for (auto it = requests.rbegin(); it != requests.rend(); ++it)
      if (it->path == kPath) return *it;
    return {};
  }
  // Every entry's line comes in the last unpack's lines, kept entries and new alike.
  void expectEveryEntryLogged(const Entries& entries) {
    const auto& lines = app->log.lines();
    auto written = std::find(lines.rbegin(), lines.rend(), "The file is written.");
    ASSERT_NE(written, lines.rend());
    std::vector<std::string> logged(written.base(), lines.end());
    ASSERT_EQ(logged.size(), entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i)
      EXPECT_EQ(logged[i].substr(9, entries[i].first.size()), entries[i].first) << logged[i];
  }
};

struct Cut {
  const char* name;
  double at;  // of the body, where the connection closes
};

void PrintTo(const Cut& cut, std::ostream* os) {
  *os << cut.name;
}

class CutResumeTest : public ResumeTest, public ::testing::WithParamInterface<Cut> {};

TEST_P(CutResumeTest, FetchesOnlyTheRestAndInstallsTheSameFiles) {
  const Entries entries = lesson(60, "v1");
  const platform::Bytes archive = archiveOf(entries, /*stored=*/true);
  const auto cut = static_cast<std::size_t>(archive.size() * GetParam().at);
  Route first = Route::ranged(archive, "\"v1\"");
  first.dropAfter = cut;
  server->route(kPath, first);
  EXPECT_FALSE(download());
  expectCutAndKept(entries);

  server->route(kPath, Route::ranged(archive, "\"v1\""));
  ASSERT_TRUE(download());
  const auto rest = lastRequest();
  EXPECT_EQ(rest.status, 206);
  EXPECT_EQ(rest.ifRange, "\"v1\"");
  // Asked from the end of the last whole entry: less than one entry of about 2 KB before the cut.
  const std::size_t from = archive.size() - rest.answerBytes;
  EXPECT_EQ(rest.range, "bytes=" + std::to_string(from) + "-");
  EXPECT_LE(from, cut);
  EXPECT_GT(from + 2200, cut);
  EXPECT_EQ(installed(), filesOf(entries));
  expectEveryEntryLogged(entries);
  EXPECT_FALSE(app->storage.exists("orvin/grd06/olum/.f3.zip.journal"));
  EXPECT_FALSE(app->storage.exists("orvin/grd06/olum/.f3.zip.unpacking"));
  EXPECT_FALSE(shown("dl_613"));
  tap("o_f3");
  EXPECT_EQ(app->label(), "p5_3");
}

INSTANTIATE_TEST_SUITE_P(Cuts, CutResumeTest,
                         ::testing::Values(Cut{"half", 0.5}, Cut{"ninety_percent", 0.9}),
                         g6test::byName);

struct SecondAnswer {
  const char* name;
  // The answer to the tap after the cut, from the first archive and a changed one.
  std::function<Route(const platform::Bytes& first, const platform::Bytes& changed)> route;
  bool changed;  // whether the changed archive's files are the ones installed
};

void PrintTo(const SecondAnswer& answer, std::ostream* os) {
  *os << answer.name;
}

class StartOverTest : public ResumeTest, public ::testing::WithParamInterface<SecondAnswer> {};

// An answer of 200 to the ask for the rest: the kept entries go and the whole body comes again.
TEST_P(StartOverTest, AWholeAnswerStartsOverCleanly) {
  // The changed lesson names its modules otherwise: none of the kept files stays unseen.
  const Entries entries = lesson(40, "v1"), changedEntries = lesson(30, "v2", "u");
  const platform::Bytes archive = archiveOf(entries, true),
                        changed = archiveOf(changedEntries, true);
  Route first = Route::ranged(archive, "\"v1\"");
  first.dropAfter = archive.size() * 3 / 4;
  server->route(kPath, first);
  EXPECT_FALSE(download());
  expectCutAndKept(entries);

  server->route(kPath, GetParam().route(archive, changed));
  ASSERT_TRUE(download());
  const auto again = lastRequest();
  EXPECT_EQ(again.range.rfind("bytes=", 0), 0u);
  EXPECT_EQ(again.status, 200);
  EXPECT_EQ(installed(), filesOf(GetParam().changed ? changedEntries : entries));
  expectEveryEntryLogged(GetParam().changed ? changedEntries : entries);
  EXPECT_FALSE(app->storage.exists("orvin/grd06/olum/.f3.zip.journal"));
}

INSTANTIATE_TEST_SUITE_P(
    Answers, StartOverTest,
    ::testing::Values(SecondAnswer{"changed_file",
                                   [](const platform::Bytes&, const platform::Bytes& changed) {
                                     return Route::ranged(changed, "\"v2\"");
                                   },
                                   true},
                      SecondAnswer{"server_ignores_range",
                                   [](const platform::Bytes& first, const platform::Bytes&) {
                                     Route route = Route::bytes(first);
                                     route.etag = "\"v1\"";
                                     return route;
                                   },
                                   false}),
    g6test::byName);

// A server, or a cache before it, that answers the range whatever If-Range names, once the
// lesson has changed: its rest is not put together with the entries kept. The same tap asks for
// the whole body at once, and installs the changed lesson.
TEST_F(ResumeTest, ARestOfAnotherVersionStartsTheDownloadOverWithTheWholeBody) {
  const Entries entries = lesson(40, "v1"), changedEntries = lesson(40, "v2", "u");
  const platform::Bytes archive = archiveOf(entries, true),
                        changed = archiveOf(changedEntries, true);
  Route first = Route::ranged(archive, "\"v1\"");
  first.dropAfter = archive.size() * 3 / 4;
  server->route(kPath, first);
  EXPECT_FALSE(download());
  expectCutAndKept(entries);
  app->advance(3000);  // the failure's message hidden

  Route careless = Route::ranged(changed, "\"v2\"");
  careless.ignoresIfRange = true;
  server->route(kPath, careless);
  const auto before = server->requests().size();
  ASSERT_TRUE(download());
  std::vector<g6test::RecordedRequest> asked;
  const auto requests = server->requests();
  for (std::size_t i = before; i < requests.size(); ++i)
    if (requests[i].path == kPath) asked.push_back(requests[i]);
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].ifRange, "\"v1\"");
  EXPECT_EQ(asked[0].status, 206);
  EXPECT_EQ(asked[1].range, "");
  EXPECT_EQ(asked[1].status, 200);
  EXPECT_EQ(installed(), filesOf(changedEntries));
  expectEveryEntryLogged(changedEntries);
  EXPECT_FALSE(app->storage.exists("orvin/grd06/olum/.f3.zip.journal"));
  EXPECT_FALSE(app->storage.exists("orvin/grd06/olum/.f3.zip.unpacking"));
  EXPECT_FALSE(shown("dl_613"));
  EXPECT_FALSE(shown("prog_613"));
  EXPECT_EQ(message(), "<hidden>");
}

// A range the server finds past the body's end: the next tap starts over instead of asking for
// it again for a week.
TEST_F(ResumeTest, ARangeNotSatisfiableForgetsWhatWasKept) {
  const Entries entries = lesson(40, "v1");
  const platform::Bytes archive = archiveOf(entries, true);
  Route first = Route::ranged(archive, "\"v1\"");
  first.dropAfter = archive.size() / 2;
  server->route(kPath, first);
  EXPECT_FALSE(download());
  expectCutAndKept(entries);
  server->route(kPath, Route::withStatus(416));
  EXPECT_FALSE(download());
  EXPECT_EQ(lastRequest().range.rfind("bytes=", 0), 0u);
  EXPECT_TRUE(app->log.lines().back().rfind("An error occured: ", 0) == 0);
  EXPECT_FALSE(app->storage.exists("orvin/grd06/olum/.f3.zip.journal"));
  EXPECT_FALSE(app->storage.exists("orvin/grd06/olum/.f3.zip.unpacking"));
  server->route(kPath, Route::ranged(archive, "\"v1\""));
  ASSERT_TRUE(download());
  EXPECT_EQ(lastRequest().range, "");
  EXPECT_EQ(installed(), filesOf(entries));
}

// A body of no announced length cannot be told whole or cut by its length: nothing is kept.
TEST_F(ResumeTest, AChunkedAnswerWithNoLengthStartsOver) {
  const Entries entries = lesson(40, "v1");
  const platform::Bytes archive = archiveOf(entries, true);
  Route first = Route::chunkedBytes(archive);
  first.etag = "\"v1\"";
  first.ranges = true;
  first.dropAfter = archive.size() / 2;
  server->route(kPath, first);
  EXPECT_FALSE(download());
  EXPECT_TRUE(shown("dl_613"));
  EXPECT_FALSE(app->storage.exists("orvin/grd06/olum/.f3.zip.journal"));
  EXPECT_FALSE(app->storage.exists("orvin/grd06/olum/.f3.zip.unpacking"));

  server->route(kPath, Route::ranged(archive, "\"v1\""));
  ASSERT_TRUE(download());
  EXPECT_EQ(lastRequest().range, "");
  EXPECT_EQ(installed(), filesOf(entries));
}

TEST_F(LessonDownloadTest, TwoFailuresASecondApartAreHiddenTwoSecondsAfterTheSecond) {
  app->shell->messageBox().showForAWhile("first");
  app->advance(1000);
  app->shell->messageBox().showForAWhile("second");
  EXPECT_EQ(message(), "second");
  app->advance(1990);
  EXPECT_EQ(message(), "second");
  app->advance(20);
  EXPECT_EQ(message(), "<hidden>");
  app->advance(1000);
  EXPECT_EQ(message(), "<hidden>");
}

}  // namespace
}  // namespace grade6

namespace grade6 {
namespace {

// The storage on a small file system of its own, filled up once the app is at the subject
// screen: a lesson that cannot be stored says that the device's storage is full, since tapping
// the download again cannot help until room is made, and leaves the item Missing as any failed
// download does.
class FullStorageDownloadTest : public testing::OnlineAppTest {
 protected:
  void SetUp() override {
    OnlineAppTest::SetUp();
    std::string whyNot;
    full_ = g6test::FullFilesystem::mount(app->dir.path() / "private", 1200, whyNot);
    if (!full_) GTEST_SKIP() << whyNot;
    makePacksReady();
    app->startToMainMenu();
    app->shell->tarnsationfxto("PLANET5");
  }
  std::string message() {
    auto* box = control("msg_box");
    auto* text = app->stage.screen().findAs<platform::TextField>("msg_txt");
    return box && box->visible() ? text->text() : "<hidden>";
  }
  // Downloads lesson 3 with its archive as `archive` and checks what the pupil is shown.
  void downloadFindsNoRoom(const platform::Bytes& archive) {
    server->route("/quillora/grd06/olum/f3.zip", Route::bytes(archive));
    tap("dl_613");
    ASSERT_TRUE(deliverUntilQuiet());
    EXPECT_EQ(message(), LessonDownloads::kNoSpace);
    EXPECT_TRUE(shown("dl_613"));
    EXPECT_FALSE(shown("prog_613"));
    EXPECT_FALSE(app->storage.exists("orvin/grd06/olum/f3"));
  }
  std::unique_ptr<g6test::FullFilesystem> full_;
};

TEST_F(FullStorageDownloadTest, NoRoomAtAllSaysTheStorageIsFullAndRoomLetsItThrough) {
  const platform::Bytes archive = folderLesson("f3", {"o_f3_a1", "o_f3_i1"});
  full_->fill();
  downloadFindsNoRoom(archive);
  full_->makeRoom();
  app->advance(3000);
  tap("dl_613");
  ASSERT_TRUE(deliverUntilQuiet());
  EXPECT_EQ(message(), "<hidden>");
  EXPECT_TRUE(app->storage.exists("orvin/grd06/olum/f3/o_f3_i1.movie"));
}

// Room for the entries' bytes, not for the pages their many small files take: the write itself
// finds the file system full, and says so in the words of the storage.
TEST_F(FullStorageDownloadTest, AWriteThatFindsNoRoomSaysTheStorageIsFull) {
  std::vector<std::string> modules;
  for (int n = 1; n <= 120; ++n) modules.push_back("o_f3_m" + std::to_string(n));
  const platform::Bytes archive = folderLesson("f3", modules);
  full_->fill(200 * 1024);
  downloadFindsNoRoom(archive);
  const auto& lines = app->log.lines();
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
    return line.starts_with("unzip failed: ") &&
           line.find("no space left on the storage") != std::string::npos;
  }));
}

}  // namespace
}  // namespace grade6
