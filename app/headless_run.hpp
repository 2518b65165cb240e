#pragma once
// One run of the app under the headless driver: the manual clock, no window, recorded sounds
// and browser openings.

#include <filesystem>
#include <iosfwd>
#include <memory>
#include <string>

#include "platform/net/network.hpp"
#include "platform/storage/permission.hpp"
#include "shell/server_settings.hpp"

namespace grade6 {

struct HeadlessOptions {
  std::filesystem::path storage;
  std::filesystem::path install;
  platform::ScriptedPermission::Mode permission = platform::ScriptedPermission::Mode::Granted;
  ServerSettings servers;
  std::string caFile = settings::kCaFile;
};

// The network layer trusting `caFile` besides the system's store; when that file cannot be
// used, the system's store alone, with one line on `err`. Null when neither starts.
std::unique_ptr<platform::Network> openNetwork(platform::EventLoop& loop, const std::string& caFile,
                                               std::ostream& err);

// Runs `script` against a fresh app; returns the driver's exit status.
int runHeadless(const HeadlessOptions& options, std::istream& script, std::ostream& out,
                std::ostream& err);

}  // namespace grade6
