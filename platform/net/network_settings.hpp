#pragma once
// Limits the HTTP layer applies to every transfer, so that no answer from the network can
// exhaust memory or keep a transfer under way for ever.

#include <chrono>
#include <cstdint>

namespace platform {

struct NetworkSettings {
  // A body announced or received beyond this many bytes fails the transfer (kind Io) before
  // it is held.
  std::uint64_t maxBodyBytes = std::uint64_t{1} << 30;
  // A connection on which no byte arrives for this long, while connecting, in the TLS
  // handshake or waiting for the answer, is broken: the transfer fails (kind Io). Whole
  // seconds, at least one. There is no limit on the whole transfer.
  std::chrono::seconds idleTimeout{60};
  // A probe's connection is kept this long after its answer, for the download that follows it;
  // then, once nothing is in flight, it is closed. Every other connection closes with its
  // answer, but those to a server held warm (WarmConnection), so at rest the app holds none
  // other: one kept idle for long is closed by the server anyway.
  std::chrono::milliseconds keptConnectionLife{3'000};
  // A connection held warm (WarmConnection) closes this long after the last request on it
  // ended, or after it was opened when none came.
  std::chrono::milliseconds warmConnectionLife{60'000};
};

}  // namespace platform
