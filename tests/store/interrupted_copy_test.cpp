// The first-run copy of the shipped database, cut short by the death of the process: the next
// start must find no half-copied file that it would take for the real one.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <sstream>

#include "tests/store/database_fixture.hpp"

namespace grade6 {
namespace {

class InterruptedCopyTest : public DatabaseTest {
 protected:
  // Runs the app headless on the fixture's folders with an empty script; `fileSizeLimit`, when
  // set, makes the kernel kill the process (SIGXFSZ) as a write passes that size. Returns the
  // wait status; the debug log lands in `log`.
  int runApp(std::optional<rlim_t> fileSizeLimit, std::string& log) {
    const auto logFile = root_ / "stderr.txt";
    const std::string storage = (root_ / "private").string();
    const std::string install = (root_ / "install").string();
    pid_t child = fork();
    if (child == 0) {
      int err = open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      int none = open("/dev/null", O_RDWR);
      dup2(none, 0);
      dup2(none, 1);
      dup2(err, 2);
      rlimit noCore{0, 0};
      setrlimit(RLIMIT_CORE, &noCore);
      if (fileSizeLimit) {
        rlimit limit{*fileSizeLimit, *fileSizeLimit};
        setrlimit(RLIMIT_FSIZE, &limit);
      }
      execl(G6_EXECUTABLE, G6_EXECUTABLE, "--headless", "--storage", storage.c_str(), "--install",
            install.c_str(), "--script", "/dev/null", static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    std::ifstream in(logFile);
    std::stringstream text;
    text << in.rdbuf();
    log = text.str();
    return status;
  }
};

TEST_F(InterruptedCopyTest, AProcessKilledDuringTheCopyStartsCleanlyNextTime) {
  // A shipped file large enough that the copy is cut off well inside it.
  {
    SqlConnection shipped;
    ASSERT_TRUE(shipped.open(shippedPath()).ok());
    ASSERT_TRUE(shipped.run("CREATE TABLE padding (b BLOB)").ok());
    ASSERT_TRUE(shipped.run("INSERT INTO padding VALUES (zeroblob(16000000))").ok());
  }
  const auto shippedSize = std::filesystem::file_size(shippedPath());

  std::string log;
  int status = runApp(shippedSize / 4, log);
  ASSERT_TRUE(WIFSIGNALED(status)) << log;
  ASSERT_EQ(WTERMSIG(status), SIGXFSZ) << log;
  ASSERT_NE(log.find("no DB file.. Start Coping"), std::string::npos) << log;
  if (std::filesystem::exists(workingPath())) {
    EXPECT_EQ(std::filesystem::file_size(workingPath()), shippedSize);
  }

  status = runApp(std::nullopt, log);
  ASSERT_TRUE(WIFEXITED(status)) << log;
  EXPECT_EQ(WEXITSTATUS(status), 0) << log;
  EXPECT_EQ(log.find(kErrorLine), std::string::npos) << log;
  EXPECT_EQ(std::filesystem::file_size(workingPath()), shippedSize);
  EXPECT_EQ(query("PRAGMA integrity_check").value(0, "integrity_check"), "ok");
  query("INSERT INTO TESTS VALUES ('o_f3_i2', 'null', '4', 'd')");
  auto database = start();
  EXPECT_EQ(database->score("o_f3_i2v"), "4");
}

}  // namespace
}  // namespace grade6
