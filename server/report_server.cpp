/*
 * Assembles the server, routes its requests and takes it down in order. Report posts are handled
 * directly in the listener's handler and answered after their commit, while all other paths are
 * passed to a separate pool of page workers. Everything the handler touches lives in one Parts
 * object, which must be complete before the listener starts and outlast its threads.
 */
#include "server/report_server.hpp"

#include <algorithm>
#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>

#include "platform/usable_cores.hpp"
#include "server/rate_limit.hpp"
#include "server/report_post.hpp"
#include "server/report_queue.hpp"
#include "server/report_receiver.hpp"
#include "server/secrets.hpp"
#include "server/teacher_pages.hpp"

namespace grade6::server {

namespace {

// The pages wait on the database and on password hashes: threads of their own, so that the
// posts never wait behind them.
constexpr std::size_t kPageWorkers = 4;

}  // namespace

// Declared in order of dependence: members are destroyed in reverse, so the queue goes before the
// database it refers to, also when `start` gives up halfway.
struct ReportServer::Parts {
  std::unique_ptr<Database> database;
  std::unique_ptr<ReportQueue> queue;
  std::unique_ptr<RateLimit> limit;
  std::unique_ptr<ReportReceiver> receiver;
  std::unique_ptr<TeacherPages> pages;
  std::unique_ptr<boost::asio::thread_pool> pageWorkers;
  std::unique_ptr<HttpServer> http;
};

platform::Result<std::unique_ptr<ReportServer>> ReportServer::start(const ServerOptions& options,
                                                                   LogLine log) {
  // With 0 asked for, 12 usable cores give 8 threads; a number set in the options is taken as it
  // is, without the cap.
  const std::size_t threads =
      options.threads ? options.threads : std::clamp<std::size_t>(platform::usableCores(), 1, 8);
  if (!startSecrets()) return platform::Error{"libsodium cannot start"};
  auto parts = std::make_unique<Parts>();
  // A connection for each request thread, each page worker and each committer.
  auto database = Database::open(options.database, threads + kPageWorkers + ReportQueue::kPostgresqlCommitters);
  if (!database) return platform::Error{database.error()};
  parts->database = std::move(*database);
  parts->queue = std::make_unique<ReportQueue>(*parts->database);
  parts->limit = std::make_unique<RateLimit>(options.postsPerMinute);
  parts->receiver = std::make_unique<ReportReceiver>(*parts->queue, *parts->limit);
  parts->pages = std::make_unique<TeacherPages>(*parts->database);
  parts->pageWorkers = std::make_unique<boost::asio::thread_pool>(kPageWorkers);

  HttpServer::Options http;
  http.host = options.host;
  http.port = options.port;
  http.threads = threads;
  http.requestTime = options.requestTime;
  http.proxy = options.proxy;
  http.maxConnections = options.maxConnections;
  http.bodyLimit = [](std::string_view path) {
    return path == kReportPath ? kMaxPostBytes : TeacherPages::bodyLimit(path);
  };
  // The handler keeps a plain pointer. Moving `parts` into the ReportServer later changes the
  // owner, not the object's address, so the pointer stays good.
  Parts* raw = parts.get();
  auto listener = HttpServer::start(
      http,
      [raw](HttpRequest&& request, Reply reply) {
        if (request.path == kReportPath) return raw->receiver->receive(std::move(request), reply);
        // The request moves into the task, since the task can run after this handler has returned.
        boost::asio::post(*raw->pageWorkers,
                          [raw, request = std::move(request), reply = std::move(reply)] {
                            reply(raw->pages->handle(request));
                          });
      },
      std::move(log));
  if (!listener) return platform::Error{listener.error()};
  parts->http = std::move(*listener);
  // The constructor is private, which make_unique cannot reach.
  return std::unique_ptr<ReportServer>(new ReportServer(std::move(parts)));
}

ReportServer::ReportServer(std::unique_ptr<Parts> parts) : parts_(std::move(parts)) {}

ReportServer::~ReportServer() {
  stop();
}

std::size_t ReportServer::openConnections() const {
  return parts_->http->openConnections();
}

int ReportServer::port() const {
  return parts_->http->port();
}

Database& ReportServer::database() {
  return *parts_->database;
}

void ReportServer::stop() {
  // A null listener means `stop` has already run, as when the destructor follows an explicit call.
  if (!parts_->http) return;
  // The listener's threads end first, then the queue commits what it holds (its answers go
  // nowhere now), and the connections close with the listener.
  parts_->http->stop();
  // Waits for the page tasks already posted; they still use the pages and the database.
  parts_->pageWorkers->join();
  // The queue's destructor commits what waits and runs those posts' callbacks, so the listener
  // their replies came from is released only afterwards.
  parts_->queue.reset();
  parts_->http.reset();
}

}  // namespace grade6::server
