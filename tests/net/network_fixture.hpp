#pragma once
// The fixture of the network tests: a loop on the manual clock, a Network that trusts a CA made
// for the test, and an HTTPS server on 127.0.0.1 whose certificate that CA signed.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/net/network.hpp"
#include "tests/support/closed_port.hpp"
#include "tests/support/loop_pump.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/support/test_server.hpp"

namespace g6test {

inline platform::Bytes pattern(std::size_t size, std::uint8_t seed) {
  platform::Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(seed + i * 31);
  return bytes;
}

// What one transfer's handlers saw, in order.
struct Recorder {
  std::vector<std::pair<std::uint64_t, std::uint64_t>> progress;
  std::optional<platform::Bytes> body;
  std::optional<platform::TransferError> error;
  int finals = 0;

  platform::TransferHandlers handlers() {
    return {
        [this](std::uint64_t loaded, std::uint64_t total) { progress.emplace_back(loaded, total); },
        [this](platform::Bytes bytes) {
          body = std::move(bytes);
          ++finals;
        },
        [this](const platform::TransferError& failure) {
          error = failure;
          ++finals;
        },
        std::nullopt};
  }
  std::string errorText() const { return error ? error->text : "no error"; }
};

class NetworkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    certificates = TestCertificates::create(dir / "ca");
    server = TestServer::https(certificates);
    network = makeNetwork(certificates.caFile.string());
  }

  std::unique_ptr<platform::Network> makeNetwork(const std::string& caFile,
                                                 platform::NetworkSettings settings = {}) {
    auto made = platform::Network::create(loop, caFile, settings);
    EXPECT_TRUE(made.ok()) << made.error();
    return made.ok() ? std::move(*made) : nullptr;
  }

  // A server whose certificate comes from a CA the client does not trust.
  std::unique_ptr<TestServer> strangerServer() {
    return TestServer::https(TestCertificates::create(dir / "other-ca"));
  }

  std::string refusedUrl() { return closedPort.url("/"); }

  // Runs one GET to its end (or `deadline`) and tells what the handlers saw.
  Recorder getOnce(platform::Network& via, const std::string& url,
                   std::chrono::milliseconds deadline = kEventDeadline) {
    Recorder seen;
    auto transfer = via.get(url, seen.handlers());
    EXPECT_TRUE(deliverUntil(
        loop, [&] { return seen.finals > 0; }, deadline))
        << url;
    transfer.reset();
    return seen;
  }

  // Runs one probe to its report.
  std::optional<platform::Reachability> probeOnce(
      const std::string& url,
      std::chrono::milliseconds limit = platform::Network::kProbeTimeLimit) {
    std::vector<platform::Reachability> reports;
    auto probe = network->probe(
        url, [&](platform::Reachability r) { reports.push_back(r); }, limit);
    EXPECT_TRUE(deliverUntil(loop, [&] { return !reports.empty(); }));
    deliverFor(loop, std::chrono::milliseconds(50));
    EXPECT_EQ(reports.size(), 1u);
    EXPECT_TRUE(probe->reported());
    EXPECT_EQ(loop.workInFlight(), 0);
    return reports.empty() ? std::nullopt : std::optional(reports.front());
  }

  TempDir dir;
  platform::ManualClock clock;
  platform::EventLoop loop{clock};
  TestCertificates certificates;
  std::unique_ptr<TestServer> server;
  std::unique_ptr<platform::Network> network;
  ClosedPort closedPort;
};

}  // namespace g6test
