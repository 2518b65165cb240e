// g6_headless_app: the app's headless run, as `grade6 --headless` runs it, with the content and
// portal host and the trusted CA taken from the command line instead of the build. Tests run it
// as a process of its own against servers on free ports of 127.0.0.1, so that they can kill it.

#include <CLI/CLI.hpp>

#include <fstream>
#include <iostream>

#include "app/headless_run.hpp"

int main(int argc, char** argv) {
  CLI::App cli{"g6_headless_app: the headless app against servers given here"};
  grade6::HeadlessOptions options;
  std::string scriptFile;
  std::string host;
  cli.add_option("--storage", options.storage, "the app's private storage folder")->required();
  cli.add_option("--install", options.install, "the install folder (shipped files)")->required();
  cli.add_option("--script", scriptFile, "script of driver commands")->required();
  cli.add_option("--host", host, "host:port of the content and portal server")->required();
  cli.add_option("--ca", options.caFile, "the CA certificate to trust (PEM)")->required();
  CLI11_PARSE(cli, argc, argv);
  options.servers.contentHost = options.servers.portalHost = host;
  std::ifstream script(scriptFile);
  if (!script) {
    std::cerr << "g6_headless_app: cannot read " << scriptFile << '\n';
    return 2;
  }
  return grade6::runHeadless(options, script, std::cout, std::cerr);
}
