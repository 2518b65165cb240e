// grade6-module: the module checker for content authors.
//   grade6-module check [--exercise] FILE...
// Prints "FILE: PROBLEM" for each problem of each module (see module_check.hpp) and exits 1 when
// there is any, 0 when every module is sound; 2 for a command line it does not take.
//   grade6-module shot [--frames N] FILE PNG
// Draws the module as the player shows it after N frames (1 unless told) into PNG
// (module_shot.hpp); exits 1 when it does not load or the picture cannot be written.

#include <CLI/CLI.hpp>

#include <iostream>

#include "platform/storage/storage.hpp"
#include "tools/module-check/module_check.hpp"
#include "tools/module-check/module_shot.hpp"

int main(int argc, char** argv) {
  CLI::App cli{"grade6-module: checks movie modules as the app's player would show them"};
  cli.require_subcommand(1);
  auto* check = cli.add_subcommand("check", "load, play and tap each module; one line a problem");
  bool exercise = false;
  std::vector<std::string> files;
  check->add_flag("--exercise", exercise, "the modules are exercises: each must call app.evaluate");
  check->add_option("FILE", files, "the .movie files to check")->required();
  auto* shot = cli.add_subcommand("shot", "draw a module as the player shows it, into a PNG");
  int frames = 1;
  std::string module, png;
  shot->add_option("--frames", frames, "the frames to play first")->check(CLI::Range(1, 3000));
  shot->add_option("FILE", module, "the .movie file")->required();
  shot->add_option("PNG", png, "the picture to write")->required();
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // --help is no error; anything else the tool does not take exits 2.
    return cli.exit(error) == 0 ? 0 : 2;
  }

  if (shot->parsed()) {
    auto bytes = platform::readWholeFile(module);
    platform::Status drawn =
        bytes ? grade6::tools::shootModule(
                    std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()),
                    frames, png)
              : platform::Status{platform::Error{"cannot be read: " + bytes.error()}};
    if (drawn) return 0;
    std::cout << module << ": " << drawn.error() << '\n';
    return 1;
  }

  bool wrong = false;
  for (const std::string& file : files) {
    auto bytes = platform::readWholeFile(file);
    if (!bytes) {
      std::cout << file << ": cannot be read: " << bytes.error() << '\n';
      wrong = true;
      continue;
    }
    const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    for (const std::string& problem : grade6::tools::checkModule(text, exercise)) {
      std::cout << file << ": " << problem << '\n';
      wrong = true;
    }
  }
  return wrong ? 1 : 0;
}
