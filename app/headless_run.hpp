#pragma once
// One run of the app under the headless driver: the manual clock, no window, recorded sounds
// and browser openings.

#include <filesystem>
#include <iosfwd>
#include <string>

#include "app/server_settings.hpp"
#include "platform/storage/permission.hpp"

namespace grade6 {

struct HeadlessOptions {
  std::filesystem::path storage;
  std::filesystem::path install;
  platform::ScriptedPermission::Mode permission = platform::ScriptedPermission::Mode::Granted;
  ServerSettings servers;
  std::string caFile = settings::kCaFile;
};

// Runs `script` against a fresh app; returns the driver's exit status.
int runHeadless(const HeadlessOptions& options, std::istream& script, std::ostream& out,
                std::ostream& err);

}  // namespace grade6
