#pragma once
// A program run as a child process for a test: standard input from /dev/null, standard output
// and error read as they come by threads of this object, so that the test can wait for a line
// and then act (kill it at a chosen moment). The child is killed and reaped at destruction if
// it still runs, and the kernel kills it when the test process dies first.

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace g6test {

class ChildProcess {
 public:
  enum class Stream { Output, Error };

  // Starts the program at the path `argv[0]` with `argv` as its arguments; throws
  // std::runtime_error when it cannot fork (a program that cannot run exits with 127).
  // With `errorFile`, standard error goes to that file instead and is not read here: for a
  // long-running child whose log would otherwise pile up in this process. With
  // `fileSizeLimit`, the kernel kills the child (SIGXFSZ, without a core file) as a write
  // passes that size.
  explicit ChildProcess(const std::vector<std::string>& argv,
                        const std::filesystem::path& errorFile = {},
                        std::optional<rlim_t> fileSizeLimit = std::nullopt);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }
  // Waits until the stream holds `text`; false when the stream ends or `deadline` passes first.
  bool waitFor(Stream stream, const std::string& text, std::chrono::milliseconds deadline);
  // What the stream has held so far.
  std::string text(Stream stream) const;

  void kill(int signal = SIGKILL);
  // Waits for the child to end and for both streams to close; returns the wait status. A
  // second call returns the same status.
  int wait();

 private:
  struct Pipe {
    int fd = -1;
    std::string text;
    bool closed = false;
    std::thread reader;
  };
  void read(Pipe& pipe);

  pid_t pid_ = -1;
  bool reaped_ = false;
  int status_ = 0;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  Pipe output_;
  Pipe error_;
};

}  // namespace g6test
