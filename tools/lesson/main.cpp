// grade6-lesson: a lesson file made into its modules and its archive, ready to serve.
//   grade6-lesson build FILE OUTDIR   writes OUTDIR/fN.zip and OUTDIR/fN/, one line per item
//   grade6-lesson check FILE...       reads and checks the files, builds and checks their
//                                     modules, writes nothing
//   grade6-lesson table DIR           the coverage table of the lesson files in DIR/SUBJECT/
// A mistake in a file is one line "FILE:LINE: what is wrong" on stderr and exit status 1.

#include <CLI/CLI.hpp>

#include <iostream>

#include "tools/lesson/lesson_build.hpp"
#include "tools/lesson/lesson_table.hpp"

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  CLI::App cli{"grade6-lesson: lesson files made into modules and archives"};
  cli.require_subcommand(1);
  fs::path narrations = grade6::tools::Narrator::defaultCache();
  cli.add_option("--narration-cache", narrations,
                 "where spoken texts are kept from one build to the next");

  fs::path file, folder;
  auto* build = cli.add_subcommand("build", "build a lesson file into OUTDIR");
  build->add_option("FILE", file, "the lesson file")->required();
  build->add_option("OUTDIR", folder, "where its archive and modules go")->required();

  std::vector<fs::path> files;
  auto* check = cli.add_subcommand("check", "check lesson files and the modules they make");
  check->add_option("FILE", files, "the lesson files")->required();

  fs::path lessons;
  auto* table = cli.add_subcommand("table", "the coverage table of a folder of lesson files");
  table->add_option("DIR", lessons, "the folder holding SUBJECT/fN.lesson")->required();
  CLI11_PARSE(cli, argc, argv);

  const grade6::tools::Narrator narrator(narrations);
  if (*build) {
    auto lines = grade6::lesson::buildLessonFile(file, folder, narrator);
    if (!lines) {
      std::cerr << lines.error() << '\n';
      return 1;
    }
    for (const auto& line : *lines) std::cout << line << '\n';
    return 0;
  }
  if (*check) {
    int status = 0;
    for (const fs::path& f : files) {
      auto lines = grade6::lesson::checkLessonFile(f, narrator);
      if (!lines) {
        std::cerr << lines.error() << '\n';
        status = 1;
      }
    }
    return status;
  }
  auto text = grade6::lesson::coverageTable(lessons);
  if (!text) {
    std::cerr << text.error() << '\n';
    return 1;
  }
  std::cout << *text;
  return 0;
}
