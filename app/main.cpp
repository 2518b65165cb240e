// grade6: the app. With no option it opens its window; `grade6 --headless` runs it on the
// manual clock from a script instead.

#include <CLI/CLI.hpp>

#include <cstdlib>
#include <fstream>
#include <iostream>

#include "app/desktop_run.hpp"
#include "app/headless_run.hpp"
#include "app/servers_file.hpp"
#include "build_settings.hpp"

namespace {

// An unset and an empty variable count the same. With HOME as /home/u and no XDG_DATA_HOME, the
// result is /home/u/.local/share/grade6. With neither, the folder is relative, so it depends on
// where the app was started.
std::filesystem::path defaultStorage() {
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data)
    return std::filesystem::path(data) / "grade6";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::filesystem::path(home) / ".local/share/grade6";
  return "grade6-storage";
}

// The shipped files: beside an installed binary in ../share/grade6, else in the build's folder.
std::filesystem::path defaultInstall() {
  // The error_code overloads keep a failed lookup from throwing; the build's folder is used
  // instead.
  std::error_code error;
  auto binary = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) {
    // Two steps up drop the file name and its folder: /opt/app/bin/grade6 gives
    // /opt/app/share/grade6.
    auto installed = binary.parent_path().parent_path() / "share" / "grade6";
    // Looks for a shipped file and not merely the folder, so a share/grade6 without it is not
    // taken for the install folder.
    if (std::filesystem::exists(installed / "db" / "vemo.idf", error)) return installed;
  }
  return settings::kInstallDir;
}

}  // namespace

// Settings are layered: defaults first, then the command line, then the servers file. Errors in
// the last two end the run before any part of the app is built.
int main(int argc, char** argv) {
  using Mode = platform::ScriptedPermission::Mode;
  CLI::App cli{"grade6: the lessons of grade 6. With no option it opens its window."};
  cli.set_version_flag("--version", std::string("grade6 ") + GRADE6_VERSION,
                       "print the version and exit");
  bool headless = false;
  std::string scriptFile;
  grade6::DesktopOptions options;
  // Set before parsing, because an option that is not given leaves its variable as it was.
  options.storage = defaultStorage();
  options.install = defaultInstall();
  std::map<std::string, Mode> modes{{"granted", Mode::Granted},
                                    {"denied", Mode::Denied},
                                    {"ask-granted", Mode::AskGranted},
                                    {"ask-denied", Mode::AskDenied}};
  // The returned option is kept for needs() below, which makes --script without --headless a parse
  // error.
  auto* headlessFlag =
      cli.add_flag("--headless", headless, "run without a window, driven by a script");
  cli.add_option("--script", scriptFile,
                 "script of driver commands for --headless (\"-\" or none: standard input)")
      ->needs(headlessFlag);
  cli.add_flag("--verbose", options.verbose,
               "in the window, the debug log goes to standard error too (it always goes to "
               "log/grade6.log in the storage)");
  cli.add_option("--storage", options.storage, "the app's private storage folder");
  cli.add_option("--install", options.install, "the install folder (shipped files)");
  // Turns the word into its Mode while parsing, in upper or lower case; a word outside the map is
  // a parse error.
  cli.add_option("--permission", options.permission, "storage permission at launch")
      ->transform(CLI::CheckedTransformer(modes, CLI::ignore_case));
  // This macro returns from main itself on a parse error, and also after --help or --version, so
  // the servers file is not read in those cases.
  CLI11_PARSE(cli, argc, argv);
  auto serversFile = grade6::readServersFile(grade6::serversFilePath());
  if (!serversFile) {
    std::cerr << "grade6: " << serversFile.error() << '\n';
    return grade6::kConfigError;
  }
  grade6::applyServersFile(*serversFile, options.servers, options.caFile);

  if (!headless) return grade6::runDesktop(options, {}, std::cerr);
  // A script file really named "-" has to be given as "./-".
  if (scriptFile.empty() || scriptFile == "-")
    return grade6::runHeadless(options, std::cin, std::cout, std::cerr);
  std::ifstream script(scriptFile);
  // Checked before the run starts, so an unreadable script gives status 2 without touching the
  // storage folder.
  if (!script) {
    std::cerr << "grade6: cannot read " << scriptFile << '\n';
    return 2;
  }
  return grade6::runHeadless(options, script, std::cout, std::cerr);
}
