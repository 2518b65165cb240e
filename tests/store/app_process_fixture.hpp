#pragma once
// The store fixture's folders used by the real executable, run headless in a child process.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "tests/store/database_fixture.hpp"

namespace grade6 {

class AppProcessTest : public DatabaseTest {
 protected:
  // Runs the app headless on the fixture's folders with `script` (its lines, empty for none);
  // `fileSizeLimit`, when set, makes the kernel kill the process (SIGXFSZ) as a write passes that
  // size. Returns the wait status; the debug log lands in `log`, what the script prints in `out`.
  int runApp(std::optional<rlim_t> fileSizeLimit, std::string& log, const std::string& script = {},
             std::string* out = nullptr) {
    const auto logFile = root_ / "stderr.txt";
    const auto outFile = root_ / "stdout.txt";
    const auto scriptFile = root_ / "script.txt";
    { std::ofstream(scriptFile) << script; }
    const std::string storage = (root_ / "private").string();
    const std::string install = (root_ / "install").string();
    pid_t child = fork();
    if (child == 0) {
      int err = open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      int printed = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      int none = open("/dev/null", O_RDWR);
      dup2(none, 0);
      dup2(printed, 1);
      dup2(err, 2);
      rlimit noCore{0, 0};
      setrlimit(RLIMIT_CORE, &noCore);
      if (fileSizeLimit) {
        rlimit limit{*fileSizeLimit, *fileSizeLimit};
        setrlimit(RLIMIT_FSIZE, &limit);
      }
      execl(G6_EXECUTABLE, G6_EXECUTABLE, "--headless", "--storage", storage.c_str(), "--install",
            install.c_str(), "--script", scriptFile.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    log = textOf(logFile);
    if (out) *out = textOf(outFile);
    return status;
  }

 private:
  static std::string textOf(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
};

}  // namespace grade6
