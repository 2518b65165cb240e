/*
 * Starts the real development server on free ports for each test and talks to it as a client
 * would, over TLS for content and plain HTTP for reports. The fixture fills a temporary folder
 * with files and links, starts the server on it and gathers its log lines. The tests then check
 * the answers, the log, the stored reports, and how starting and stopping behave.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <httplib.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/storage/storage.hpp"
#include "store/sql_connection.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/support/test_certificates.hpp"
#include "tools/devserver/dev_server.hpp"

namespace grade6::tools {
namespace {

namespace fs = std::filesystem;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

// Each test gets its own folders, certificates and server, so nothing carries over from one to the
// next.
class DevServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    certificates = g6test::TestCertificates::create(certificateDir.path());
    put("quillora/grd06/olum/f3.zip", "PK archive");
    put("quillora/grd06/sher/sh_f5_a1.movie", R"({"movie": 1})");
    put("panel/friend", "<!DOCTYPE html>\n<p>friend</p>\n");
    put("panel/storage/pictures/banners/default.jpg", "\xff\xd8\xff jpeg");
    put("data.bin", "bytes");
    ASSERT_TRUE(platform::writeWholeFile(outside / "secret.txt", bytes("secret")));
    // Two links lead out of the served folder and must not be followed; the third stays inside and
    // must work.
    fs::create_symlink(outside / "secret.txt", root() / "escape");
    fs::create_directory_symlink(outside.path(), root() / "escape-dir");
    fs::create_symlink(root() / "data.bin", root() / "inside-link");

    // Called from the server's threads while the test reads the lines, hence the mutex here and in
    // log().
    auto started = DevServer::start(options(), [this](const std::string& line) {
      std::lock_guard lock(logMutex);
      logLines.push_back(line);
    });
    ASSERT_TRUE(started) << started.error();
    server = std::move(*started);
  }

  // A subfolder of the temporary folder, so that files such as the report store can lie beside the
  // content without being served.
  fs::path root() const { return folder / "content"; }
  static platform::Bytes bytes(const std::string& text) { return {text.begin(), text.end()}; }
  void put(const std::string& relative, const std::string& content) {
    ASSERT_TRUE(platform::writeWholeFile(root() / relative, bytes(content)));
  }

  // Port 0 lets the system choose, so tests running side by side do not collide.
  DevServer::Options options(int contentPort = 0, int reportPort = 0) const {
    DevServer::Options o;
    o.contentRoot = root();
    o.certFile = certificates.serverCertFile;
    o.keyFile = certificates.serverKeyFile;
    o.contentPort = contentPort;
    o.reportPort = reportPort;
    return o;
  }

  // Trusts only the test's own authority and checks the server's certificate against it, so a
  // wrong certificate shows up as a request without an answer.
  std::unique_ptr<httplib::SSLClient> contentClient() const {
    auto client = std::make_unique<httplib::SSLClient>("127.0.0.1", server->contentPort());
    client->set_ca_cert_path(certificates.caFile.c_str());
    client->enable_server_certificate_verification(true);
    return client;
  }
  httplib::Client reportClient() const {
    return httplib::Client("127.0.0.1", server->reportPort());
  }

  std::vector<std::string> log() {
    std::lock_guard lock(logMutex);
    return logLines;
  }

  g6test::TempDir certificateDir;
  g6test::TempDir folder;
  g6test::TempDir outside;
  g6test::TestCertificates certificates;
  std::mutex logMutex;
  std::vector<std::string> logLines;
  // Last, so that it stops, and its threads stop logging, before the log goes.
  std::unique_ptr<DevServer> server;
};

struct Served {
  std::string path;
  std::string body;
  std::string contentType;
};

TEST_F(DevServerTest, ServesFilesOfTheFolderWithTheirTypes) {
  // The last two cases are about paths: a link that stays inside the folder is followed, and
  // doubled slashes and "." steps still lead to the file.
  const Served cases[] = {
      {"/quillora/grd06/olum/f3.zip", "PK archive", "application/zip"},
      {"/quillora/grd06/sher/sh_f5_a1.movie", R"({"movie": 1})", "application/json"},
      {"/panel/friend", "<!DOCTYPE html>\n<p>friend</p>\n", "text/html; charset=utf-8"},
      {"/panel/storage/pictures/banners/default.jpg", "\xff\xd8\xff jpeg", "image/jpeg"},
      {"/data.bin", "bytes", "application/octet-stream"},
      {"/inside-link", "bytes", "application/octet-stream"},
      {"/quillora//grd06/./olum/f3.zip", "PK archive", "application/zip"},
  };
  auto client = contentClient();
  for (const auto& c : cases) {
    auto answer = client->Get(c.path.c_str());
    ASSERT_TRUE(answer) << c.path << ": " << httplib::to_string(answer.error());
    EXPECT_EQ(answer->status, 200) << c.path;
    EXPECT_EQ(answer->body, c.body) << c.path;
    EXPECT_EQ(answer->get_header_value("Content-Type"), c.contentType) << c.path;
  }
  EXPECT_THAT(log(), Contains("content: GET /quillora/grd06/olum/f3.zip 200"));
}

// The reachability probe asks the root with HEAD.
TEST_F(DevServerTest, RootAnswersTheProbe) {
  auto client = contentClient();
  auto head = client->Head("/");
  ASSERT_TRUE(head);
  EXPECT_EQ(head->status, 200);
  // The root is the exception among folders: it answers 200, while a folder such as "/quillora"
  // gives 404.
  auto get = client->Get("/");
  ASSERT_TRUE(get);
  EXPECT_EQ(get->status, 200);
}

TEST_F(DevServerTest, NothingOutsideTheFolderIsServed) {
  const std::string secret = (outside / "secret.txt").string();
  const std::string paths[] = {
      "/../secret.txt",
      "/quillora/../../" + outside.path().filename().string() + "/secret.txt",
      "/%2e%2e/secret.txt",
      "/quillora/%2E%2E/%2e%2e/secret.txt",
      "/..%2fsecret.txt",
      "/" + secret,  // "//tmp/.../secret.txt"
      "/escape",     // a link to a file outside
      "/escape-dir/secret.txt",
      "/quillora",  // a folder
      "/missing.zip",
  };
  auto client = contentClient();
  for (const auto& path : paths) {
    auto answer = client->Get(path.c_str());
    ASSERT_TRUE(answer) << path;
    EXPECT_EQ(answer->status, 404) << path;
    // Also fails if the error page repeats the requested path, as most of these paths contain the
    // word themselves.
    EXPECT_THAT(answer->body, Not(HasSubstr("secret"))) << path;
  }
}

TEST_F(DevServerTest, ReportPostIsAnsweredAndLogged) {
  auto client = reportClient();
  httplib::Params form{{"id1", "null"}, {"kar1", "0,4,2"}, {"grade1", "grd06"}};
  auto answer = client.Post("/sendkarnameh.php", form);
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 200);
  EXPECT_EQ(answer->body, "status=ok");
  EXPECT_EQ(answer->get_header_value("Content-Type"), "application/x-www-form-urlencoded");
  // The line lists id1, kar1 and grade1 in this order, whatever order the form carries them in.
  EXPECT_THAT(log(), Contains("report: id1=null kar1=0,4,2 grade1=grd06"));
}

TEST_F(DevServerTest, ReportPostsAreKeptOneRowEach) {
  // The server from SetUp keeps no reports, so it is replaced by one with a store. The store is a
  // new file, which is why the numbering in the log starts at #1.
  server->stop();
  DevServer::Options o = options();
  o.reportStore = folder.path() / "reports.sqlite";
  auto started = DevServer::start(o, [this](const std::string& line) {
    std::lock_guard lock(logMutex);
    logLines.push_back(line);
  });
  ASSERT_TRUE(started) << started.error();
  server = std::move(*started);
  auto client = reportClient();
  for (const char* kar1 : {"0,4,2", "1,1,1"})
    ASSERT_TRUE(client.Post("/sendkarnameh.php",
                            httplib::Params{{"id1", "7"}, {"kar1", kar1}, {"grade1", "grd06"}}));
  EXPECT_THAT(log(), Contains("report #1: id1=7 kar1=0,4,2 grade1=grd06"));
  EXPECT_THAT(log(), Contains("report #2: id1=7 kar1=1,1,1 grade1=grd06"));
  // Opened on its own connection while the server still runs, so the rows must already be written
  // when the answer arrives.
  SqlConnection kept;
  ASSERT_TRUE(kept.open(folder.path() / "reports.sqlite"));
  auto rows = kept.run("SELECT id1, kar1, grade1 FROM reports ORDER BY rowid");
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->rows.size(), 2u);
  // Rows count from 0, so this is the second post.
  EXPECT_EQ(rows->value(1, "kar1"), "1,1,1");
}

TEST_F(DevServerTest, ReportWithoutItsFieldsIsRefused) {
  auto client = reportClient();
  auto answer = client.Post("/sendkarnameh.php", httplib::Params{{"id1", "7"}});
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 400);
  // Names each absent field, separated by commas; id1 was sent and so is not listed.
  EXPECT_EQ(answer->body, "status=error&missing=kar1,grade1");
  // Reports go to the report port only, and content to the content port only.
  auto misplaced = contentClient()->Post("/sendkarnameh.php", httplib::Params{});
  ASSERT_TRUE(misplaced);
  EXPECT_NE(misplaced->status, 200);
  auto noContent = client.Get("/quillora/grd06/olum/f3.zip");
  ASSERT_TRUE(noContent);
  EXPECT_EQ(noContent->status, 404);
}

TEST_F(DevServerTest, StartFailsOnATakenPortOrMissingFiles) {
  // The fixture's server still holds this port, so the second start must fail with a message
  // instead of sharing it.
  auto taken = DevServer::start(options(server->contentPort(), 0), {});
  ASSERT_FALSE(taken);
  EXPECT_THAT(taken.error(), HasSubstr("cannot listen on 127.0.0.1:"));

  // Each failing case begins from fresh, working options, so only the one changed setting can be
  // the cause.
  auto noCertificate = options();
  noCertificate.certFile = folder / "none.pem";
  EXPECT_FALSE(DevServer::start(noCertificate, {}));
  auto noFolder = options();
  noFolder.contentRoot = folder / "none";
  EXPECT_FALSE(DevServer::start(noFolder, {}));
}

TEST_F(DevServerTest, StopEndsBothServers) {
  server->stop();
  // Built after the stop, so contentPort() must still give the old number then. The result is
  // false only when no answer came at all; an error status would count as an answer.
  auto content = contentClient();
  content->set_connection_timeout(2);
  EXPECT_FALSE(content->Get("/"));
  auto report = reportClient();
  EXPECT_FALSE(report.Post("/sendkarnameh.php", httplib::Params{}));
  server->stop();  // a second stop changes nothing
}

}  // namespace
}  // namespace grade6::tools
