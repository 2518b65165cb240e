// One long run of the app in this process: 1,000 modules opened and closed and 200 lessons
// downloaded from the sample content, served by the development server in a process of its
// own. Open files and memory are sampled after every round and must stay flat once warmed up;
// at rest the app holds no connection to the server.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "../app/app_harness.hpp"
#include "lessons/lesson_items.hpp"
#include "tests/support/child_process.hpp"
#include "tests/support/open_connections.hpp"
#include "tests/support/test_certificates.hpp"

#if defined(__SANITIZE_ADDRESS__)
// From the sanitizer's run-time library; GCC ships no header for it.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace grade6 {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kRounds = 40;
constexpr int kDownloadsPerRound = 5;  // 200 in all
constexpr int kModulesPerRound = 25;   // 1,000 in all
constexpr int kWarmUpRounds = 4;
// What the heap may grow by from the end of the warm-up to the end of the run.
constexpr std::int64_t kHeapSlack = 1 << 20;

// Bytes the program holds on its heap. The sanitizer's allocator replaces malloc's, so under it
// malloc's own figures say nothing.
std::int64_t heapBytes() {
#if defined(__SANITIZE_ADDRESS__)
  return static_cast<std::int64_t>(__sanitizer_get_current_allocated_bytes());
#else
  struct mallinfo2 info = mallinfo2();
  return static_cast<std::int64_t>(info.uordblks + info.hblkhd);
#endif
}

int openFiles() {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) ++count;
  return count;
}

std::int64_t residentKiB() {
  std::ifstream status("/proc/self/status");
  std::string word;
  while (status >> word)
    if (word == "VmRSS:") {
      std::int64_t kib = 0;
      status >> kib;
      return kib;
    }
  return -1;
}

struct Sample {
  int round;
  int files;
  int connections;  // to the server
  std::int64_t heap;
  std::int64_t rssKiB;
};

class LongRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    certificates = g6test::TestCertificates::create(certificateDir.path());
    const auto log = certificateDir / "devserver.log";
    server = std::make_unique<g6test::ChildProcess>(
        std::vector<std::string>{G6_DEVSERVER, "--content", G6_SAMPLE_CONTENT, "--cert",
                                 certificates.serverCertFile.string(), "--key",
                                 certificates.serverKeyFile.string(), "--port", "0",
                                 "--report-port", "0"},
        log);
    // The server names its port in its first line, written in pieces: it is read once whole.
    const std::string marker = "content and portal on https://127.0.0.1:";
    auto deadline = Clock::now() + 20s;
    std::string text;
    while (Clock::now() < deadline) {
      std::ifstream in(log);
      if (std::getline(in, text) && !in.eof() && text.find(marker) != std::string::npos) break;
      std::this_thread::sleep_for(10ms);
    }
    auto at = text.find(marker);
    ASSERT_NE(at, std::string::npos) << text;
    port = std::stoi(text.substr(at + marker.size()));
    host = "127.0.0.1:" + std::to_string(port);
  }

  g6test::TempDir certificateDir;
  g6test::TestCertificates certificates;
  std::unique_ptr<g6test::ChildProcess> server;
  int port = 0;
  std::string host;
};

TEST_F(LongRunTest, AThousandModulesAndTwoHundredDownloadsKeepOpenFilesAndMemoryFlat) {
  ServerSettings servers;
  servers.contentHost = servers.portalHost = host;
  testing::AppHarness app(testing::AppHarness::Mode::Granted, servers,
                          certificates.caFile.string());
  app.startToMainMenu();
  ASSERT_TRUE(g6test::deliverUntil(app.loop, [&] {
    return app.shell->catalogue().packsReady() && app.loop.workInFlight() == 0;
  }));

  const auto items = app.shell->catalogue().items();
  const auto modules = app.shell->items().items();
  std::vector<Sample> samples;
  auto sample = [&](int round) {
    app.log.clear();  // the recorder is the test's, not the app's
    samples.push_back(
        {round, openFiles(), g6test::openConnectionsTo(port), heapBytes(), residentKiB()});
  };
  const auto begun = Clock::now();
  sample(-1);
  int downloads = 0, opened = 0;
  std::size_t nextModule = 0;
  for (int round = 0; round < kRounds; ++round) {
    for (int n = 0; n < kDownloadsPerRound; ++n, ++downloads) {
      const LessonRecord& item = *items[downloads % items.size()];
      // After the first pass each lesson comes again, from nothing.
      ASSERT_TRUE(app.storage.removeAll(item.marker));
      ASSERT_TRUE(app.shell->handlers().call(item.downloadHandler)) << item.downloadHandler;
      ASSERT_TRUE(g6test::deliverUntilQuiet(app.loop)) << item.serverPath;
      ASSERT_TRUE(app.storage.exists(item.marker)) << item.marker;
    }
    for (int n = 0; n < kModulesPerRound; ++n, ++opened) {
      // The next module whose lesson is in storage.
      const LessonItem* module = nullptr;
      while (!module) {
        const LessonItem& candidate = modules[nextModule++ % modules.size()];
        if (app.storage.exists(candidate.modulePath + ".movie")) module = &candidate;
      }
      app.shell->tarnsationfxto(module->hostScreen);
      ASSERT_TRUE(app.shell->handlers().call(module->handler)) << module->handler;
      app.advance(50);
      ASSERT_EQ(app.label(), "loader") << module->controlName;
      app.shell->back_Clicked();
      ASSERT_EQ(app.label(), module->hostScreen) << module->controlName;
    }
    sample(round);
  }
  const auto seconds = std::chrono::duration<double>(Clock::now() - begun).count();
  EXPECT_EQ(downloads, 200);
  EXPECT_EQ(opened, 1000);

  const Sample& start = samples.front();
  const Sample& warm = samples[kWarmUpRounds];
  const Sample& end = samples.back();
  for (const Sample& s : samples) {
    std::cout << "round " << s.round << ": " << s.files << " open files, " << s.connections
              << " connections, heap " << s.heap << " bytes, resident " << s.rssKiB << " KiB\n";
    if (s.round >= warm.round) {
      EXPECT_EQ(s.files, warm.files) << "round " << s.round;
    }
    // Every download's connection closes with it, before the lesson is ready.
    if (s.round >= 0) EXPECT_EQ(s.connections, 0) << "round " << s.round;
  }
  EXPECT_LE(end.heap - warm.heap, kHeapSlack);
  std::cout << "long run: " << seconds << " s; open files " << start.files << " / " << warm.files
            << " / " << end.files << "; heap " << start.heap << " / " << warm.heap << " / "
            << end.heap << " bytes; resident " << start.rssKiB << " / " << warm.rssKiB << " / "
            << end.rssKiB << " KiB (start / after warm-up / end)\n";
}

}  // namespace
}  // namespace grade6
