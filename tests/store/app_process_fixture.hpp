#pragma once
// The store fixture's folders used by the real executable, run headless in a child process.

#include <sys/resource.h>
#include <sys/wait.h>

#include <fstream>
#include <optional>
#include <string>

#include "tests/store/database_fixture.hpp"
#include "tests/support/child_process.hpp"

namespace grade6 {

class AppProcessTest : public DatabaseTest {
 protected:
  // Runs the app headless on the fixture's folders with `script` (its lines, empty for none);
  // `fileSizeLimit`, when set, makes the kernel kill the process (SIGXFSZ) as a write passes that
  // size. Returns the wait status; the debug log lands in `log`, what the script prints in `out`.
  int runApp(std::optional<rlim_t> fileSizeLimit, std::string& log, const std::string& script = {},
             std::string* out = nullptr) {
    const auto scriptFile = root_ / "script.txt";
    { std::ofstream(scriptFile) << script; }
    g6test::ChildProcess app({G6_EXECUTABLE, "--headless", "--storage", (root_ / "private").string(),
                              "--install", (root_ / "install").string(), "--script",
                              scriptFile.string()},
                             {}, fileSizeLimit);
    const int status = app.wait();
    log = app.text(g6test::ChildProcess::Stream::Error);
    if (out) *out = app.text(g6test::ChildProcess::Stream::Output);
    return status;
  }
};

}  // namespace grade6
