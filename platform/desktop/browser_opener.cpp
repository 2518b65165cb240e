#include "platform/desktop/browser_opener.hpp"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstring>

extern char** environ;

namespace platform {

DesktopBrowser::DesktopBrowser(std::string program) : program_(std::move(program)) {}

// Children still running are left to finish on their own; the system reaps them at exit.
DesktopBrowser::~DesktopBrowser() {
  reapFinished();
}

void DesktopBrowser::open(const std::string& url, const std::string&) {
  (void)launch(url);
}

Status DesktopBrowser::launch(const std::string& url) {
  reapFinished();
  // An address that reads as an option would be taken as one by the opener.
  if (url.empty() || url.front() == '-') return Error{"not an address: " + url};
  std::string program = program_;
  std::string address = url;
  char* argv[] = {program.data(), address.data(), nullptr};
  pid_t child = 0;
  int failed = posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv, environ);
  if (failed != 0) return Error{program_ + ": " + std::strerror(failed)};
  children_.push_back(static_cast<int>(child));
  return {};
}

void DesktopBrowser::reapFinished() {
  std::erase_if(children_, [](int child) {
    int status = 0;
    return waitpid(static_cast<pid_t>(child), &status, WNOHANG) != 0;
  });
}

}  // namespace platform
