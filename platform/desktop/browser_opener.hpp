#pragma once
// Opening an address in the system's browser. The app never learns whether a page opened.

#include <sys/types.h>
#include <string>
#include <vector>

#include "platform/result.hpp"

namespace platform {

class Browser {
 public:
  virtual ~Browser() = default;
  // `windowName` names the browser window to use ("_blank": a new one).
  virtual void open(const std::string& url, const std::string& windowName) = 0;
};

// Opens nothing and keeps the addresses, for the headless driver and tests.
class RecordingBrowser final : public Browser {
 public:
  void open(const std::string& url, const std::string&) override { opened_.push_back(url); }
  const std::vector<std::string>& opened() const { return opened_; }

 private:
  std::vector<std::string> opened_;
};

// Starts the desktop's opener (xdg-open) with the address as its one argument, without a
// shell, and does not wait for it. A desktop opener always opens a new window or tab, so the
// window name is not passed on.
class DesktopBrowser final : public Browser {
 public:
  explicit DesktopBrowser(std::string program = "xdg-open");
  ~DesktopBrowser() override;
  DesktopBrowser(const DesktopBrowser&) = delete;
  DesktopBrowser& operator=(const DesktopBrowser&) = delete;

  void open(const std::string& url, const std::string& windowName) override;
  // As open(), saying why the opener could not be started.
  Status launch(const std::string& url);

 private:
  void reapFinished();

  std::string program_;
  std::vector<int> children_;  // process ids
};

}  // namespace platform
