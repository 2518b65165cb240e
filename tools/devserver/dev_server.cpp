/*
 * Runs an HTTPS server for content files and a plain HTTP server for report posts, each on a
 * listening thread of its own. start() checks the options, sets up both servers with their
 * handlers and binds both ports before a thread begins, so a port that cannot be had comes back as
 * an error to the caller. Handlers and loggers share one Servers object, where a mutex keeps log
 * lines apart. stop() ends both listeners and then joins their threads.
 */
#include "tools/devserver/dev_server.hpp"

#include <httplib.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>

#include "tools/devserver/content_files.hpp"
#include "tools/devserver/report_store.hpp"

namespace grade6::tools {

namespace {

constexpr const char* kReportPath = "/sendkarnameh.php";
constexpr const char* kReportFields[] = {"id1", "kar1", "grade1"};
constexpr const char* kFormType = "application/x-www-form-urlencoded";

// Takes the whole file into memory, in binary mode so that archives and pictures keep their bytes.
std::optional<std::string> readFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Binds to `port`, or to a free one for 0; the port bound, or 0.
int bindPort(httplib::Server& server, const std::string& host, int port) {
  // The library reports a failed bind to any port as -1; max() turns that into the 0 that start()
  // tests for.
  if (port == 0) return std::max(0, server.bind_to_any_port(host.c_str()));
  return server.bind_to_port(host.c_str(), port) ? port : 0;
}

}  // namespace

// What the request handlers, the loggers and the two listening threads work on. A null `reports`
// means that posts are only logged.
struct DevServer::Servers {
  ContentFiles files;
  std::unique_ptr<ReportStore> reports;
  Log log;
  std::mutex logMutex;
  std::unique_ptr<httplib::SSLServer> content;
  std::unique_ptr<httplib::Server> report;
  // 0 until start() has bound the port; afterwards the real one, also when the options asked for
  // 0.
  int contentPort = 0;
  int reportPort = 0;
  std::thread contentThread;
  std::thread reportThread;

  explicit Servers(const Options& options, Log log)
      : files(options.contentRoot), log(std::move(log)) {}

  void write(const std::string& line) {
    // Requests of both servers end up here from different threads; the lock makes the log calls
    // follow one another. An empty log function is skipped, since calling it would throw.
    std::lock_guard lock(logMutex);
    if (log) log(line);
  }

  void serveContent(const httplib::Request& request, httplib::Response& response) {
    if (request.path == "/") {
      response.set_content("grade6 development server\n", "text/plain; charset=utf-8");
      return;
    }
    auto file = files.resolve(request.path);
    // A path that resolves to nothing and a file that cannot be opened both end as the same 404.
    auto content = file ? readFile(*file) : std::nullopt;
    if (!content) {
      response.status = 404;
      response.set_content("not found\n", "text/plain; charset=utf-8");
      return;
    }
    // The type must be found before the next line moves the content away, because it may depend on
    // the first characters.
    std::string type = ContentFiles::contentType(*file, *content);
    response.set_content(std::move(*content), type);
  }

  void answerReport(const httplib::Request& request, httplib::Response& response) {
    std::string fields;
    std::string missing;
    // Goes on after a missing field, so that the reply names all of them: a post with only kar1
    // gets "id1,grade1", and the log still shows the kar1 that came.
    for (const char* name : kReportFields) {
      if (!request.has_param(name)) {
        missing += missing.empty() ? name : std::string(",") + name;
        continue;
      }
      fields += std::string(" ") + name + "=" + request.get_param_value(name);
    }
    if (!missing.empty()) {
      write("report refused, missing " + missing + ":" + fields);
      response.status = 400;
      response.set_content("status=error&missing=" + missing, kFormType);
      return;
    }
    // Without a store, logging the post is enough for "ok". With one, "ok" is sent only once the
    // row is written, and a failed insert becomes a 500 whose cause goes to the log, not to the
    // client.
    if (!reports) {
      write("report:" + fields);
    } else if (auto row =
                   reports->add(request.get_param_value("id1"), request.get_param_value("kar1"),
                                request.get_param_value("grade1"));
               row) {
      write("report #" + std::to_string(*row) + ":" + fields);
    } else {
      write("report not stored (" + row.error() + "):" + fields);
      response.status = 500;
      response.set_content("status=error", kFormType);
      return;
    }
    response.set_content("status=ok", kFormType);
  }

  void listen() {
    contentThread = std::thread([this] { content->listen_after_bind(); });
    reportThread = std::thread([this] { report->listen_after_bind(); });
    // stop() before a server runs would leave it accepting for ever.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Waits until both servers run; the ten-second limit keeps start() from hanging when one of
    // them never does.
    while ((!content->is_running() || !report->is_running()) &&
           std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  void stop() {
    // Both servers are told to stop before either thread is waited for. The null and joinable()
    // tests let this run on a half-built object and a second time, as when the destructor follows
    // an explicit stop().
    if (content) content->stop();
    if (report) report->stop();
    if (contentThread.joinable()) contentThread.join();
    if (reportThread.joinable()) reportThread.join();
  }
};

platform::Result<std::unique_ptr<DevServer>> DevServer::start(Options options, Log log) {
  // A write to a connection the client has closed must fail, not end the process.
  std::signal(SIGPIPE, SIG_IGN);
  std::error_code error;
  if (!std::filesystem::is_directory(options.contentRoot, error))
    return platform::Error{"no content folder " + options.contentRoot.string()};
  for (const auto& file : {options.certFile, options.keyFile})
    if (!std::filesystem::is_regular_file(file, error))
      return platform::Error{"no certificate file " + file.string()};

  auto servers = std::make_unique<Servers>(options, std::move(log));
  // The lambdas below keep this plain pointer. It stays good when the unique_ptr moves into the
  // DevServer, since the object itself does not move.
  Servers* s = servers.get();
  if (!options.reportStore.empty()) {
    auto store = ReportStore::open(options.reportStore);
    if (!store) return platform::Error{"cannot keep the reports: " + store.error()};
    s->reports = std::move(*store);
  }
  s->content =
      std::make_unique<httplib::SSLServer>(options.certFile.c_str(), options.keyFile.c_str());
  // The constructor of the SSL server cannot return an error; a certificate or key that it could
  // not load shows only here.
  if (!s->content->is_valid())
    return platform::Error{"cannot use the certificate " + options.certFile.string() +
                           " with the key " + options.keyFile.string()};
  s->report = std::make_unique<httplib::Server>();

  auto logRequest = [s](const char* server) {
    return [s, server](const httplib::Request& request, const httplib::Response& response) {
      s->write(std::string(server) + ": " + request.method + " " + request.path + " " +
               std::to_string(response.status));
    };
  };
  // The pattern takes every GET path; serveContent() tells "/" from files and answers the rest
  // with 404.
  s->content->Get(".*", [s](const httplib::Request& request, httplib::Response& response) {
    s->serveContent(request, response);
  });
  s->content->set_logger(logRequest("content"));
  s->report->Post(kReportPath, [s](const httplib::Request& request, httplib::Response& response) {
    s->answerReport(request, response);
  });
  s->report->set_logger(logRequest("report"));
  for (httplib::Server* server :
       {static_cast<httplib::Server*>(s->content.get()), s->report.get()}) {
    server->set_keep_alive_timeout(1);  // so that stop() does not wait on idle connections
    // Address reuse after a restart, but never a second server on a port that one holds (the
    // library's default would share the port and split the requests between the two).
    server->set_socket_options([](socket_t socket) {
      int yes = 1;
      setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
  }

  // Binding apart from listening makes the real port known here, before any thread exists. A
  // failure up to this point can simply return, as there is nothing to join.
  s->contentPort = bindPort(*s->content, options.host, options.contentPort);
  if (s->contentPort == 0)
    return platform::Error{"cannot listen on " + options.host + ":" +
                           std::to_string(options.contentPort)};
  s->reportPort = bindPort(*s->report, options.host, options.reportPort);
  if (s->reportPort == 0)
    return platform::Error{"cannot listen on " + options.host + ":" +
                           std::to_string(options.reportPort)};
  // Comes last: from here on requests arrive on other threads, so handlers, store and ports must
  // already be in place.
  s->listen();
  return std::unique_ptr<DevServer>(new DevServer(std::move(servers)));
}

DevServer::DevServer(std::unique_ptr<Servers> servers) : servers_(std::move(servers)) {}

// The threads must be joined before Servers goes, because destroying a std::thread that is still
// joinable terminates the process.
DevServer::~DevServer() {
  stop();
}

int DevServer::contentPort() const {
  return servers_->contentPort;
}

int DevServer::reportPort() const {
  return servers_->reportPort;
}

void DevServer::stop() {
  servers_->stop();
}

}  // namespace grade6::tools
