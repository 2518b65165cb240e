// The app killed (SIGKILL) at random moments while it unpacks a lesson or a shared pack, and
// started again on the same storage: a lesson is either ready with every file of its archive or
// offers its download, a pack is fetched again and ends complete, and the score written before
// stays. The app runs as a process of its own against an HTTPS server on 127.0.0.1.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>

#include "platform/storage/storage.hpp"
#include "platform/zip/zip_writer.hpp"
#include "store/sql_connection.hpp"
#include "tests/support/child_process.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/support/test_server.hpp"

namespace grade6 {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using g6test::ChildProcess;
using g6test::Route;
using Stream = ChildProcess::Stream;
using Clock = std::chrono::steady_clock;
using Files = std::map<std::string, std::uintmax_t>;  // relative path, size

constexpr int kKills = 20;
// Enough entries that the unpack lasts a few tenths of a second under the sanitizers.
constexpr int kEntries = 1000;
constexpr std::uint32_t kSeed = 20261223;
constexpr const char* kWritten = "The file is written.";
constexpr const char* kScore = "o_f3_i2v \"4\"";
constexpr const char* kLessonPath = "/quillora/grd06/olum/f3.zip";
constexpr const char* kEncouragementPath = "/quillora/grd06/tashvigh.zip";
constexpr const char* kTeaserPath = "/quillora/grd06/tizer.zip";

// Memory-backed storage where the machine has it: a flush there costs nothing, so the kills
// spread over the entries instead of waiting on the disk (a kill keeps what the kernel holds,
// flushed or not).
fs::path fastFolder() {
  std::error_code ec;
  return fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::path();
}

class KilledUnpackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir / "ca");
    fs::create_directories(dir / "install/db");
    fs::copy_file(G6_SHIPPED_DB, dir / "install/db/vemo.idf");
    certificates = g6test::TestCertificates::create(dir / "ca");
    server = g6test::TestServer::https(certificates);
  }

  std::unique_ptr<ChildProcess> start(const std::string& script) {
    auto file = dir / ("script" + std::to_string(++scripts) + ".g6");
    std::ofstream(file) << script;
    return std::make_unique<ChildProcess>(
        std::vector<std::string>{G6_HEADLESS_APP, "--storage", storage.string(), "--install",
                                 (dir / "install").string(), "--script", file.string(), "--host",
                                 server->hostPort(), "--ca", certificates.caFile.string()});
  }
  // Runs the app to the end of `script`; what it printed.
  std::string run(const std::string& script) {
    auto app = start(script);
    int status = app->wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << status << "\n"
        << app->text(Stream::Error).substr(0, 4000);
    return app->text(Stream::Output);
  }

  // An archive of a folder `top` holding `count` modules, and the files it unpacks to.
  std::pair<platform::Bytes, Files> manyModules(const std::string& top, int count) {
    auto file = dir / (top + ".zip");
    auto writer = platform::ZipWriter::create(file);
    EXPECT_TRUE(writer);
    EXPECT_TRUE(writer->addFolder(top + "/"));
    Files files;
    for (int n = 1; n <= count; ++n) {
      std::string name = top + "/t" + std::to_string(n) + ".movie";
      std::string text = R"({"movie": 1, "width": 800, "height": 600, "frames": 10, "name": ")" +
                         name + "\", \"pad\": \"" + std::string(n % 97, 'x') + "\"}";
      files[name] = text.size();
      EXPECT_TRUE(writer->addFile(name, platform::Bytes(text.begin(), text.end())));
    }
    EXPECT_TRUE(writer->close());
    return {*platform::readWholeFile(file), files};
  }
  platform::Bytes small(const std::string& top) { return manyModules(top, 2).first; }

  fs::path root() const { return storage / "orvin/grd06"; }
  // Every file under `folder` of the storage root, by its path from the root's `base`.
  Files filesUnder(const std::string& base, const std::string& folder) const {
    Files files;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root() / base / folder, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
      if (it->is_regular_file())
        files[fs::relative(it->path(), root() / base).string()] = it->file_size();
    return files;
  }

  // How `found` differs from `expected`, briefly: empty when they are the same.
  static std::string difference(const Files& expected, const Files& found) {
    int missing = 0, wrong = 0, extra = 0;
    std::string first;
    for (const auto& [name, size] : expected) {
      auto it = found.find(name);
      if (it != found.end() && it->second == size) continue;
      ++(it == found.end() ? missing : wrong);
      if (first.empty()) first = name;
    }
    for (const auto& entry : found) extra += expected.contains(entry.first) ? 0 : 1;
    if (missing + wrong + extra == 0) return "";
    return std::to_string(missing) + " missing, " + std::to_string(wrong) + " of another size, " +
           std::to_string(extra) + " not in the archive; first: " + first;
  }

  void writeScore() {
    SqlConnection db;
    ASSERT_TRUE(db.open(storage / "db/vemo.idf"));
    ASSERT_TRUE(db.run("INSERT INTO TESTS VALUES ('o_f3_i2', 'null', '4', 'd')"));
  }

  // The span of one unpack left alone: from its first log line to `finished()`.
  std::chrono::microseconds unpackSpan(ChildProcess& app, const std::function<bool()>& finished) {
    EXPECT_TRUE(app.waitFor(Stream::Error, kWritten, 60s)) << app.text(Stream::Error);
    auto begun = Clock::now();
    while (!finished() && Clock::now() - begun < 60s) std::this_thread::sleep_for(200us);
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - begun);
  }

  // Kills the app a random time after its unpack has begun, `span` being the length of one
  // unpack; how many entries it had logged by then, or -1 when it ended by itself first.
  int killDuringUnpack(ChildProcess& app, std::chrono::microseconds span) {
    EXPECT_TRUE(app.waitFor(Stream::Error, kWritten, 60s)) << app.text(Stream::Error);
    // Up to half a span past its end, so that some unpacks finish and the next start sees the
    // item ready, whatever the machine's load does to the length of one unpack.
    std::uniform_int_distribution<std::int64_t> delay(0, span.count() * 3 / 2);
    std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
    app.kill(SIGKILL);
    int status = app.wait();
    if (!WIFSIGNALED(status)) return -1;
    const std::string log = app.text(Stream::Error);
    int entries = 0;
    for (auto at = log.find(kWritten); (at = log.find("FILE --->", at)) != std::string::npos; ++at)
      ++entries;
    return entries;
  }

  // Where the kills fell: within the entries, after the last one (flush and merge), after the
  // end. Printed for the record.
  void tell(const std::string& what, const std::vector<int>& logged, const std::string& more) {
    int during = 0, after = 0, ended = 0;
    for (int n : logged) (n < 0 ? ended : n < kEntries ? during : after)++;
    std::cout << what << ": " << during << " kills among the entries, " << after
              << " after the last entry, " << ended << " after the end; " << more << "\n";
  }

  g6test::TempDir dir{"g6kill", fastFolder()};
  fs::path storage = dir / "private";
  int scripts = 0;
  g6test::TestCertificates certificates;
  std::unique_ptr<g6test::TestServer> server;
  std::mt19937_64 random{kSeed};
};

// The lesson unpacks while it arrives, so the kills fall anywhere from the tap on: in the
// transfer with some entries staged, in the flush and merge, or after the lesson is ready. The
// server answers ranges, so a run after a kill in the transfer goes on from the entries kept.
TEST_F(KilledUnpackTest, ALessonKilledWhileItArrivesAndUnpacksIsReadyWholeOrOffersItsDownload) {
  server->route(kEncouragementPath, Route::bytes(small("tashvigh")));
  server->route(kTeaserPath, Route::bytes(small("tizer")));
  auto [lesson, files] = manyModules("f3", kEntries);
  // Slow enough that the transfer spans most of a run.
  Route slow = Route::slow(lesson, lesson.size() / 40 + 1, 15ms);
  slow.etag = "\"f3-1\"";
  slow.ranges = true;
  server->route(kLessonPath, slow);
  ASSERT_EQ(run("settle\nprint packsReady\n"), "packsReady true\n");
  writeScore();

  // Each run first shows how the lesson stands, then downloads it.
  const std::string look = "settle\nprint packsReady\nprint o_f3_i2v\ngoto PLANET5\nprint dl_613\n";
  const std::string script = look + "tap dl_613\nwait\nprint dl_613\n";
  auto shown = [](bool ready) {
    return std::string("packsReady true\n") + kScore + "\ndl_613 " +
           (ready ? "hidden" : "visible") + " x=506 y=86\n";
  };
  // From the look's last line (the tap comes next) to the lesson ready.
  auto sinceTap = [&](ChildProcess& app) {
    EXPECT_TRUE(app.waitFor(Stream::Output, shown(false), 60s)) << app.text(Stream::Error);
    return Clock::now();
  };
  auto span = [&] {
    auto app = start(script);
    const auto tapped = sinceTap(*app);
    while (app->text(Stream::Output).find("dl_613 hidden") == std::string::npos &&
           Clock::now() - tapped < 60s)
      std::this_thread::sleep_for(200us);
    auto measured = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - tapped);
    EXPECT_EQ(app->wait(), 0);
    EXPECT_EQ(difference(files, filesUnder("olum", "f3")), "");
    return measured;
  }();
  std::cout << "one download and unpack of " << kEntries << " entries: " << span.count() / 1000
            << " ms\n";

  int killed = 0, ended = 0, foundReady = 0, staged = 0, resumable = 0, resumed = 0;
  for (int kill = 0; kill < kKills; ++kill) {
    SCOPED_TRACE("kill " + std::to_string(kill));
    fs::remove_all(root() / "olum/f3");
    auto app = start(script);
    const auto tapped = sinceTap(*app);
    std::uniform_int_distribution<std::int64_t> delay(0, span.count() * 5 / 4);
    std::this_thread::sleep_until(tapped + std::chrono::microseconds(delay(random)));
    app->kill(SIGKILL);
    ++(WIFSIGNALED(app->wait()) ? killed : ended);
    // What a cut download may leave: the lesson, or its staging folder and the journal to go
    // on from; never an archive file.
    for (const auto& entry : fs::directory_iterator(root() / "olum")) {
      auto name = entry.path().filename().string();
      EXPECT_TRUE(name == "f3" || name == ".f3.zip.unpacking" || name == ".f3.zip.journal") << name;
      staged += name == ".f3.zip.unpacking" ? 1 : 0;
    }
    const bool ready = fs::exists(root() / "olum/f3");
    if (ready) {
      ++foundReady;
      EXPECT_EQ(difference(files, filesUnder("olum", "f3")), "");
    }
    EXPECT_EQ(run(look), shown(ready));
    // After a restart nothing is left but the lesson when it is ready, or else what the next
    // tap goes on from: a staging folder with its journal, both or neither.
    std::set<std::string> left;
    for (const auto& entry : fs::directory_iterator(root() / "olum"))
      left.insert(entry.path().filename().string());
    if (ready)
      EXPECT_EQ(left, std::set<std::string>{"f3"});
    else
      EXPECT_TRUE(left.empty() ||
                  left == std::set<std::string>({".f3.zip.unpacking", ".f3.zip.journal"}))
          << ::testing::PrintToString(left);
    resumable += left.contains(".f3.zip.journal") ? 1 : 0;
  }
  for (const auto& request : server->requests())
    if (request.path == kLessonPath && request.status == 206) ++resumed;
  fs::remove_all(root() / "olum/f3");
  EXPECT_EQ(run(look), shown(false));
  std::cout << "lesson: " << killed << " kills, " << ended << " runs ended first; " << staged
            << " left a staging folder, " << foundReady << " next starts found the lesson ready, "
            << resumable << " a download to go on from; " << resumed
            << " downloads went on from kept entries\n";
}

TEST_F(KilledUnpackTest, APackKilledWhileItUnpacksIsFetchedAgainAndEndsComplete) {
  auto [pack, files] = manyModules("tashvigh", kEntries);
  server->route(kEncouragementPath, Route::bytes(pack));
  server->route(kTeaserPath, Route::bytes(small("tizer")));
  const std::string script = "settle\nprint packsReady\nprint o_f3_i2v\n";
  ASSERT_EQ(run("settle\nprint packsReady\n"), "packsReady true\n");
  writeScore();
  const std::string complete = std::string("packsReady true\n") + kScore + "\n";

  // A pack whose folder is missing is fetched again at the next start.
  fs::remove_all(root() / "tashvigh");
  auto span = [&] {
    auto app = start(script);
    // Deleting the archive is the unpack's last step.
    auto measured = unpackSpan(*app, [&] {
      return fs::exists(root() / "tashvigh") && !fs::exists(root() / "tashvigh.zip");
    });
    EXPECT_EQ(app->wait(), 0);
    EXPECT_EQ(app->text(Stream::Output), complete);
    return measured;
  }();
  std::cout << "one unpack of " << kEntries << " entries: " << span.count() / 1000 << " ms\n";

  std::vector<int> logged;
  int resumed = 0;
  for (int kill = 0; kill < kKills; ++kill) {
    SCOPED_TRACE("kill " + std::to_string(kill));
    fs::remove_all(root() / "tashvigh");
    auto app = start(script);
    logged.push_back(killDuringUnpack(*app, span));
    resumed += fs::exists(root() / "tashvigh.zip") ? 1 : 0;
    if (fs::exists(root() / "tashvigh")) {
      EXPECT_EQ(difference(files, filesUnder("", "tashvigh")), "");
    }
    EXPECT_EQ(run(script), complete);
    EXPECT_EQ(difference(files, filesUnder("", "tashvigh")), "");
    EXPECT_TRUE(fs::is_directory(root() / "tizer"));
    for (const auto& entry : fs::directory_iterator(root())) {
      auto name = entry.path().filename().string();
      EXPECT_TRUE(name == "tashvigh" || name == "tizer") << name;
    }
  }
  tell("pack", logged, std::to_string(resumed) + " next starts found its archive to unpack again");
}

// Killed among the pack's entries, then started with no server: the archive left behind is
// unpacked again, and with both packs in place the failed fetch shows no failure over the menu.
TEST_F(KilledUnpackTest, APackCutShortAndResumedOfflineShowsNoFailure) {
  auto [pack, files] = manyModules("tashvigh", kEntries);
  server->route(kEncouragementPath, Route::bytes(pack));
  server->route(kTeaserPath, Route::bytes(small("tizer")));
  ASSERT_EQ(run("settle\nprint packsReady\n"), "packsReady true\n");
  writeScore();
  fs::remove_all(root() / "tashvigh");
  auto app = start("settle\n");
  ASSERT_TRUE(app->waitFor(Stream::Error, "FILE --->tashvigh/t100.movie", 60s));
  app->kill(SIGKILL);
  ASSERT_TRUE(WIFSIGNALED(app->wait()));
  ASSERT_TRUE(fs::exists(root() / "tashvigh.zip"));
  ASSERT_FALSE(fs::exists(root() / "tashvigh"));

  server->stop();
  EXPECT_EQ(run("settle\nprint packsReady\nprint o_f3_i2v\nprint content\n"),
            std::string("packsReady true\n") + kScore + "\ncontent hidden x=100 y=84\n");
  EXPECT_EQ(difference(files, filesUnder("", "tashvigh")), "");
}

}  // namespace
}  // namespace grade6
