// grade6-server: keeps the report cards that the app posts, and serves the teachers' pages.

#include <CLI/CLI.hpp>

#include <array>
#include <csignal>
#include <fstream>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <pthread.h>
#include <termios.h>
#include <unistd.h>

#include "server/exit_status.hpp"
#include "server/listen_address.hpp"
#include "server/roster_csv.hpp"
#include "server/rosters.hpp"
#include "server/teacher_pages.hpp"
#include "server/report_server.hpp"
#include "server/secrets.hpp"
#include "server/teachers.hpp"

namespace {

using namespace grade6::server;

// One whole line at a time, whichever thread writes it.
void logLine(const std::string& line) {
  static std::mutex mutex;
  std::lock_guard lock(mutex);
  std::string text = line + "\n";
  std::fwrite(text.data(), 1, text.size(), stderr);
}

int serve(const ServerOptions& options) {
  // The signals are taken by sigwait below, never by a thread of the server.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  auto server = ReportServer::start(options, logLine);
  if (!server) {
    logLine("grade6-server: " + server.error());
    return server.error().starts_with("cannot listen") || server.error().starts_with("--listen")
               ? kExitCannotListen
               : kExitDatabase;
  }
  logLine("grade6-server: listening on " + options.host + ":" + std::to_string((*server)->port()) +
          ", database " + (*server)->database().name());
  int signal = 0;
  sigwait(&signals, &signal);
  logLine(std::string("grade6-server: ") + (signal == SIGTERM ? "SIGTERM" : "SIGINT") +
          ": committing what is taken, then stopping");
  (*server)->stop();
  logLine("grade6-server: stopped");
  return kExitOk;
}

// The first line of standard input, without its line end; from a terminal, asked for without
// echo.
std::optional<std::string> readPassword(const std::string& name) {
  const bool terminal = ::isatty(STDIN_FILENO);
  termios saved{};
  if (terminal) {
    std::cerr << "password for " << name << ": " << std::flush;
    ::tcgetattr(STDIN_FILENO, &saved);
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    ::tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
  }
  std::string line;
  const bool read = static_cast<bool>(std::getline(std::cin, line));
  if (terminal) {
    ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    std::cerr << '\n';
  }
  if (!read && line.empty()) return std::nullopt;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

int addTeacherCommand(const std::string& name, const std::string& database) {
  if (auto fault = teacherNameFault(name)) {
    logLine("grade6-server: add-teacher: " + *fault);
    return kExitTeacher;
  }
  auto password = readPassword(name);
  if (!password) {
    logLine("grade6-server: add-teacher: no password on standard input");
    return kExitTeacher;
  }
  if (auto fault = passwordFault(*password)) {
    logLine("grade6-server: add-teacher: " + *fault);
    return kExitTeacher;
  }
  if (!startSecrets()) {
    logLine("grade6-server: libsodium cannot start");
    return kExitDatabase;
  }
  auto opened = Database::open(database, 1);
  if (!opened) {
    logLine("grade6-server: " + opened.error());
    return kExitDatabase;
  }
  auto added = addTeacher(**opened, name, *password);
  if (!added) {
    logLine("grade6-server: add-teacher: " + added.error());
    return kExitTeacher;
  }
  logLine("grade6-server: teacher " + name + " added to " + (*opened)->name());
  return kExitOk;
}

// Puts the rows of a roster's CSV on the teacher's classes, as the upload on the classes page
// does; one line a row.
int addRosterCommand(const std::string& name, const std::string& file, const std::string& database) {
  std::ifstream in(file, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.good() && !in.eof()) {
    logLine("grade6-server: add-roster: cannot read " + file);
    return kExitTeacher;
  }
  if (text.size() > kMaxRosterBytes) {
    logLine("grade6-server: add-roster: " + file + " is over " + std::to_string(kMaxRosterBytes) + " bytes");
    return kExitTeacher;
  }
  auto rows = readRoster(text);
  if (!rows) {
    logLine("grade6-server: add-roster: " + file + ": " + rows.error());
    return kExitTeacher;
  }
  auto opened = Database::open(database, 1);
  if (!opened) {
    logLine("grade6-server: " + opened.error());
    return kExitDatabase;
  }
  return (*opened)->with([&](SqlConnection& c) {
    const std::array<SqlParam, 1> byName{name};
    auto teacher = c.run("SELECT id FROM teachers WHERE name = $1", byName);
    if (!teacher || teacher->empty()) {
      logLine("grade6-server: add-roster: no teacher named " + name);
      return kExitTeacher;
    }
    for (const RosterRow& row : *rows) {
      std::string outcome;
      if (row.name.empty()) outcome = "no name, or not three columns";
      else if (row.className.empty()) outcome = "no class";
      else if (auto klass = classNamed(c, teacher->number(0, 0), row.className); !klass)
        outcome = klass.error();
      else if (auto added = addPupil(c, *klass, row.name, row.id); !added)
        outcome = added.error();
      else
        outcome = "added as " + *added + " to " + row.className;
      logLine("grade6-server: add-roster: line " + std::to_string(row.line) + ": " + row.name + ": " + outcome);
    }
    return kExitOk;
  });
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App cli{"grade6-server: keeps the report cards grade6 posts to /sendkarnameh.php and "
               "serves the teachers' class pages"};
  cli.set_version_flag("--version", "grade6-server " GRADE6_VERSION);
  ServerOptions options;
  std::string listen = "127.0.0.1:8080";
  cli.add_option("--listen", listen, "ADDR:PORT to listen on")->capture_default_str();
  cli.add_option("--database", options.database,
                 "an SQLite file, or a postgresql:// URL")
      ->capture_default_str();
  cli.add_option("--threads", options.threads, "threads that answer requests; 0: one a core")
      ->capture_default_str()
      ->check(CLI::Range(0, 256));
  cli.add_option("--posts-per-minute", options.postsPerMinute,
                 "report posts one address may send a minute; 0: no limit")
      ->capture_default_str()
      ->check(CLI::Range(0.0, 1e9));
  long long requestMs = options.requestTime.count();
  cli.add_option("--request-time", requestMs,
                 "milliseconds a client has to send a whole request")
      ->capture_default_str()
      ->check(CLI::Range(100LL, 600000LL));
  cli.add_option("--proxy", options.proxy,
                 "the address of the proxy in front, whose X-Real-IP and X-Forwarded-Proto "
                 "are believed");
  auto* add = cli.add_subcommand("add-teacher",
                                 "make a teacher's account; the password is read from standard input");
  std::string teacherName, teacherDatabase = options.database;
  add->add_option("NAME", teacherName, "the name the teacher signs in with")->required();
  add->add_option("--database", teacherDatabase, "an SQLite file, or a postgresql:// URL")
      ->capture_default_str();
  auto* roster = cli.add_subcommand("add-roster",
                                    "put the pupils of a roster's CSV (id, name, class) on a "
                                    "teacher's classes");
  std::string rosterTeacher, rosterFile, rosterDatabase = options.database;
  roster->add_option("TEACHER", rosterTeacher, "the teacher whose classes they join")->required();
  roster->add_option("FILE", rosterFile, "the CSV file")->required();
  roster->add_option("--database", rosterDatabase, "an SQLite file, or a postgresql:// URL")
      ->capture_default_str();
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    return cli.exit(error);
  }
  if (add->parsed()) return addTeacherCommand(teacherName, teacherDatabase);
  if (roster->parsed()) return addRosterCommand(rosterTeacher, rosterFile, rosterDatabase);
  auto address = parseListenAddress(listen);
  if (!address) {
    std::cerr << "grade6-server: " << address.error() << '\n';
    return kExitBadValue;
  }
  options.host = address->host;
  options.port = address->port;
  options.requestTime = std::chrono::milliseconds(requestMs);
  return serve(options);
}
