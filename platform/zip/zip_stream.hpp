#pragma once
// Reads a zip archive from its front as its bytes arrive, entry after entry from the local
// headers, inflating each into the events as its data comes. The central directory at the end
// is read too, and finish() checks it against the entries: names, sizes, CRCs, offsets, nothing
// missing or extra.
//
// What cannot be read from the front (a stored entry whose length only a data descriptor gives,
// or bytes that are no local header) is held from there on: the events keep those bytes, and
// finish() reads them back through HeldBytes with the sizes the directory gives. Nothing that
// reaches entryData lies past an entry's claimed size, and no entry's data is held in memory.
// Every failure is a value; the first one ends the stream. One thread at a time.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/result.hpp"

namespace platform {

// One entry as its local header (or, for a held entry, the directory) and its data gave it.
struct StreamedEntry {
  std::string name;
  std::uint64_t offset = 0;  // of its local header
  std::uint16_t method = 0;
  std::uint32_t crc = 0;
  std::uint64_t compressedSize = 0;
  std::uint64_t size = 0;
  bool sizeKnown = true;  // false until it ends, for an entry whose sizes follow its data
  // Where the next entry starts: its data and any descriptor behind it, once ended.
  std::uint64_t end = 0;
  // Its sizes and CRC are those of a data descriptor found behind its compressed bytes, which
  // only inflating them proves to be its own: one spelt by chance inside its data would cut it.
  bool endFound = false;

  bool isFolder() const { return !name.empty() && name.back() == '/'; }
  // Stored size over inflated size, 1 for an empty entry.
  double compressionRate() const {
    return size == 0 ? 1.0 : static_cast<double>(compressedSize) / static_cast<double>(size);
  }
};

// One record of the central directory.
struct DirectoryRecord {
  std::string name;
  bool symbolicLink = false;
  std::uint32_t crc = 0;
  std::uint64_t compressedSize = 0;
  std::uint64_t size = 0;
  std::uint64_t offset = 0;
};

class ZipStreamEvents {
 public:
  virtual ~ZipStreamEvents() = default;
  // An entry's header has come; its inflated data follows in entryData, then entryEnded with
  // its CRC and sizes checked.
  virtual Status entryBegun(const StreamedEntry& entry) = 0;
  virtual Status entryData(std::span<const std::uint8_t> piece) = 0;
  virtual Status entryEnded(const StreamedEntry& entry) = 0;
  // Asked just before entryBegun, of an entry whose header gives its sizes: whether the events
  // take its compressed bytes, in entryCompressed, instead of its data in entryData. Its
  // entryEnded then comes with the CRC and sizes its header claims, for the events to check
  // (with an EntryInflater); the stream has not.
  virtual bool takesCompressed(const StreamedEntry&) { return false; }
  // Asked at the header of a deflated entry whose sizes follow its data: whether to look ahead
  // for its data descriptor, so that it can come to entryCompressed whole, with the sizes and
  // CRC found (entryBegun then comes once they are; see StreamedEntry::endFound). Its bytes wait
  // here meanwhile, at most kSeekBytes; an entry whose end is not found within them is inflated
  // here as it would have been.
  virtual bool findsEnd(const StreamedEntry&) { return false; }
  virtual Status entryCompressed(std::span<const std::uint8_t>) {
    return Error{"no compressed bytes are taken"};
  }
  // From archive offset `offset` on, the bytes are handed to held() to keep until finish().
  virtual Status holdBegun(std::uint64_t offset) = 0;
  virtual Status held(std::span<const std::uint8_t> bytes) = 0;
};

// An entry's data inflated and checked against its header's claims: never more than the size
// it claims handed on, and at its end the size and CRC. The stream inflates its entries with
// one; an entry whose compressed bytes the events take is inflated with one wherever they
// choose, failing as the stream would have. One thread at a time.
class EntryInflater {
 public:
  using Sink = std::function<Status(std::span<const std::uint8_t>)>;

  EntryInflater();
  ~EntryInflater();
  EntryInflater(const EntryInflater&) = delete;
  EntryInflater& operator=(const EntryInflater&) = delete;

  // An entry of the method and, when known, the sizes `entry` gives; its name starts every
  // failure of its data.
  Status begin(const StreamedEntry& entry);
  // Takes compressed bytes from the front of `in`, the inflated ones going to `sink`; `done`
  // once the entry's data has ended. The sink's failures come back as they are.
  Status take(std::span<const std::uint8_t>& in, bool& done, const Sink& sink);
  // The data has ended: its size, when known, and its CRC checked.
  Status end(std::uint32_t expectedCrc) const;

  std::uint64_t taken() const { return readIn_; }
  std::uint64_t inflated() const { return written_; }
  std::uint32_t crc() const { return crc_; }

 private:
  struct Inflater;
  Status fail(const std::string& why) const;
  Status handOn(std::span<const std::uint8_t> piece, const Sink& sink);

  StreamedEntry entry_;
  std::uint32_t crc_ = 0;
  std::uint64_t readIn_ = 0;
  std::uint64_t written_ = 0;
  std::unique_ptr<Inflater> inflater_;
};

// The bytes handed to held(), read back at the end; `at` counts from the first held byte.
class HeldBytes {
 public:
  virtual ~HeldBytes() = default;
  virtual std::uint64_t size() const = 0;
  virtual Status read(std::uint64_t at, std::span<std::uint8_t> into) const = 0;
};

// The CRC-32 of a file's bytes, as an entry's would be: to check a file written before.
Result<std::uint32_t> crcOfFile(const std::filesystem::path& path);

class ZipStream {
 public:
  struct Limits {
    std::size_t maxEntries = 65536;
    // All names together, in the entries and in the directory.
    std::size_t maxNameBytes = std::size_t{8} << 20;
  };
  static constexpr std::size_t kPieceBytes = std::size_t{256} << 10;
  // The compressed bytes held while an entry's data descriptor is looked for.
  static constexpr std::size_t kSeekBytes = std::size_t{4} << 20;

  // `name` stands for the archive in error texts.
  ZipStream(ZipStreamEvents& events, std::string name, Limits limits);
  ZipStream(ZipStreamEvents& events, std::string name) : ZipStream(events, std::move(name), {}) {}
  ~ZipStream();
  ZipStream(const ZipStream&) = delete;
  ZipStream& operator=(const ZipStream&) = delete;

  // Takes up again at `offset`, where the next entry of an archive begins; `done` are the
  // entries before it, ended as this stream's events were told before.
  void resumeAt(std::uint64_t offset, std::vector<StreamedEntry> done);

  // The next bytes of the archive.
  Status feed(std::span<const std::uint8_t> bytes);
  // The whole archive has been fed: reads what was held, then checks the directory against
  // the entries. The directory's records in archive order.
  Result<std::vector<DirectoryRecord>> finish(const HeldBytes* held);

  // The entries ended so far, in archive order.
  const std::vector<StreamedEntry>& entries() const;
  // Where the entry after the last ended one starts: from there a cut archive can be fed again.
  std::uint64_t nextEntryOffset() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace platform
