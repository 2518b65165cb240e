// grade6-enrol: writes a pupil's id into the app's database on the pupil's device.

#include <CLI/CLI.hpp>

#include <iostream>

#include "build_settings.hpp"
#include "platform/storage/install_dir.hpp"
#include "tools/enrol/enrol.hpp"

namespace {

// As the app finds them: beside an installed binary in ../share/grade6, else the build's; where
// neither holds them, the build's, and enrolling says that the shipped database is missing.
std::filesystem::path defaultInstall(const char* argv0) {
  auto found =
      platform::findOwnInstallDir(argv0, "../share/grade6", "db/vemo.idf", settings::kInstallDir);
  return found ? *found : std::filesystem::path(settings::kInstallDir);
}

}  // namespace

int main(int argc, char** argv) {
  using grade6::tools::EnrolOutcome;
  CLI::App cli{"grade6-enrol: gives the app on this device the pupil id from the class's roster"};
  cli.set_version_flag("--version", "grade6-enrol " GRADE6_VERSION);
  std::filesystem::path storage, install = defaultInstall(argc > 0 ? argv[0] : nullptr);
  std::string id;
  cli.add_option("--storage", storage, "the app's private storage folder")->required();
  cli.add_option("--install", install, "the app's shipped files")->capture_default_str();
  cli.add_option("ID", id, "the pupil's id, as on the enrolment card")->required();
  CLI11_PARSE(cli, argc, argv);
  auto result = grade6::tools::enrol(storage, install, id);
  std::cerr << "grade6-enrol: " << result.message << '\n';
  switch (result.outcome) {
    case EnrolOutcome::Enrolled: return 0;
    case EnrolOutcome::MalformedId: return 65;        // EX_DATAERR
    case EnrolOutcome::NoShippedDatabase: return 66;  // EX_NOINPUT
    case EnrolOutcome::NotWritten: return 73;         // EX_CANTCREAT
  }
  return 1;
}
