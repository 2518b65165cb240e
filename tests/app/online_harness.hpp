#pragma once
// An app whose content and portal server is a real HTTPS server on 127.0.0.1, made by the test
// with a CA of its own, and helpers to build the archives it serves.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app_harness.hpp"
#include "platform/zip/zip_writer.hpp"
#include "tests/support/closed_port.hpp"
#include "tests/support/loop_pump.hpp"
#include "tests/support/test_server.hpp"

namespace grade6::testing {

class OnlineAppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    certificates = g6test::TestCertificates::create(certificateDir.path());
    server = g6test::TestServer::https(certificates);
    ServerSettings servers;
    servers.contentHost = servers.portalHost = server->hostPort();
    // Unreachable: a port that refuses every connection and that no other test can take.
    if (offline) servers.contentHost = "127.0.0.1:" + std::to_string(closedPort.port());
    app = std::make_unique<AppHarness>(AppHarness::Mode::Granted, servers,
                                       certificates.caFile.string());
  }

  void makePacksReady() {
    ASSERT_TRUE(app->storage.makeFolder("orvin/grd06/tashvigh"));
    ASSERT_TRUE(app->storage.makeFolder("orvin/grd06/tizer"));
  }

  platform::DisplayObject* control(const std::string& name) {
    return app->stage.screen().find(name);
  }
  bool shown(const std::string& name) {
    auto* c = control(name);
    return c && c->visibleOnDisplay();
  }
  void tap(const std::string& name) {
    auto* c = app->stage.findVisible(name);
    ASSERT_NE(c, nullptr) << name;
    auto centre = c->localToGlobal(c->bounds().centre());
    app->stage.pointerDown(centre);
    app->stage.pointerUp(centre);
  }
  bool deliverUntil(const std::function<bool()>& done) {
    return g6test::deliverUntil(app->loop, done);
  }
  bool deliverUntilQuiet() { return g6test::deliverUntilQuiet(app->loop); }
  // Requests for content archives, leaving out the banner step's probe and picture.
  std::size_t contentRequests() const {
    std::size_t count = 0;
    for (const auto& request : server->requests())
      if (request.path.starts_with("/quillora/")) ++count;
    return count;
  }

  // A module document, as small as the format allows.
  static std::string movie(const std::string& name) {
    return R"({"movie": 1, "width": 800, "height": 600, "frames": 10, "name": ")" + name + "\"}";
  }
  // An archive of (name, content) entries; a name ending in "/" is a folder.
  platform::Bytes archiveOf(const std::vector<std::pair<std::string, std::string>>& entries,
                            bool stored = false) {
    auto file = scratch.path() / ("archive" + std::to_string(++archives) + ".zip");
    auto writer = platform::ZipWriter::create(file);
    EXPECT_TRUE(writer);
    for (const auto& [name, content] : entries) {
      if (!name.empty() && name.back() == '/')
        EXPECT_TRUE(writer->addFolder(name));
      else
        EXPECT_TRUE(writer->addFile(
            name, platform::Bytes(content.begin(), content.end()),
            stored ? platform::ZipWriter::Method::Store : platform::ZipWriter::Method::Deflate));
    }
    EXPECT_TRUE(writer->close());
    return *platform::readWholeFile(file);
  }
  // A folder lesson's archive: the folder and one module per name inside it.
  platform::Bytes folderLesson(const std::string& folder, const std::vector<std::string>& modules,
                               bool stored = false) {
    std::vector<std::pair<std::string, std::string>> entries{{folder + "/", ""}};
    for (const auto& m : modules) entries.push_back({folder + "/" + m + ".movie", movie(m)});
    return archiveOf(entries, stored);
  }
  platform::Bytes moduleArchive(const std::string& module) {
    return archiveOf({{module + ".movie", movie(module)}});
  }

  bool offline = false;  // set by a fixture's constructor
  g6test::ClosedPort closedPort;
  g6test::TempDir certificateDir;
  g6test::TempDir scratch;
  int archives = 0;
  g6test::TestCertificates certificates;
  std::unique_ptr<g6test::TestServer> server;
  std::unique_ptr<AppHarness> app;
};

}  // namespace grade6::testing
