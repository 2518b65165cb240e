#pragma once
// The storage permission: its status string ("granted" when the app may use its storage) and
// a request whose answer arrives later, on the loop thread, through `answered`.

#include <string>

#include "platform/loop/event_loop.hpp"
#include "platform/loop/signal.hpp"

namespace platform {

class StoragePermission {
 public:
  virtual ~StoragePermission() = default;
  virtual std::string status() const = 0;
  virtual void request() = 0;
  Signal<const std::string&>& answered() { return answered_; }

 protected:
  Signal<const std::string&> answered_;
};

// A permission whose status and answer are set in advance: a desktop, where storage is always
// granted, and the headless driver's --permission option.
class ScriptedPermission final : public StoragePermission {
 public:
  enum class Mode { Granted, Denied, AskGranted, AskDenied };

  ScriptedPermission(EventLoop& loop, Mode mode) : loop_(loop), mode_(mode) {}

  std::string status() const override {
    switch (mode_) {
      case Mode::Granted:
        return "granted";
      case Mode::Denied:
        return "denied";
      default:
        return "unknown";
    }
  }

  void request() override {
    ++requests_;
    std::string answer =
        (mode_ == Mode::Granted || mode_ == Mode::AskGranted) ? "granted" : "denied";
    loop_.post([this, answer] { answered_.emit(answer); });
  }

  int requests() const { return requests_; }

 private:
  EventLoop& loop_;
  Mode mode_;
  int requests_ = 0;
};

}  // namespace platform
