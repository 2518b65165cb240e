/*
 * Forks and execs a program and collects its output through two pipes, each drained by its own
 * thread. The readers append under mutex_ and signal changed_, on which waitFor sleeps. wait reaps
 * the child first, then joins the readers and closes the read ends; the destructor takes the same
 * path after a SIGKILL.
 */
#include "tests/support/child_process.hpp"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace g6test {

namespace {

std::runtime_error failure(const std::string& what) {
  return std::runtime_error("child process: " + what + ": " + std::strerror(errno));
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv,
                           const std::filesystem::path& errorFile,
                           std::optional<rlim_t> fileSizeLimit) {
  if (argv.empty()) throw std::runtime_error("child process: no program");
  int outPipe[2], errPipe[2];
  // Close-on-exec keeps these descriptors out of other programs this process starts, where a stray
  // write end would hold off end of file. dup2 clears the flag on its copies, so the child keeps
  // 0, 1 and 2.
  if (::pipe2(outPipe, O_CLOEXEC) != 0) throw failure("pipe");
  if (::pipe2(errPipe, O_CLOEXEC) != 0) {
    ::close(outPipe[0]);
    ::close(outPipe[1]);
    throw failure("pipe");
  }
  // Built before the fork, because allocating in the child of a threaded process could deadlock.
  // execv needs the closing null.
  std::vector<char*> args;
  for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  const pid_t parent = ::getpid();
  pid_ = ::fork();
  if (pid_ == 0) {
    // Only calls that are safe between fork and exec in a process with threads. The child
    // dies with this process, so that a test that crashes leaves no server running.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // If the parent died before prctl took effect, no death signal would come; a changed parent id
    // reveals that.
    if (::getppid() != parent) ::_exit(127);
    int in = ::open("/dev/null", O_RDONLY);
    int err = errorFile.empty() ? errPipe[1]
                                : ::open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || err < 0 || ::dup2(in, 0) < 0 || ::dup2(outPipe[1], 1) < 0 || ::dup2(err, 2) < 0)
      ::_exit(127);
    if (fileSizeLimit) {
      rlimit noCore{0, 0};
      rlimit limit{*fileSizeLimit, *fileSizeLimit};
      if (::setrlimit(RLIMIT_CORE, &noCore) != 0 || ::setrlimit(RLIMIT_FSIZE, &limit) != 0)
        ::_exit(127);
    }
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  ::close(outPipe[1]);
  ::close(errPipe[1]);
  // The write ends are closed here by now, so a reader sees end of file once the child's copies
  // are gone. With an error file, that happens to the error pipe at exec.
  output_.fd = outPipe[0];
  error_.fd = errPipe[0];
  if (pid_ < 0) {
    ::close(output_.fd);
    ::close(error_.fd);
    throw failure("cannot start " + argv[0]);
  }
  output_.reader = std::thread([this] { read(output_); });
  error_.reader = std::thread([this] { read(error_); });
}

ChildProcess::~ChildProcess() {
  if (!reaped_) {
    kill(SIGKILL);
    wait();
  }
}

void ChildProcess::read(Pipe& pipe) {
  char buffer[4096];
  for (;;) {
    ssize_t n = ::read(pipe.fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    // Locked only after the blocking read, so waitFor and text are not held up by a silent child.
    std::lock_guard lock(mutex_);
    if (n <= 0) {
      pipe.closed = true;
      changed_.notify_all();
      return;
    }
    pipe.text.append(buffer, static_cast<std::size_t>(n));
    changed_.notify_all();
  }
}

bool ChildProcess::waitFor(Stream stream, const std::string& text,
                           std::chrono::milliseconds deadline) {
  Pipe& pipe = stream == Stream::Output ? output_ : error_;
  std::unique_lock lock(mutex_);
  // The search covers everything since the start, so text that came before the call matches at
  // once.
  changed_.wait_for(lock, deadline,
                    [&] { return pipe.closed || pipe.text.find(text) != std::string::npos; });
  return pipe.text.find(text) != std::string::npos;
}

std::string ChildProcess::text(Stream stream) const {
  std::lock_guard lock(mutex_);
  return stream == Stream::Output ? output_.text : error_.text;
}

void ChildProcess::kill(int signal) {
  // Once reaped, the pid may belong to another process, so nothing is sent.
  if (!reaped_) ::kill(pid_, signal);
}

int ChildProcess::wait() {
  if (reaped_) return status_;
  while (::waitpid(pid_, &status_, 0) < 0 && errno == EINTR) {
  }
  reaped_ = true;
  for (Pipe* pipe : {&output_, &error_}) {
    // Joining before closing keeps the descriptor number from being reused under a running reader.
    if (pipe->reader.joinable()) pipe->reader.join();
    ::close(pipe->fd);
  }
  return status_;
}

}  // namespace g6test
