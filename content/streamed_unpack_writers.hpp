#pragma once
// The writer threads of an unpack that streams (streamed_unpack.hpp). The thread that reads the
// body hands each entry whose header gives its sizes over to them: its compressed bytes, copied
// as they come. A writer inflates and checks them (platform::EntryInflater: the same checks and
// failures as the stream's own), writes the entry's staged file and starts its writeback. An
// entry whose sizes follow its data is inflated and checked by the reading thread, since only
// inflating finds its end; its inflated bytes come over instead, and its writer only writes
// them. The bytes handed over and not yet written stay under kMaxBytes: the reading thread
// waits for the writers beyond that, and the body waits with it.
//
// Entries are known by their archive offset. Of several that fail, the one first in the archive
// is told, as one entry after the other would be; entries behind a failure are not written.
// Made once per unpack, lazily; its threads are joined before it goes. Every call but those
// named comes from the reading thread.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "platform/result.hpp"
#include "platform/zip/zip_stream.hpp"

namespace grade6 {

class StreamedUnpackWriters {
 public:
  static constexpr std::size_t kMaxBytes = std::size_t{16} << 20;
  // Bytes gathered before a writer sees them: a small entry goes over in one piece.
  static constexpr std::size_t kPieceBytes = std::size_t{256} << 10;

  struct Failure {
    std::uint64_t offset;  // of the entry
    std::string why;
  };

  // None when not one thread could be started: the reading thread then writes every entry.
  static std::unique_ptr<StreamedUnpackWriters> start(unsigned threads);
  ~StreamedUnpackWriters();
  StreamedUnpackWriters(const StreamedUnpackWriters&) = delete;
  StreamedUnpackWriters& operator=(const StreamedUnpackWriters&) = delete;

  enum class Bytes { Compressed, Inflated };

  // The next entry, to be written to `file` (a full path in an existing folder), from bytes of
  // the kind given. Inflated ones are taken as they are: sealing them says they were checked.
  void begin(const platform::StreamedEntry& entry, std::filesystem::path file,
             Bytes kind = Bytes::Compressed);
  // More of its bytes; waits while too many are in flight. False once an entry has failed: the
  // rest need not come.
  bool add(std::span<const std::uint8_t> bytes);
  // Its bytes are all here.
  void seal();

  // The entries written whole since the last call, in no order.
  std::vector<std::uint64_t> takeWritten();
  // Whether an entry has failed.
  bool failed();
  // Waits until every entry handed over whole is written, or not needed behind a failure.
  // An entry not sealed has what came of it inflated and written, and no more: its file is
  // partly written.
  std::optional<Failure> settle();

 private:
  struct Job;
  StreamedUnpackWriters() = default;
  void work();
  void write(Job& job, platform::EntryInflater& inflater);
  void push();
  void wakeActive();
  // The entry's end: `whole` when its file is written and closed.
  void finished(Job& job, std::optional<std::string> failure, bool whole);

  // Each waiter has its own condition, so that a wake-up is for the one it concerns: the
  // writers wait for entries (queued_), a writer for its entry's bytes (the entry's own), the
  // reading thread for room and for the writers to be done (room_).
  std::mutex mutex_;
  std::condition_variable queued_;
  std::condition_variable room_;
  std::deque<std::shared_ptr<Job>> queue_;
  std::vector<Job*> active_;  // being written
  std::size_t unfinished_ = 0;
  std::size_t inFlight_ = 0;  // bytes handed over and not yet written
  std::optional<Failure> failure_;
  std::atomic<bool> failed_ = false;
  std::vector<std::uint64_t> written_;
  bool stopping_ = false;

  // The reading thread's own: the entry under way and the bytes gathered for it.
  std::shared_ptr<Job> current_;
  std::vector<std::uint8_t> gathered_;

  std::vector<std::jthread> threads_;  // last: joined first
};

}  // namespace grade6
