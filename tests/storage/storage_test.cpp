#include "platform/storage/storage.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/storage/no_space.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using platform::Bytes;
using platform::Storage;

Bytes bytes(std::string_view text) {
  return Bytes(text.begin(), text.end());
}

class StorageTest : public ::testing::Test {
 protected:
  StorageTest() : storage(dir.path() / "private", dir.path() / "install") {}

  std::string read(const std::string& relative) {
    auto content = storage.readFile(relative);
    return content ? std::string(content->begin(), content->end()) : "<missing>";
  }
  std::set<std::string> namesIn(const std::string& relative) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(storage.privatePath(relative)))
      names.insert(entry.path().filename().string());
    return names;
  }
  // Runs `body` in a child process, without root's power to write into read-only folders,
  // and returns its wait status.
  template <class Body>
  int inChild(Body body, bool dropRoot = false) {
    if (dropRoot && geteuid() == 0)
      for (const auto& entry : fs::recursive_directory_iterator(dir.path()))
        (void)lchown(entry.path().c_str(), kNobody, kNobody);
    if (dropRoot && geteuid() == 0) (void)chown(dir.path().c_str(), kNobody, kNobody);
    pid_t child = fork();
    if (child == 0) {
      if (dropRoot && geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(99);
      _exit(body());
    }
    int status = 0;
    waitpid(child, &status, 0);
    return status;
  }

  static constexpr uid_t kNobody = 65534;
  g6test::TempDir dir;
  Storage storage;
};

TEST_F(StorageTest, AFolderIsNoFileToRead) {
  ASSERT_TRUE(storage.makeFolder("banner/default.jpg"));
  EXPECT_FALSE(storage.readFile("banner/default.jpg"));
  EXPECT_FALSE(platform::readWholeFile(dir.path()));
}

TEST_F(StorageTest, RefusesPathsThatLeaveItsRoots) {
  ASSERT_TRUE(platform::writeWholeFile(dir.path() / "x", bytes("outside")));
  ASSERT_TRUE(storage.makeFolder("inside"));
  for (const std::string& bad :
       std::initializer_list<std::string>{"../x", "/etc/x", "a/../../x", "..\\x", "a\\..\\..\\x",
                                          "C:/x", "..", "", std::string("a\0/../../x", 10)}) {
    SCOPED_TRACE(bad);
    EXPECT_TRUE(platform::escapesRoot(bad));
    EXPECT_FALSE(storage.exists(bad));
    EXPECT_FALSE(storage.isFolder(bad));
    EXPECT_FALSE(storage.readFile(bad));
    EXPECT_FALSE(storage.writeFile(bad, bytes("in")));
    EXPECT_FALSE(storage.makeFolder(bad));
    EXPECT_FALSE(storage.removeFile(bad));
    EXPECT_FALSE(storage.removeAll(bad));
    EXPECT_FALSE(storage.mergeFolder(bad, "inside"));
    EXPECT_FALSE(storage.mergeFolder("inside", bad));
    EXPECT_FALSE(storage.installExists(bad));
    EXPECT_FALSE(storage.readInstallFile(bad));
    EXPECT_FALSE(storage.copyFromInstall(bad, "copy"));
    EXPECT_FALSE(storage.copyFromInstall("x", bad));
  }
  EXPECT_EQ(*platform::readWholeFile(dir.path() / "x"), bytes("outside"));
  EXPECT_TRUE(storage.isFolder("inside"));
  for (const char* good : {"a", "a/b.movie", "a..b/c", "...", "./a", "a/.hidden"})
    EXPECT_FALSE(platform::escapesRoot(good)) << good;
}

TEST_F(StorageTest, AFullPathForARefusedPathIsAProgrammerError) {
#ifdef NDEBUG
  EXPECT_EQ(storage.privatePath("../x"), fs::path("/dev/null/refused-path"));
#else
  EXPECT_DEATH((void)storage.privatePath("../x"), "stays under the root");
#endif
}

TEST_F(StorageTest, ReportsFreeSpaceBeforeTheRootExists) {
  auto free = storage.availableBytes();
  ASSERT_TRUE(free) << free.error();
  EXPECT_GT(*free, 0u);
}

TEST_F(StorageTest, AFailedWriteLeavesTheOldFileAndNoTemporaryFile) {
  ASSERT_TRUE(storage.writeFile("db/vemo.idf", bytes("old")));
  // The write stops part way: the file size limit refuses it (the signal ignored).
  int status = inChild([&] {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{64 << 10, 64 << 10};
    setrlimit(RLIMIT_FSIZE, &limit);
    return storage.writeFile("db/vemo.idf", Bytes(1 << 20, 'n')) ? 1 : 0;
  });
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(read("db/vemo.idf"), "old");
  EXPECT_EQ(namesIn("db"), std::set<std::string>{"vemo.idf"});

  // A folder where the file should be.
  ASSERT_TRUE(storage.makeFolder("db/banner/inner"));
  EXPECT_FALSE(storage.writeFile("db/banner", bytes("new")));
  EXPECT_TRUE(storage.isFolder("db/banner/inner"));
  EXPECT_EQ(namesIn("db"), (std::set<std::string>{"vemo.idf", "banner"}));
}

// What the file events tell of one call: ("sync", path) and ("rename", path) in their order.
using FileEventList = std::vector<std::pair<std::string, fs::path>>;

FileEventList recordFileEvents(Storage& storage, const std::function<void()>& call) {
  FileEventList events;
  storage.setFileEvents(
      [&](std::string_view what, const fs::path& path) { events.emplace_back(what, path); });
  call();
  storage.setFileEvents({});
  return events;
}

// A file that must survive a power cut (the banner) is on the disk before it takes its name;
// one that lives for moments is only renamed.
// A write the file system refuses as full says so in the storage's own words, which callers
// several layers up look for; other failures do not. /dev/full refuses every write as a full
// file system does, without a file system to fill.
TEST_F(StorageTest, AWriteThatFindsNoRoomSaysSoInItsOwnWords) {
  ASSERT_TRUE(storage.makeFolder("staging"));
  fs::create_symlink("/dev/full", storage.privatePath("staging/full"));
  auto written = storage.writeStagedFile(
      "staging/full", [](const Storage::Append& append) { return append(bytes("a lesson")); });
  ASSERT_FALSE(written.ok());
  EXPECT_TRUE(platform::saysNoSpace(written.error())) << written.error();

  ASSERT_TRUE(storage.writeFile("file", bytes("x")));
  auto underAFile = storage.writeFile("file/inside", bytes("y"));
  ASSERT_FALSE(underAFile.ok());
  EXPECT_FALSE(platform::saysNoSpace(underAFile.error())) << underAFile.error();
  EXPECT_TRUE(platform::saysNoSpace(platform::systemReason(EDQUOT)));
  EXPECT_TRUE(platform::saysNoSpace(
      platform::systemReason(std::make_error_code(std::errc::no_space_on_device))));
  EXPECT_FALSE(platform::saysNoSpace(platform::systemReason(EACCES)));
}

TEST_F(StorageTest, AWholeFileWriteFlushesItsTemporaryFileBeforeTheRenameByDefault) {
  ASSERT_TRUE(storage.writeFile("banner/default.jpg", bytes("old")));
  const fs::path target = storage.privatePath("banner/default.jpg");
  auto flushed = recordFileEvents(
      storage, [&] { ASSERT_TRUE(storage.writeFile("banner/default.jpg", bytes("new"))); });
  ASSERT_EQ(flushed.size(), 2u);
  EXPECT_EQ(flushed[0].first, "sync");
  EXPECT_EQ(flushed[0].second.parent_path(), target.parent_path());
  EXPECT_TRUE(platform::isInterruptedWrite(flushed[0].second.filename().string()))
      << flushed[0].second;
  EXPECT_EQ(flushed[1], (std::pair<std::string, fs::path>{"rename", target}));
  EXPECT_EQ(read("banner/default.jpg"), "new");

  auto unflushed = recordFileEvents(storage, [&] {
    ASSERT_TRUE(storage.writeFile("orvin/f3.zip", bytes("archive"), platform::Flush::Never));
  });
  EXPECT_EQ(unflushed, (FileEventList{{"rename", storage.privatePath("orvin/f3.zip")}}));
}

TEST_F(StorageTest, AWriterKilledMidWriteLeavesNoPartialFile) {
  ASSERT_TRUE(storage.writeFile("orvin/old.zip", bytes("old archive")));
  // A name too long to fit whole in the temporary file's.
  const std::string longName = std::string(240, 'l') + ".zip";
  for (const std::string& name :
       std::vector<std::string>{"orvin/old.zip", "orvin/new.zip", "orvin/" + longName}) {
    SCOPED_TRACE(name);
    int status = inChild([&] {
      rlimit limit{256 << 10, 256 << 10};
      setrlimit(RLIMIT_FSIZE, &limit);
      (void)storage.writeFile(name, Bytes(4 << 20, 'z'));
      return 0;
    });
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;
  }
  EXPECT_EQ(read("orvin/old.zip"), "old archive");
  EXPECT_FALSE(storage.exists("orvin/new.zip"));
  // What the killed writers left is hidden, named after its target, and known as such.
  std::set<std::string> left = namesIn("orvin");
  EXPECT_EQ(left.size(), 4u);
  for (const std::string& name : left) {
    if (name != "old.zip") {
      EXPECT_TRUE(name.rfind(".old.zip.", 0) == 0 || name.rfind(".new.zip.", 0) == 0 ||
                  name.rfind("." + longName.substr(0, 200) + ".", 0) == 0)
          << name;
      EXPECT_TRUE(platform::isInterruptedWrite(name)) << name;
    }
  }
}

TEST(InterruptedWriteTest, KnowsExactlyTheTemporaryNamesOfWholeFileWrites) {
  const std::string longest = std::string(200, 'n');
  struct Case {
    std::string name;
    bool temporary;
  } cases[] = {
      {".vemo.idf.a1B2c3", true},
      {".f3.zip.ZZZZZZ", true},
      {".x.000000", true},
      {"..hidden.q1w2e3", true},  // the target may itself be hidden
      {"." + longest + ".abcdef", true},
      {"." + longest + "n.abcdef", false},  // a target name is cut to 200 bytes
      {"f3.zip.bak", false},
      {"f3.zip.a1B2c3", false},  // not hidden
      {".hidden", false},
      {".f3.zip.unpacking", false},
      {".f3.replaced", false},
      {".a1B2c3", false},  // no target name
      {"..a1B2c3", false},
      {".f3.zip.a1B2c", false},    // five
      {".f3.zip.a1B2c3d", false},  // seven
      {".f3.zip.a1-2c3", false},
      {".f3.zip_a1B2c3", false},
      {".f3.zip.a1B2Ã©", false},
      {"", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(platform::isInterruptedWrite(c.name), c.temporary) << c.name;
}

// The old tree and the staged one: a file replaced, a file and a folder trading places, and a
// file the archive does not name.
void makeTrees(const Storage& storage) {
  ASSERT_TRUE(storage.writeFile("olum/a.movie", bytes("old a")));
  ASSERT_TRUE(storage.writeFile("olum/f3", bytes("old f3 file")));
  ASSERT_TRUE(storage.writeFile("olum/f4/x.movie", bytes("old f4 folder")));
  ASSERT_TRUE(storage.writeFile("olum/kept.movie", bytes("kept")));
  ASSERT_TRUE(storage.writeFile("olum/.f3.zip.unpacking/a.movie", bytes("new a")));
  ASSERT_TRUE(storage.writeFile("olum/.f3.zip.unpacking/f3/n.movie", bytes("new f3 folder")));
  ASSERT_TRUE(storage.writeFile("olum/.f3.zip.unpacking/f4", bytes("new f4 file")));
  ASSERT_TRUE(storage.writeFile("olum/.f3.zip.unpacking/f5/deep/y.movie", bytes("new f5")));
}

TEST_F(StorageTest, MergeMovesTheStagedTreeInAndKeepsTheRest) {
  makeTrees(storage);
  ASSERT_TRUE(storage.mergeFolder("olum/.f3.zip.unpacking", "olum"));
  EXPECT_EQ(read("olum/a.movie"), "new a");
  EXPECT_EQ(read("olum/f3/n.movie"), "new f3 folder");
  EXPECT_EQ(read("olum/f4"), "new f4 file");
  EXPECT_EQ(read("olum/f5/deep/y.movie"), "new f5");
  EXPECT_EQ(read("olum/kept.movie"), "kept");
  EXPECT_EQ(namesIn("olum"), (std::set<std::string>{"a.movie", "f3", "f4", "f5", "kept.movie"}));
}

TEST_F(StorageTest, AMergeThatFailsLeavesEveryFileOldOrNew) {
  // One staged name each, since a merge stops at its first failure: a file over a file, a
  // folder over a file, a file over a folder. Nothing can move out of a read-only staging
  // folder, so the last two fail after the old version was moved aside.
  makeTrees(storage);
  for (const char* name : {"a.movie", "f3", "f4", "f5"}) {
    const std::string staged = std::string("olum/.s_") + name;
    ASSERT_TRUE(storage.makeFolder(staged));
    fs::rename(storage.privatePath("olum/.f3.zip.unpacking/" + std::string(name)),
               storage.privatePath(staged + "/" + name));
    fs::permissions(storage.privatePath(staged),
                    fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                        fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  }
  int status = inChild(
      [&] {
        int merged = 0;
        for (const char* name : {"a.movie", "f3", "f4", "f5"})
          if (storage.mergeFolder(std::string("olum/.s_") + name, "olum")) ++merged;
        return merged;
      },
      /*dropRoot=*/true);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0) << "merges that did not fail";
  EXPECT_EQ(read("olum/a.movie"), "old a");
  EXPECT_EQ(read("olum/f3"), "old f3 file");
  EXPECT_EQ(read("olum/f4/x.movie"), "old f4 folder");
  EXPECT_EQ(read("olum/kept.movie"), "kept");
  EXPECT_FALSE(storage.exists("olum/f5"));

  EXPECT_FALSE(storage.mergeFolder("olum/missing", "olum"));
  EXPECT_FALSE(storage.mergeFolder("olum/.s_f3", "olum/kept.movie"));
  EXPECT_EQ(read("olum/kept.movie"), "kept");
}

}  // namespace
