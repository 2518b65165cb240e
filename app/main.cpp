// grade6: the app. With no option it opens its window; `grade6 --headless` runs it on the
// manual clock from a script instead.

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iostream>

#include "app/desktop_run.hpp"
#include "app/headless_run.hpp"
#include "app/servers_file.hpp"
#include "build_settings.hpp"
#include "platform/storage/install_dir.hpp"

namespace {

// The exit status of a start that finds no shipped files (sysexits' EX_OSFILE).
constexpr int kNoShippedFiles = 72;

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
// Without /proc the binary is found from argv[0]; where it is not, nothing is guessed.
platform::Result<std::filesystem::path> defaultInstall(const char* argv0) {
  return platform::findOwnInstallDir(argv0, "../share/grade6", "db/vemo.idf", settings::kInstallDir);
}

}  // namespace

int main(int argc, char** argv) {
  using Mode = platform::ScriptedPermission::Mode;
  CLI::App cli{"grade6: the lessons of grade 6. With no option it opens its window."};
  // Plain flags rather than the parser's own, which answer before the rest of the line is
  // read: --help and --version answer only a command line that is right as a whole.
  cli.set_help_flag();
  bool help = false;
  bool version = false;
  cli.add_flag("-h,--help", help, "print these options and exit");
  cli.add_flag("--version", version, "print the version and exit");
  bool headless = false;
  std::string scriptFile;
  grade6::DesktopOptions options;
  options.storage = defaultStorage();
  const std::map<std::string, Mode> modes{{"granted", Mode::Granted},
                                          {"denied", Mode::Denied},
                                          {"ask-granted", Mode::AskGranted},
                                          {"ask-denied", Mode::AskDenied}};
  std::string permission = "granted";
  auto* headlessFlag =
      cli.add_flag("--headless", headless, "run without a window, driven by a script");
  cli.add_option("--script", scriptFile,
                 "script of driver commands for --headless (\"-\" or none: standard input)")
      ->type_name("FILE")
      ->needs(headlessFlag);
  cli.add_flag("--verbose", options.verbose,
               "in the window, the debug log goes to standard error too (it always goes to "
               "log/grade6.log in the storage)");
  cli.add_option("--storage", options.storage, "the app's private storage folder")
      ->type_name("DIR");
  auto* installOption =
      cli.add_option("--install", options.install, "the install folder (shipped files)")
          ->type_name("DIR");
  cli.add_option("--permission", permission, "storage permission at launch (default granted)")
      ->type_name("granted|denied|ask-granted|ask-denied")
      ->check(CLI::Validator(
          [&modes](std::string& value) -> std::string {
            std::transform(value.begin(), value.end(), value.begin(),
                           [](unsigned char c) { return char(std::tolower(c)); });
            if (modes.count(value)) return {};
            return "takes granted, denied, ask-granted or ask-denied, not " + value;
          },
          ""));
  CLI11_PARSE(cli, argc, argv);
  if (help) {
    std::cout << cli.help();
    return 0;
  }
  if (version) {
    std::cout << "grade6 " << GRADE6_VERSION << '\n';
    return 0;
  }
  options.permission = modes.at(permission);

  auto serversFile = grade6::readServersFile(grade6::serversFilePath());
  if (!serversFile) {
    std::cerr << "grade6: " << serversFile.error() << '\n';
    return grade6::kConfigError;
  }
  grade6::applyServersFile(*serversFile, options.servers, options.caFile);
  if (installOption->count() == 0) {
    auto install = defaultInstall(argc > 0 ? argv[0] : nullptr);
    if (!install) {
      std::cerr << "grade6: " << install.error()
                << "; name the folder of the shipped files with --install DIR\n";
      return kNoShippedFiles;
    }
    options.install = *install;
  }

  if (!headless) return grade6::runDesktop(options, {}, std::cerr);
  if (scriptFile.empty() || scriptFile == "-")
    return grade6::runHeadless(options, std::cin, std::cout, std::cerr);
  std::ifstream script(scriptFile);
  if (!script) {
    std::cerr << "grade6: cannot read " << scriptFile << '\n';
    return 2;
  }
  return grade6::runHeadless(options, script, std::cout, std::cerr);
}
