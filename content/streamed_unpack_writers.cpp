/*
 * Writes archive entries to their staged files on several threads while one reading thread feeds
 * them. That thread calls begin(), add() and seal() for each entry; the bytes gather into pieces,
 * go to the entry's Job and are taken from there by the writer that pulled the Job off the queue.
 * settle() cuts an entry still open and waits until none is unfinished. One mutex guards the
 * queue, the Jobs' progress, the byte count and the failure kept.
 */
#include "content/streamed_unpack_writers.hpp"

#include <algorithm>
#include <new>
#include <system_error>

#include "platform/storage/staged_file.hpp"

namespace grade6 {

// Held by the reading thread, through current_, and by its writer, so it lives until both let go.
// From `pieces` on, the fields change only under mutex_.
struct StreamedUnpackWriters::Job {
  platform::StreamedEntry entry;
  std::filesystem::path file;
  Bytes kind = Bytes::Compressed;
  std::condition_variable more;  // its writer waits on it
  std::deque<std::vector<std::uint8_t>> pieces;
  std::size_t counted = 0;  // of inFlight_, its own
  bool sealed = false;      // every byte of it is here
  bool cut = false;         // no more of it comes
  bool finished = false;
};

std::unique_ptr<StreamedUnpackWriters> StreamedUnpackWriters::start(unsigned threads) {
  std::unique_ptr<StreamedUnpackWriters> writers(new StreamedUnpackWriters());
  try {
    for (unsigned t = 0; t < threads; ++t)
      writers->threads_.emplace_back([w = writers.get()] { w->work(); });
  } catch (const std::system_error&) {
    // Fewer threads than asked for: the ones that started share the work.
  }
  if (writers->threads_.empty()) return nullptr;
  return writers;
}

StreamedUnpackWriters::~StreamedUnpackWriters() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    wakeActive();
  }
  queued_.notify_all();
  // Joins the threads, so it must come after the lock is released: a woken writer needs the mutex
  // to see stopping_. Entries still queued are left unwritten.
  threads_.clear();
}

// Under the lock: every writer waiting for its entry's bytes looks again.
void StreamedUnpackWriters::wakeActive() {
  for (Job* job : active_) job->more.notify_one();
}

// The entry before must have been sealed: current_ and gathered_ are replaced here, and its writer
// would otherwise wait for an end that does not come.
void StreamedUnpackWriters::begin(const platform::StreamedEntry& entry, std::filesystem::path file,
                                  Bytes kind) {
  auto job = std::make_shared<Job>();
  job->entry = entry;
  job->file = std::move(file);
  job->kind = kind;
  gathered_.clear();
  // Inflated bytes come to a size not known yet: they grow as they come.
  if (kind == Bytes::Compressed)
    gathered_.reserve(
        static_cast<std::size_t>(std::min<std::uint64_t>(entry.compressedSize, kPieceBytes)));
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(job);
    // Counted as soon as it is queued, so settle() also waits for entries no writer has picked up.
    ++unfinished_;
  }
  current_ = std::move(job);
  queued_.notify_one();
}

// Cuts the bytes into pieces of kPieceBytes: 600 KiB given to an empty buffer hands over two
// pieces of 256 KiB and leaves 88 KiB gathered for the next call or seal().
bool StreamedUnpackWriters::add(std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const std::size_t take = std::min(kPieceBytes - gathered_.size(), bytes.size());
    gathered_.insert(gathered_.end(), bytes.begin(), bytes.begin() + static_cast<long>(take));
    bytes = bytes.subspan(take);
    if (gathered_.size() == kPieceBytes) push();
  }
  return !failed_.load(std::memory_order_relaxed);
}

// The gathered bytes to the writer of the entry under way, once there is room for them.
void StreamedUnpackWriters::push() {
  if (gathered_.empty() || !current_) return;
  const std::size_t size = gathered_.size();
  {
    std::unique_lock lock(mutex_);
    // A full piece is 256 KiB and the limit 16 MiB, so a 65th waits while 64 are unwritten. After
    // a failure the bytes are dropped: entries are begun in archive order, so the failure lies at
    // the current one or before it.
    room_.wait(lock, [&] {
      return failure_ || current_->finished || inFlight_ == 0 || inFlight_ + size <= kMaxBytes;
    });
    if (!failure_ && !current_->finished) {
      current_->pieces.push_back(std::move(gathered_));
      current_->counted += size;
      inFlight_ += size;
      current_->more.notify_one();
    }
  }
  gathered_ = {};
}

void StreamedUnpackWriters::seal() {
  // The last bytes go over before the flag is set, since a writer that finds no pieces and
  // `sealed` takes the entry as whole.
  push();
  if (!current_) return;
  std::lock_guard lock(mutex_);
  current_->sealed = true;
  current_->more.notify_one();
  current_.reset();
}

std::vector<std::uint64_t> StreamedUnpackWriters::takeWritten() {
  std::lock_guard lock(mutex_);
  std::vector<std::uint64_t> written;
  written.swap(written_);
  return written;
}

bool StreamedUnpackWriters::failed() {
  return failed_.load(std::memory_order_relaxed);
}

std::optional<StreamedUnpackWriters::Failure> StreamedUnpackWriters::settle() {
  push();
  std::unique_lock lock(mutex_);
  if (current_) {
    current_->cut = true;
    current_->more.notify_one();
    current_.reset();
  }
  room_.wait(lock, [&] { return unfinished_ == 0; });
  return failure_;
}

void StreamedUnpackWriters::work() {
  platform::EntryInflater inflater;
  for (;;) {
    std::shared_ptr<Job> job;
    {
      std::unique_lock lock(mutex_);
      queued_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
      if (stopping_) return;
      job = std::move(queue_.front());
      queue_.pop_front();
      active_.push_back(job.get());
    }
    try {
      write(*job, inflater);
    } catch (const std::bad_alloc&) {
      finished(*job, "out of memory", false);
    }
    std::lock_guard lock(mutex_);
    // active_ holds bare pointers, so the Job must leave it before `job` lets go.
    active_.erase(std::find(active_.begin(), active_.end(), job.get()));
  }
}

// One entry, from its first piece to its end; every way out goes through finished(), but for
// the writers stopping, when no one waits any more.
void StreamedUnpackWriters::write(Job& job, platform::EntryInflater& inflater) {
  const std::uint64_t offset = job.entry.offset;
  // To be called under the lock. Entries before the failure go on, since one of them may fail too
  // and be the one to tell: with a failure at 900, the entry at 300 is still written and the one
  // at 1200 stops.
  auto notNeeded = [&] { return failure_ && failure_->offset < offset; };
  {
    std::unique_lock lock(mutex_);
    if (notNeeded()) {
      // finished() takes the same mutex, which is not recursive.
      lock.unlock();
      return finished(job, std::nullopt, false);
    }
  }
  const bool inflated = job.kind == Bytes::Inflated;
  if (!inflated)
    if (auto begun = inflater.begin(job.entry); !begun) return finished(job, begun.error(), false);
  auto file = platform::StagedFile::create(job.file);
  if (!file) return finished(job, file.error(), false);
  const platform::EntryInflater::Sink sink = [&](std::span<const std::uint8_t> piece) {
    return file->append(piece);
  };
  bool done = false;
  std::vector<std::uint8_t> piece;
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      // A piece leaves the count only here, after it was written, so the limit covers the piece in
      // work as well.
      if (!piece.empty()) {
        job.counted -= piece.size();
        inFlight_ -= piece.size();
        piece.clear();
        room_.notify_one();
      }
      job.more.wait(lock, [&] {
        return stopping_ || notNeeded() || !job.pieces.empty() || job.sealed || job.cut;
      });
      if (stopping_) return;
      if (notNeeded()) {
        lock.unlock();
        return finished(job, std::nullopt, false);
      }
      // Pieces are drained first; none left means the entry is sealed or cut.
      if (job.pieces.empty()) break;
      piece = std::move(job.pieces.front());
      job.pieces.pop_front();
    }
    if (inflated) {
      if (auto appended = file->append(piece); !appended)
        return finished(job, appended.error(), false);
      continue;
    }
    std::span<const std::uint8_t> in(piece);
    if (auto taken = inflater.take(in, done, sink); !taken)
      return finished(job, taken.error(), false);
  }
  // Read without the lock: once the entry is sealed or cut, the reading thread has let go of the
  // Job and changes neither flag again.
  if (!job.sealed) return finished(job, std::nullopt, false);  // cut: partly written
  if (inflated) {
    if (auto closed = file->close(); !closed) return finished(job, closed.error(), false);
    return finished(job, std::nullopt, true);
  }
  // An entry of no compressed bytes has its end found here.
  if (!done) {
    std::span<const std::uint8_t> none;
    if (auto taken = inflater.take(none, done, sink); !taken)
      return finished(job, taken.error(), false);
    if (!done) return finished(job, job.entry.name + ": damaged compressed data", false);
  }
  if (auto ended = inflater.end(job.entry.crc); !ended) return finished(job, ended.error(), false);
  if (auto closed = file->close(); !closed) return finished(job, closed.error(), false);
  finished(job, std::nullopt, true);
}

void StreamedUnpackWriters::finished(Job& job, std::optional<std::string> failure, bool whole) {
  std::lock_guard lock(mutex_);
  if (job.finished) return;
  job.finished = true;
  // Gives back what is still queued for this entry, so the reading thread does not wait for bytes
  // no one will write.
  inFlight_ -= job.counted;
  job.counted = 0;
  job.pieces.clear();
  // The lowest offset wins, whichever fails first in time: 900 and then 300 leaves 300, and a
  // later 500 changes nothing.
  if (failure && (!failure_ || job.entry.offset < failure_->offset)) {
    failure_ = Failure{job.entry.offset, std::move(*failure)};
    failed_ = true;
    wakeActive();  // the entries behind it are not needed
  }
  --unfinished_;
  room_.notify_one();
  if (whole) written_.push_back(job.entry.offset);
}

}  // namespace grade6
