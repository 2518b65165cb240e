// g6_make_content: writes the sample content tree of a local run into the folder given.

#include <CLI/CLI.hpp>

#include <iostream>

#include "content/catalogue.hpp"
#include "platform/storage/storage.hpp"
#include "tools/make-content/sample_content.hpp"

int main(int argc, char** argv) {
  CLI::App cli{
      "g6_make_content: every lesson archive, the shared packs, the banner and the "
      "portal pages of a local run"};
  std::filesystem::path folder;
  cli.add_option("folder", folder, "the content folder to write")->required();
  std::filesystem::path narrations = grade6::tools::Narrator::defaultCache();
  cli.add_option("--narration-cache", narrations,
                 "where spoken texts are kept from one build to the next");
  std::filesystem::path copies;
  cli.add_option("--module-copies", copies,
                 "a folder to write every lesson module into, unpacked, for the module checker");
  std::filesystem::path lessons;
  cli.add_option("--lessons", lessons,
                 "a folder of lesson files SUBJECT/fN.lesson, built in place of the generated "
                 "modules of their lessons");
  unsigned jobs = 0;
  cli.add_option("--jobs", jobs, "narrations spoken and items written at once (0, the default: one per core)");
  CLI11_PARSE(cli, argc, argv);

  // The catalogue's items do not depend on storage; it is only asked about readiness.
  const platform::Storage storage(folder, folder);
  const grade6::Catalogue catalogue(storage);
  grade6::tools::SampleContent content(catalogue, narrations);
  if (!copies.empty()) content.copyModulesTo(copies);
  if (!lessons.empty()) content.buildLessonsFrom(lessons);
  content.speakOn(jobs);
  if (auto written = content.write(folder); !written) {
    std::cerr << "g6_make_content: " << written.error() << '\n';
    return 1;
  }
  return 0;
}
