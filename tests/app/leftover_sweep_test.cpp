// The start-up sweep of what a killed run leaves: staging folders, temporary files of whole-file
// writes and lesson archives go; pack archives, lessons and everything else stay.

#include "app/leftover_sweep.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app_harness.hpp"
#include "tests/support/row_names.hpp"
#include "tests/support/temp_dir.hpp"

namespace grade6 {
namespace {

namespace fs = std::filesystem;

enum class Kind { File, Folder };
enum class Fate { Removed, Stays };

struct Leftover {
  std::string path;  // under private storage
  Kind kind;
  Fate fate;
};

const std::vector<Leftover> kLeftovers = {
    // Cut-short lesson downloads and unpacks, in folder and module subjects and in olum/sher.
    {"orvin/grd06/olum/f3.zip", Kind::File, Fate::Removed},
    {"orvin/grd06/olum/.f3.zip.unpacking", Kind::Folder, Fate::Removed},
    {"orvin/grd06/olum/.f4.zip.unpacking.2", Kind::Folder, Fate::Removed},  // a second at once
    {"orvin/grd06/Riazi/f7.zip", Kind::File, Fate::Removed},
    {"orvin/grd06/sher/sh_f5_a1.movie.zip", Kind::File, Fate::Removed},
    {"orvin/grd06/sher/.sh_f5_a1.movie.zip.unpacking", Kind::Folder, Fate::Removed},
    {"orvin/grd06/olum/sher/sh_olum2.movie.zip", Kind::File, Fate::Removed},
    {"orvin/grd06/.tashvigh.zip.unpacking", Kind::Folder, Fate::Removed},
    {"orvin/grd06/.tizer.zip.unpacking", Kind::Folder, Fate::Removed},
    // Cut-short whole-file writes.
    {"orvin/grd06/.tashvigh.zip.a1B2c3", Kind::File, Fate::Removed},
    {"orvin/grd06/olum/.f3.zip.Xy9zQ0", Kind::File, Fate::Removed},
    {"orvin/grd06/olum/sher/.sh_olum2.movie.zip.000000", Kind::File, Fate::Removed},
    {"db/.vemo.idf.AbC123", Kind::File, Fate::Removed},
    {"banner/.b1.jpg.q1w2e3", Kind::File, Fate::Removed},
    // The packs resume from their archives.
    {"orvin/grd06/tashvigh.zip", Kind::File, Fate::Stays},
    {"orvin/grd06/tizer.zip", Kind::File, Fate::Stays},
    {"orvin/grd06/tashvigh/t1.movie", Kind::File, Fate::Stays},
    // Lessons, and nothing inside them is looked at.
    {"orvin/grd06/olum/f3/t1.movie", Kind::File, Fate::Stays},
    {"orvin/grd06/olum/f3/.t1.movie.a1B2c3", Kind::File, Fate::Stays},
    {"orvin/grd06/olum/f3/.f2.zip.unpacking", Kind::Folder, Fate::Stays},
    {"orvin/grd06/olum/f3/f2.zip", Kind::File, Fate::Stays},
    {"orvin/grd06/sher/sh_f5_a1.movie", Kind::File, Fate::Stays},
    {"db/vemo.idf", Kind::File, Fate::Stays},
    // Names that are no leftovers of ours.
    {"orvin/grd06/olum/f3.zip.bak", Kind::File, Fate::Stays},
    {"orvin/grd06/olum/.hidden", Kind::File, Fate::Stays},
    {"orvin/grd06/olum/.f3.zip.a1-2c3", Kind::File, Fate::Stays},
    {"orvin/grd06/olum/.f3.zip.a1B2c", Kind::File, Fate::Stays},
    // Set aside by a merge: beside a staging folder, the new version (f3) holds the name; with
    // no unpack cut short there, it is nobody's leftover.
    {"orvin/grd06/olum/.f3.replaced", Kind::File, Fate::Removed},
    {"orvin/grd06/Riazi/.f7.replaced", Kind::File, Fate::Stays},
    {"orvin/grd06/olum/.f5.zip.qwerty", Kind::Folder, Fate::Stays},  // a folder of that shape
    {"orvin/grd06/olum/f4.zip", Kind::Folder, Fate::Stays},
    {"orvin/grd06/olum/.f6.zip.unpacking", Kind::File, Fate::Stays},
    {"orvin/grd06/olum/.f99.zip.unpacking", Kind::Folder, Fate::Stays},  // no such lesson
    {"orvin/grd06/olum/.f5.zip.unpacking.x2", Kind::Folder, Fate::Stays},
    {"orvin/grd06/olum/.f5.zip.unpacking.", Kind::Folder, Fate::Stays},
    {"orvin/grd06/olum/f15.zip", Kind::File, Fate::Stays},  // no such lesson
    {"orvin/grd06/farsi/f7.zip", Kind::File, Fate::Stays},  // a number never used
    {"orvin/grd06/sher/f3.zip", Kind::File, Fate::Stays},   // another subject's
    {"orvin/grd06/f3.zip", Kind::File, Fate::Stays},
    {"orvin/.grd06.a1B2c3", Kind::File, Fate::Stays},  // a folder not swept
    {"store/.vemo.idf.AbC123", Kind::File, Fate::Stays},
};

class LeftoverSweepTest : public ::testing::Test {
 protected:
  LeftoverSweepTest() : storage(dir / "private", dir / "install") {
    log.setSink([](auto) {});
  }

  void make(const std::string& path, Kind kind) const {
    fs::path full = dir / "private" / path;
    fs::create_directories(kind == Kind::Folder ? full : full.parent_path());
    if (kind == Kind::File) std::ofstream(full) << "left";
    // A staging folder holds a partial tree.
    if (kind == Kind::Folder) std::ofstream(full / "t1.movie") << "partial";
  }
  bool present(const std::string& path) const {
    std::error_code ec;
    return fs::exists(fs::symlink_status(dir / "private" / path, ec));
  }
  void sweep() {
    log.startRecording();
    sweepLeftovers(storage, catalogue, log);
  }

  g6test::TempDir dir{"g6sweep"};
  platform::Storage storage;
  Catalogue catalogue{storage};
  platform::DebugLog log;
};

TEST_F(LeftoverSweepTest, RemovesTheLeftoversOfAKilledRunAndNothingElse) {
  for (const Leftover& leftover : kLeftovers) make(leftover.path, leftover.kind);
  sweep();
  std::vector<std::string> removals;
  for (const Leftover& leftover : kLeftovers) {
    const bool removed = leftover.fate == Fate::Removed;
    EXPECT_EQ(present(leftover.path), !removed) << leftover.path;
    if (removed) removals.push_back("removed leftover " + leftover.path);
  }
  std::sort(removals.begin(), removals.end());
  std::vector<std::string> lines = log.lines();
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(lines, removals);

  // A second start finds nothing more to do.
  log.clear();
  sweep();
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(LeftoverSweepTest, FollowsNoSymbolicLink) {
  // Outside the storage: a folder that looks like a subject folder full of leftovers.
  const fs::path outside = dir / "outside";
  for (const std::string name : {"f3.zip", ".f3.zip.Xy9zQ0", ".f3.zip.unpacking/t1.movie"}) {
    fs::create_directories((outside / name).parent_path());
    std::ofstream(outside / name) << "not ours";
  }
  make("orvin/grd06/olum/f5/t1.movie", Kind::File);
  fs::create_directory_symlink(outside, dir / "private/orvin/grd06/qoran");
  fs::create_directory_symlink(outside / ".f3.zip.unpacking",
                               dir / "private/orvin/grd06/olum/.f3.zip.unpacking");
  fs::create_symlink(outside / "f3.zip", dir / "private/orvin/grd06/olum/f3.zip");
  fs::create_symlink(outside / ".f3.zip.Xy9zQ0", dir / "private/orvin/grd06/olum/.f4.zip.Xy9zQ0");
  // A subject folder reached through a link, as the extra modules' folder under olum.
  fs::create_directories(outside / "sher");
  std::ofstream(outside / "sher/sh_olum1.movie.zip") << "not ours";
  fs::create_directory_symlink(outside / "sher", dir / "private/orvin/grd06/olum/sher");

  sweep();
  EXPECT_TRUE(log.lines().empty());
  for (const std::string name :
       {"f3.zip", ".f3.zip.Xy9zQ0", ".f3.zip.unpacking/t1.movie", "sher/sh_olum1.movie.zip"})
    EXPECT_TRUE(fs::exists(outside / name)) << name;
  for (const std::string link :
       {"qoran", "olum/.f3.zip.unpacking", "olum/f3.zip", "olum/.f4.zip.Xy9zQ0", "olum/sher"})
    EXPECT_TRUE(present("orvin/grd06/" + link)) << link;
}

// A cut lesson download's staging folder and its journal stay for a week from the journal's last
// write, for the next tap to go on from; then both go, as does a journal on its own.
struct Resumable {
  const char* name;
  bool journal, staging, validJournal;
  std::chrono::hours age;
  bool stays;
};

void PrintTo(const Resumable& c, std::ostream* os) {
  *os << c.name;
}

class ResumableSweepTest : public LeftoverSweepTest,
                           public ::testing::WithParamInterface<Resumable> {};

TEST_P(ResumableSweepTest, KeepsAResumableDownloadForAWeek) {
  const Resumable& c = GetParam();
  const std::string journal = "orvin/grd06/olum/.f3.zip.journal";
  const std::string staging = "orvin/grd06/olum/.f3.zip.unpacking";
  if (c.staging) make(staging, Kind::Folder);
  if (c.journal) {
    const std::string text = c.validJournal
                                 ? "grade6 resume 1\nsource https://host/f3.zip\nvalidator \"v1\"\n"
                                   "length 9000\nE 0 0 0 0 0 33 66332f\n"
                                 : "not a journal\n";
    ASSERT_TRUE(storage.writeFile(journal, platform::Bytes(text.begin(), text.end())));
    fs::last_write_time(storage.privatePath(journal), fs::file_time_type::clock::now() - c.age);
  }
  sweep();
  EXPECT_EQ(present(journal), c.journal && c.stays);
  EXPECT_EQ(present(staging), c.staging && c.stays);
  std::vector<std::string> removed;
  if (c.journal && !c.stays) removed.push_back("removed leftover " + journal);
  if (c.staging && !c.stays) removed.push_back("removed leftover " + staging);
  std::vector<std::string> lines = log.lines();
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(lines, removed);
}

using std::chrono::hours;
INSTANTIATE_TEST_SUITE_P(
    Cases, ResumableSweepTest,
    ::testing::Values(Resumable{"a_day_old", true, true, true, hours(24), true},
                      Resumable{"almost_a_week_old", true, true, true, hours(7 * 24 - 1), true},
                      Resumable{"older_than_a_week", true, true, true, hours(7 * 24 + 1), false},
                      Resumable{"journal_alone", true, false, true, hours(1), false},
                      Resumable{"no_journal", false, true, true, hours(1), false},
                      Resumable{"not_a_journal", true, true, false, hours(1), false}),
    g6test::byName);

// Taking away write permission from a folder only binds without root: as root, the sweep runs
// as another user meanwhile.
class AsOtherUser {
 public:
  AsOtherUser() {
    if (::geteuid() == 0) switched_ = ::seteuid(kNobody) == 0;
  }
  ~AsOtherUser() {
    if (switched_) (void)::seteuid(0);
  }
  bool ready() const { return switched_ || ::geteuid() != 0; }

 private:
  static constexpr uid_t kNobody = 65534;
  bool switched_ = false;
};

TEST_F(LeftoverSweepTest, ARemovalThatFailsIsLoggedAndTheSweepGoesOn) {
  make("orvin/grd06/olum/f3.zip", Kind::File);
  make("orvin/grd06/olum/.f3.zip.unpacking", Kind::Folder);
  make("orvin/grd06/sher/sh_f5_a1.movie.zip", Kind::File);
  fs::permissions(dir / "private/orvin/grd06/olum", fs::perms::owner_write | fs::perms::group_write,
                  fs::perm_options::remove);
  fs::permissions(dir / "private/orvin/grd06/olum/.f3.zip.unpacking", fs::perms::all);
  fs::permissions(dir / "private/orvin/grd06/sher", fs::perms::all);
  {
    AsOtherUser other;
    if (!other.ready()) GTEST_SKIP() << "root that cannot act as another user";
    sweep();
  }
  fs::permissions(dir / "private/orvin/grd06/olum", fs::perms::owner_write, fs::perm_options::add);
  std::vector<std::string> lines = log.lines();
  std::sort(lines.begin(), lines.end());
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].rfind("cannot remove leftover orvin/grd06/olum/.f3.zip.unpacking: ", 0), 0u)
      << lines[0];
  EXPECT_EQ(lines[1].rfind("cannot remove leftover orvin/grd06/olum/f3.zip: ", 0), 0u) << lines[1];
  EXPECT_EQ(lines[2], "removed leftover orvin/grd06/sher/sh_f5_a1.movie.zip");
  EXPECT_TRUE(present("orvin/grd06/olum/f3.zip"));
  EXPECT_FALSE(present("orvin/grd06/sher/sh_f5_a1.movie.zip"));
}

// At launch, before the database is copied in and the banner fetched; when the permission is
// asked for, once it is granted.
TEST(LeftoverSweepAtStartTest, TheFirstStepAfterTheStoragePermissionSweeps) {
  using Mode = testing::AppHarness::Mode;
  for (auto mode : {Mode::Granted, Mode::AskGranted}) {
    SCOPED_TRACE(mode == Mode::Granted ? "granted" : "asked");
    testing::AppHarness app(mode);
    const fs::path root = app.dir.path() / "private";
    fs::create_directories(root / "orvin/grd06/olum/.f3.zip.unpacking");
    std::ofstream(root / "orvin/grd06/tashvigh.zip") << "resumed";
    app.shell->launch();
    if (mode == Mode::AskGranted) {
      EXPECT_TRUE(app.log.lines().empty());
      app.loop.deliverPosted();
    }
    const auto& lines = app.log.lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "removed leftover orvin/grd06/olum/.f3.zip.unpacking");
    EXPECT_FALSE(fs::exists(root / "orvin/grd06/olum/.f3.zip.unpacking"));
    EXPECT_TRUE(fs::exists(root / "orvin/grd06/tashvigh.zip"));
  }
}

// A kill in the merge of an unpack, where a file and a folder trade places: the old version
// waits beside its name while the new one moves in. After the sweep every name has one
// version, the old where the kill came before the new one took the name, the new after.
struct KillPoint {
  const char* name;
  std::string killAfter;  // the merge's rename to this path; all paths under olum/
  std::string aside;      // where the old version waits
  std::string file;       // a file of the version that must hold the name, and its text
  std::string text;
  std::string logged;  // the sweep's line
};

void PrintTo(const KillPoint& point, std::ostream* os) {
  *os << point.name;
}

class MergeKillTest : public LeftoverSweepTest, public ::testing::WithParamInterface<KillPoint> {
 protected:
  static std::string olum(const std::string& path) { return "orvin/grd06/olum/" + path; }
  std::string read(const std::string& path) {
    auto bytes = storage.readFile(olum(path));
    return bytes ? std::string(bytes->begin(), bytes->end()) : "<missing>";
  }
  // The lesson folder f3 holds a file "pics" that becomes a folder, and a folder f5 becomes a
  // file; the archive's tree is staged beside them.
  void makeTrees() {
    for (const auto& [path, text] : std::vector<std::pair<std::string, std::string>>{
             {"f3/a.movie", "old a"},
             {"f3/pics", "old pics"},
             {"f5/x.movie", "old f5"},
             {".f3.zip.unpacking/f3/a.movie", "new a"},
             {".f3.zip.unpacking/f3/pics/p.movie", "new pics"},
             {".f3.zip.unpacking/f5", "new f5"}})
      ASSERT_TRUE(storage.writeFile(olum(path), platform::Bytes(text.begin(), text.end())));
  }
  // Runs the unpack's merge in a child process that dies at once after the rename to `path`.
  void mergeKilledAfter(const std::string& path) {
    const fs::path killAt = storage.privatePath(olum(path));
    pid_t child = ::fork();
    if (child == 0) {
      storage.setFileEvents([&](std::string_view what, const fs::path& renamed) {
        if (what == "rename" && renamed == killAt) ::_exit(0);
      });
      (void)storage.mergeFolder(olum(".f3.zip.unpacking"), olum(""));
      ::_exit(1);  // the rename never came
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << path << ": " << status;
  }
};

TEST_P(MergeKillTest, TheNextStartLeavesTheTradedNameWithOneVersion) {
  const KillPoint& point = GetParam();
  makeTrees();
  mergeKilledAfter(point.killAfter);
  ASSERT_TRUE(present(olum(point.aside)));
  sweep();
  EXPECT_EQ(read(point.file), point.text);
  EXPECT_FALSE(present(olum(point.aside)));
  EXPECT_FALSE(present(olum(".f3.zip.unpacking")));
  EXPECT_EQ(log.count(point.logged), 1) << ::testing::PrintToString(log.lines());
  EXPECT_EQ(log.count("removed leftover " + olum(".f3.zip.unpacking")), 1);
  EXPECT_NE(read("f3/a.movie"), "<missing>");

  log.clear();
  sweep();
  EXPECT_TRUE(log.lines().empty());
}

INSTANTIATE_TEST_SUITE_P(
    KillPoints, MergeKillTest,
    ::testing::Values(KillPoint{"file_set_aside", "f3/.pics.replaced", "f3/.pics.replaced",
                                "f3/pics", "old pics",
                                "put back leftover orvin/grd06/olum/f3/pics"},
                      KillPoint{"folder_moved_in", "f3/pics", "f3/.pics.replaced",
                                "f3/pics/p.movie", "new pics",
                                "removed leftover orvin/grd06/olum/f3/.pics.replaced"},
                      KillPoint{"folder_set_aside", ".f5.replaced", ".f5.replaced", "f5/x.movie",
                                "old f5", "put back leftover orvin/grd06/olum/f5"},
                      KillPoint{"file_moved_in", "f5", ".f5.replaced", "f5", "new f5",
                                "removed leftover orvin/grd06/olum/.f5.replaced"}),
    g6test::byName);

// A version that cannot be put back keeps the staging folder, so that the next start tries
// again instead of leaving the name missing for good.
TEST_F(MergeKillTest, ANameThatCannotBeSettledKeepsTheStagingFolder) {
  makeTrees();
  mergeKilledAfter("f3/.pics.replaced");
  // Another user may remove the staging folder but not write in the lesson folder.
  fs::permissions(storage.privatePath(olum("")), fs::perms::all);
  for (const auto& entry :
       fs::recursive_directory_iterator(storage.privatePath(olum(".f3.zip.unpacking"))))
    fs::permissions(entry.path(), fs::perms::all);
  fs::permissions(storage.privatePath(olum(".f3.zip.unpacking")), fs::perms::all);
  fs::permissions(storage.privatePath(olum("f3")),
                  fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  {
    AsOtherUser other;
    if (!other.ready()) GTEST_SKIP() << "root that cannot act as another user";
    sweep();
  }
  fs::permissions(storage.privatePath(olum("f3")), fs::perms::owner_write, fs::perm_options::add);
  ASSERT_EQ(log.lines().size(), 1u) << ::testing::PrintToString(log.lines());
  EXPECT_EQ(log.lines()[0].rfind("cannot settle leftover " + olum(".f3.zip.unpacking") + ": ", 0),
            0u)
      << log.lines()[0];
  EXPECT_TRUE(present(olum(".f3.zip.unpacking")));
  EXPECT_TRUE(present(olum("f3/.pics.replaced")));

  log.clear();
  sweep();
  EXPECT_EQ(read("f3/pics"), "old pics");
  EXPECT_FALSE(present(olum(".f3.zip.unpacking")));
}

}  // namespace
}  // namespace grade6
