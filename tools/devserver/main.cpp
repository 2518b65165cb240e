// g6_devserver: the content, portal and report servers of a local run, until SIGINT or SIGTERM.

#include <CLI/CLI.hpp>

#include <chrono>
#include <csignal>
#include <iostream>
#include <thread>

#include "tools/devserver/dev_server.hpp"

namespace {

// Written by the signal handler and polled by main every 100 ms. A volatile sig_atomic_t is a type
// that a handler may set; joining threads or writing to a stream is not allowed there, so main
// does the stopping.
volatile std::sig_atomic_t stopRequested = 0;

void requestStop(int) {
  stopRequested = 1;
}

}  // namespace

int main(int argc, char** argv) {
  grade6::tools::DevServer::Options options;
  // These defaults are set before the options are declared, so that capture_default_str() can show
  // them in the help. G6_DEVCA must be a string literal, as it is joined to the file names at
  // compile time.
  options.contentRoot = G6_SAMPLE_CONTENT;
  options.certFile = G6_DEVCA "/server.pem";
  options.keyFile = G6_DEVCA "/server-key.pem";

  CLI::App cli{
      "g6_devserver: serves a content folder over HTTPS and answers report posts over "
      "HTTP, for a local run"};
  cli.add_option("--content", options.contentRoot, "the content folder")->capture_default_str();
  cli.add_option("--cert", options.certFile, "the server certificate (PEM)")->capture_default_str();
  cli.add_option("--key", options.keyFile, "its private key (PEM)")->capture_default_str();
  cli.add_option("--host", options.host, "the address to listen on")->capture_default_str();
  cli.add_option("--port", options.contentPort, "the HTTPS port of content and portal; 0: any")
      ->capture_default_str();
  cli.add_option("--report-port", options.reportPort, "the HTTP port of the reports; 0: any")
      ->capture_default_str();
  cli.add_option("--reports", options.reportStore,
                 "an SQLite file that keeps every report post (default: log them only)");
  // Returns from main by itself after --help or a bad argument, before any server has started.
  CLI11_PARSE(cli, argc, argv);

  // Installed before start(), so that a signal during start-up is remembered and the wait loop
  // ends at once.
  std::signal(SIGINT, requestStop);
  std::signal(SIGTERM, requestStop);
  auto server = grade6::tools::DevServer::start(
      options, [](const std::string& line) { std::cerr << "devserver: " << line << std::endl; });
  if (!server) {
    std::cerr << "devserver: " << server.error() << '\n';
    return 1;
  }
  // The ports are asked of the server, not of the options, where 0 may stand for any free port.
  std::cerr << "devserver: content and portal on https://" << options.host << ':'
            << (*server)->contentPort() << "/ from " << options.contentRoot.string()
            << ", reports on http://" << options.host << ':' << (*server)->reportPort() << '/'
            << std::endl;

  while (!stopRequested) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  (*server)->stop();
  std::cerr << "devserver: stopped" << std::endl;
  return 0;
}
