#include "platform/storage/install_dir.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/temp_dir.hpp"

namespace platform {
namespace {

namespace fs = std::filesystem;

// An installation in a temporary prefix: PREFIX/bin/grade6 and the shipped database in
// PREFIX/share/grade6, a build tree's install folder beside it, and a folder that holds a
// "grade6" that is no program. No /proc/self/exe is at `noSelfLink`.
class InstallDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir / "prefix/bin");
    fs::create_directories(dir / "prefix/share/grade6/db");
    fs::create_directories(dir / "build/install/db");
    fs::create_directories(dir / "not-a-program");
    program = dir / "prefix/bin/grade6";
    std::ofstream(program) << "#!/bin/sh\n";
    fs::permissions(program, fs::perms::owner_all);
    std::ofstream(dir / "prefix/share/grade6/db/vemo.idf") << "db";
    std::ofstream(dir / "build/install/db/vemo.idf") << "db";
    std::ofstream(dir / "not-a-program/grade6") << "text";
    noSelfLink = dir / "no-proc/self/exe";
  }

  Result<fs::path> installOf(const Result<fs::path>& file, const fs::path& fallback) {
    return findInstallDir(file, "../share/grade6", "db/vemo.idf", fallback);
  }

  g6test::TempDir dir;
  fs::path program;
  fs::path noSelfLink;
};

TEST_F(InstallDirTest, TheProgramIsFoundWithoutTheSelfLink) {
  auto link = dir / "self-exe";
  fs::create_symlink(program, link);
  auto linked = programFile(link, "whatever", "");
  ASSERT_TRUE(linked) << linked.error();
  EXPECT_EQ(*linked, program) << "the link wins over argv[0]";

  auto byPath = programFile(noSelfLink, program.string(), "");
  ASSERT_TRUE(byPath) << byPath.error();
  EXPECT_EQ(*byPath, program);

  auto relative = fs::relative(program, fs::current_path());
  ASSERT_NE(relative.string().find('/'), std::string::npos);
  auto byRelativePath = programFile(noSelfLink, relative.string(), "");
  ASSERT_TRUE(byRelativePath) << byRelativePath.error();
  EXPECT_EQ(*byRelativePath, program);

  // As the shell looked it up: a folder without it, one whose "grade6" is no program, then the
  // installation's bin/.
  std::string path = (dir / "empty").string() + ":" + (dir / "not-a-program").string() +
                     "::" + (dir / "prefix/bin").string();
  auto byName = programFile(noSelfLink, "grade6", path);
  ASSERT_TRUE(byName) << byName.error();
  EXPECT_EQ(*byName, program);

  // A link on the PATH to the installed program leads to the installation, not the link's folder.
  fs::create_directories(dir / "usr-local-bin");
  fs::create_symlink(program, dir / "usr-local-bin/grade6");
  auto throughLink = programFile(noSelfLink, "grade6", (dir / "usr-local-bin").string());
  ASSERT_TRUE(throughLink) << throughLink.error();
  EXPECT_EQ(*throughLink, program);
}

TEST_F(InstallDirTest, AProgramItCannotFindIsAnErrorSayingWhatItTried) {
  auto notOnPath = programFile(noSelfLink, "grade6", (dir / "not-a-program").string());
  ASSERT_FALSE(notOnPath);
  EXPECT_EQ(notOnPath.error(),
            "no " + noSelfLink.string() + ", and \"grade6\" is in no folder of PATH");
  auto noFile = programFile(noSelfLink, (dir / "gone/grade6").string(), "");
  ASSERT_FALSE(noFile);
  EXPECT_EQ(noFile.error(), "no " + noSelfLink.string() + ", and \"" +
                                (dir / "gone/grade6").string() + "\" is no program");
  auto noName = programFile(noSelfLink, "", "/usr/bin");
  ASSERT_FALSE(noName);
  EXPECT_EQ(noName.error(), "no " + noSelfLink.string() + ", and no program name");
}

TEST_F(InstallDirTest, TheShippedFilesBesideTheProgramWinOverTheBuildTree) {
  auto installed = installOf(programFile(noSelfLink, "grade6", (dir / "prefix/bin").string()),
                             dir / "build/install");
  ASSERT_TRUE(installed) << installed.error();
  EXPECT_EQ(*installed, dir / "prefix/share/grade6");

  // A program run from its build tree has no share/ beside it.
  fs::create_directories(dir / "build/app");
  auto fromBuild = installOf(dir / "build/app/grade6", dir / "build/install");
  ASSERT_TRUE(fromBuild) << fromBuild.error();
  EXPECT_EQ(*fromBuild, dir / "build/install");
}

TEST_F(InstallDirTest, NoShippedFilesIsAnErrorNamingWhereItLooked) {
  fs::remove_all(dir / "prefix/share");
  auto none = installOf(program, dir / "gone/install");
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error(), "no db/vemo.idf in " + (dir / "prefix/share/grade6").string() +
                              " (beside " + program.string() + ") nor in " +
                              (dir / "gone/install").string());

  // Without /proc and with a name not on the PATH, the build tree's path compiled into an
  // installed program names nothing on the computer it was installed on.
  auto lost = installOf(programFile(noSelfLink, "grade6", ""), dir / "gone/install");
  ASSERT_FALSE(lost);
  EXPECT_EQ(lost.error(), "cannot find the program's own file (no " + noSelfLink.string() +
                              ", and \"grade6\" is in no folder of PATH), and no db/vemo.idf in " +
                              (dir / "gone/install").string());
}

}  // namespace
}  // namespace platform
