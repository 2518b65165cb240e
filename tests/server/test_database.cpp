#include "tests/server/test_database.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>

#include "server/database.hpp"

namespace g6test {

namespace {

namespace fs = std::filesystem;

// The newest PostgreSQL of Debian's layout (/usr/lib/postgresql/15/bin), or none.
fs::path postgresBin() {
  fs::path best;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", error))
    if (fs::exists(entry.path() / "bin/initdb") && fs::exists(entry.path() / "bin/pg_ctl") &&
        (best.empty() || entry.path().filename().string() > best.parent_path().filename().string()))
      best = entry.path() / "bin";
  return best;
}

// PostgreSQL refuses to run as root: then its programs run as nobody.
std::string asPostgresUser(const std::string& command) {
  if (::geteuid() != 0) return command;
  return "runuser -u nobody -- " + command;
}

int run(const std::string& command) {
  int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A cluster made once by initdb beside the tests, copied by each test process: initdb takes
// seconds, a copy moments.
bool ensureTemplate(const fs::path& bin, const fs::path& folder) {
  fs::create_directories(folder.parent_path());
  int lock = ::open((folder.string() + ".lock").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
  if (lock < 0) return false;
  ::flock(lock, LOCK_EX);
  bool ready = fs::exists(folder / "PG_VERSION") && fs::exists(folder.string() + ".done");
  if (!ready) {
    fs::remove_all(folder);
    fs::create_directories(folder);
    if (::geteuid() == 0) run("chown nobody:nogroup " + folder.string());
    ready = run(asPostgresUser((bin / "initdb").string() + " -D " + folder.string() +
                               " -U grade6 -A trust -E UTF8 --locale=C.UTF-8 --no-sync > " +
                               folder.string() + ".log 2>&1")) == 0;
    if (ready) std::ofstream(folder.string() + ".done") << "made\n";
  }
  ::flock(lock, LOCK_UN);
  ::close(lock);
  return ready;
}

// This process's cluster, started at its first use and stopped when the process ends.
class Cluster {
 public:
  static Cluster* instance() {
    static Cluster cluster;
    return cluster.running_ ? &cluster : nullptr;
  }
  ~Cluster() {
    if (running_)
      run(asPostgresUser((bin_ / "pg_ctl").string() + " -D " + data_.string() +
                         " -m immediate -w stop > /dev/null 2>&1"));
  }

  // A database of its own for one test.
  std::string newDatabase() {
    static std::atomic<int> counter{0};
    const std::string name = "t" + std::to_string(++counter);
    auto admin = grade6::server::Database::open(url("postgres"), 1);
    if (!admin) return {};
    auto made = (*admin)->with([&](grade6::server::SqlConnection& connection) {
      return connection.script("CREATE DATABASE " + name);
    });
    return made ? url(name) : std::string();
  }

  std::string url(const std::string& database) const {
    return "postgresql:///" + database + "?host=" + folder_->path().string() + "&user=grade6";
  }
  const fs::path& folder() const { return folder_->path(); }

 private:
  Cluster() {
    bin_ = postgresBin();
    if (bin_.empty()) return;
    // Beside the tests' other temporary folders, where the unprivileged user reaches it
    // whatever the checkout's folders allow; one per build.
    const fs::path templ = fs::temp_directory_path() /
                           ("g6-pg-template-" + std::to_string(std::hash<std::string>{}(G6_TEST_BUILD)));
    if (!ensureTemplate(bin_, templ)) return;
    folder_ = std::make_unique<TempDir>("g6pg");
    data_ = folder_->path() / "data";
    if (run("cp -a " + templ.string() + " " + data_.string()) != 0) return;
    if (::geteuid() == 0) run("chown nobody:nogroup " + folder_->path().string());
    // Its socket in the folder, no TCP; fsync stays on, so that a commit is as durable as on
    // a school's server.
    const std::string options = "-k " + folder_->path().string() +
                                " -c listen_addresses= -c max_connections=200";
    running_ = run(asPostgresUser((bin_ / "pg_ctl").string() + " -D " + data_.string() +
                                  " -o \"" + options + "\" -l " + (folder_->path() / "log").string() +
                                  " -w -t 60 start > /dev/null 2>&1")) == 0;
  }

  fs::path bin_, data_;
  std::unique_ptr<TempDir> folder_;
  bool running_ = false;
};

}  // namespace

std::string kindName(DatabaseKind kind) {
  return kind == DatabaseKind::Sqlite ? "Sqlite" : "Postgresql";
}

std::unique_ptr<TestDatabase> TestDatabase::make(DatabaseKind kind) {
  if (kind == DatabaseKind::Sqlite) {
    auto folder = std::make_unique<TempDir>("g6server");
    std::string where = (folder->path() / "reports.sqlite").string();
    return std::unique_ptr<TestDatabase>(new TestDatabase(kind, where, std::move(folder)));
  }
  Cluster* cluster = Cluster::instance();
  if (!cluster) return nullptr;
  std::string where = cluster->newDatabase();
  if (where.empty()) return nullptr;
  return std::unique_ptr<TestDatabase>(new TestDatabase(kind, where, nullptr));
}

std::string TestDatabase::whyNot(DatabaseKind kind) {
  if (!installed(kind))
    return "PostgreSQL's initdb and pg_ctl are not installed (scripts/setup installs postgresql)";
  return kindName(kind) + ": the private cluster did not start (see " +
         (fs::temp_directory_path() / "g6-pg-template-*.log").string() + ")";
}

bool TestDatabase::installed(DatabaseKind kind) {
  return kind == DatabaseKind::Sqlite || !postgresBin().empty();
}

TestDatabase::TestDatabase(DatabaseKind kind, std::string where, std::unique_ptr<TempDir> folder)
    : kind_(kind), where_(std::move(where)), folder_(std::move(folder)) {}

TestDatabase::~TestDatabase() = default;

}  // namespace g6test
