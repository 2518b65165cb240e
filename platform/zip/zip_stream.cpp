// The one file that sees zlib: the archive read from its front. The headers are read here; the
// data is inflated by zlib.
#include "platform/zip/zip_stream.hpp"

#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>

namespace platform {

namespace {

constexpr std::uint32_t kLocalSignature = 0x04034b50;
constexpr std::uint32_t kRecordSignature = 0x02014b50;
constexpr std::uint32_t kZip64EndSignature = 0x06064b50;
constexpr std::uint32_t kLocatorSignature = 0x07064b50;
constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint32_t kDescriptorSignature = 0x08074b50;
constexpr std::size_t kLocalBytes = 30;
constexpr std::size_t kRecordBytes = 46;
constexpr std::size_t kZip64EndBytes = 56;
constexpr std::size_t kLocatorBytes = 20;
constexpr std::size_t kEndBytes = 22;
constexpr std::uint16_t kEncrypted = 0x0001;
constexpr std::uint16_t kSizesFollow = 0x0008;
constexpr std::uint16_t kStored = 0;
constexpr std::uint16_t kDeflated = 8;
constexpr std::uint32_t kMore32 = 0xFFFFFFFF;
// Bytes taken at a time while an entry's end is looked for.
constexpr std::size_t kSeekStep = 4096;
// The extensible data of a zip64 end record is skipped; more than this is no real archive.
constexpr std::uint64_t kMaxZip64Extra = 65536;

std::uint16_t le16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}
std::uint32_t le32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
         std::uint32_t{p[3]} << 24;
}
std::uint64_t le64(const std::uint8_t* p) {
  return std::uint64_t{le32(p)} | std::uint64_t{le32(p + 4)} << 32;
}

// The zip64 extra field's values, in its order, for the fields that hold all ones.
struct Zip64Fields {
  std::optional<std::uint64_t> size, compressedSize, offset;
  bool present = false;
};

Zip64Fields zip64Of(std::span<const std::uint8_t> extra, bool wantSize, bool wantCompressed,
                    bool wantOffset) {
  Zip64Fields fields;
  for (std::size_t at = 0; at + 4 <= extra.size();) {
    const std::uint16_t id = le16(&extra[at]);
    const std::uint16_t length = le16(&extra[at + 2]);
    if (at + 4 + length > extra.size()) break;
    if (id == 0x0001) {
      fields.present = true;
      std::size_t p = at + 4;
      const std::size_t end = p + length;
      auto next = [&](bool wanted, std::optional<std::uint64_t>& into) {
        if (!wanted || p + 8 > end) return;
        into = le64(&extra[p]);
        p += 8;
      };
      next(wantSize, fields.size);
      next(wantCompressed, fields.compressedSize);
      next(wantOffset, fields.offset);
      break;
    }
    at += 4 + length;
  }
  return fields;
}

}  // namespace

struct EntryInflater::Inflater {
  Inflater() = default;
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;
  ~Inflater() {
    if (started) inflateEnd(&z);
  }
  z_stream z{};
  bool started = false;
  std::vector<std::uint8_t> out;
};

EntryInflater::EntryInflater() = default;
EntryInflater::~EntryInflater() = default;

Status EntryInflater::fail(const std::string& why) const {
  return Error{entry_.name + ": " + why};
}

Status EntryInflater::begin(const StreamedEntry& entry) {
  entry_ = entry;
  crc_ = static_cast<std::uint32_t>(crc32(0, nullptr, 0));
  readIn_ = written_ = 0;
  if (entry_.method != kDeflated) return {};
  if (!inflater_) inflater_ = std::make_unique<Inflater>();
  Inflater& i = *inflater_;
  if (!i.started) {
    if (inflateInit2(&i.z, -MAX_WBITS) != Z_OK) return fail("cannot start inflating");
    i.started = true;
  } else if (inflateReset(&i.z) != Z_OK) {
    return fail("cannot start inflating");
  }
  i.out.resize(ZipStream::kPieceBytes);
  return {};
}

Status EntryInflater::handOn(std::span<const std::uint8_t> piece, const Sink& sink) {
  if (entry_.sizeKnown && piece.size() > entry_.size - written_)
    return fail("size differs from the directory");
  crc_ = static_cast<std::uint32_t>(crc32(crc_, piece.data(), static_cast<uInt>(piece.size())));
  written_ += piece.size();
  return sink(piece);
}

Status EntryInflater::take(std::span<const std::uint8_t>& in, bool& done, const Sink& sink) {
  const std::uint64_t left = entry_.sizeKnown ? entry_.compressedSize - readIn_ : ~std::uint64_t{0};
  const auto take = static_cast<std::size_t>(std::min<std::uint64_t>(left, in.size()));
  if (entry_.method != kDeflated) {
    if (take > 0)
      if (auto handed = handOn(in.first(take), sink); !handed) return handed;
    in = in.subspan(take);
    readIn_ += take;
    done = readIn_ == entry_.compressedSize;
    return {};
  }
  z_stream& z = inflater_->z;
  std::vector<std::uint8_t>& out = inflater_->out;
  z.next_in = const_cast<Bytef*>(in.data());
  z.avail_in = static_cast<uInt>(std::min<std::size_t>(take, 1u << 30));
  const uInt given = z.avail_in;
  int result = Z_OK;
  do {
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    result = inflate(&z, Z_NO_FLUSH);
    // What came before a damaged spot is checked first, so that the failure told is the first
    // in the data however its bytes were split into pieces.
    const std::size_t produced = out.size() - z.avail_out;
    if (produced > 0)
      if (auto handed = handOn({out.data(), produced}, sink); !handed) return handed;
    if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR)
      return fail("damaged compressed data");
    if (result == Z_BUF_ERROR && produced == 0) break;
  } while (result != Z_STREAM_END && (z.avail_in > 0 || z.avail_out == 0));
  const std::size_t used = given - z.avail_in;
  in = in.subspan(used);
  readIn_ += used;
  if (result == Z_STREAM_END) {
    if (entry_.sizeKnown && readIn_ != entry_.compressedSize)
      return fail("size differs from the directory");
    done = true;
  } else if (entry_.sizeKnown && readIn_ == entry_.compressedSize) {
    return fail("damaged compressed data");
  }
  return {};
}

Status EntryInflater::end(std::uint32_t expectedCrc) const {
  if (entry_.sizeKnown && written_ != entry_.size) return fail("size differs from the directory");
  if (crc_ != expectedCrc) return fail("CRC mismatch");
  return {};
}

struct ZipStream::State {
  enum class Phase {
    Signature,
    LocalHeader,
    LocalNames,
    Data,
    Seeking,  // the compressed bytes of an entry whose end is looked for ahead
    Descriptor,
    Record,
    RecordNames,
    Zip64End,
    Zip64Extra,
    Locator,
    End,
    Comment,
    Done,
    Holding,
    Failed,
  };

  State(ZipStreamEvents& events, std::string name, Limits limits)
      : events(events), name(std::move(name)), limits(limits) {}

  ZipStreamEvents& events;
  std::string name;
  Limits limits;

  Phase phase = Phase::Signature;
  std::uint64_t position = 0;  // archive offset of the next byte fed
  std::uint64_t start = 0;     // of the structure being read
  std::vector<std::uint8_t> pending;
  std::size_t wanted = 0;  // bytes `pending` must hold before the structure is read
  std::size_t nameBytes = 0;

  // The entry whose data is under way.
  StreamedEntry entry;
  std::uint16_t flags = 0;
  bool zip64Sizes = false;  // its descriptor has 8-byte sizes
  std::uint32_t expectedCrc = 0;
  EntryInflater inflater;
  const EntryInflater::Sink toEvents = [this](std::span<const std::uint8_t> piece) {
    return events.entryData(piece);
  };
  bool passOn = false;       // its compressed bytes go to the events
  std::uint64_t passed = 0;  // of them
  // While Seeking: its compressed bytes so far, where its data starts, how far they were
  // searched for the header behind a descriptor.
  std::vector<std::uint8_t> seek;
  std::uint64_t dataStart = 0;
  std::size_t searched = 0;

  std::vector<StreamedEntry> entries;
  std::vector<DirectoryRecord> records;
  std::optional<std::uint64_t> directoryOffset;
  std::uint64_t zip64Count = 0, zip64Offset = 0, zip64ExtraLeft = 0;
  bool sawZip64End = false;
  std::uint64_t holdStart = 0;
  std::uint64_t nextEntry = 0;

  Status fail(std::string why) {
    phase = Phase::Failed;
    return Error{std::move(why)};
  }
  Status failEntry(const std::string& why) { return fail(entry.name + ": " + why); }
  Status damaged() { return fail(name + ": not a zip archive or a damaged one"); }

  // Gathers bytes of a structure; true once `pending` holds `wanted` of them.
  bool gather(std::span<const std::uint8_t>& in) {
    const std::size_t missing = wanted - pending.size();
    const std::size_t take = std::min(missing, in.size());
    pending.insert(pending.end(), in.begin(), in.begin() + static_cast<std::ptrdiff_t>(take));
    in = in.subspan(take);
    position += take;
    return pending.size() == wanted;
  }
  void expect(Phase next, std::size_t bytes) {
    phase = next;
    wanted = bytes;
  }

  Status hold() {
    holdStart = start;
    phase = Phase::Holding;
    if (auto begun = events.holdBegun(holdStart); !begun) return fail(begun.error());
    std::vector<std::uint8_t> gathered;
    gathered.swap(pending);
    if (auto kept = events.held(gathered); !kept) return fail(kept.error());
    return {};
  }

  Status feed(std::span<const std::uint8_t> in);
  Status atSignature();
  Status localHeader();
  Status localNames();
  Status beginData();
  // Takes compressed bytes of the entry under way; `done` is set at its end.
  Status takeData(std::span<const std::uint8_t>& in, bool& done);
  Status endEntry();
  // A descriptor found ahead: where it starts in `seek`, where the next header starts, and
  // what it says.
  struct FoundEnd {
    std::size_t at = 0;
    std::size_t next = 0;
    std::uint32_t crc = 0;
    std::uint64_t size = 0;
  };
  std::optional<FoundEnd> findEnd();
  Status endFound(const FoundEnd& found);
  Status inflateHeld();
  Status descriptor();
  Status record();
  Status end();
  Status readHeld(const HeldBytes& held);
  Status checkDirectory();
};

Status ZipStream::State::feed(std::span<const std::uint8_t> in) {
  while (!in.empty()) {
    switch (phase) {
      case Phase::Failed:
        return Error{name + ": the archive failed before"};
      case Phase::Holding:
        position += in.size();
        if (auto kept = events.held(in); !kept) return fail(kept.error());
        return {};
      case Phase::Done:
        // A writer into a pipe may pad its last block with zeros (bsdtar to 10,240 bytes).
        if (std::any_of(in.begin(), in.end(), [](std::uint8_t byte) { return byte != 0; }))
          return fail(name + ": data after the end of the archive");
        position += in.size();
        return {};
      case Phase::Signature:
        if (pending.empty()) start = position;
        wanted = 4;
        if (!gather(in)) return {};
        if (auto read = atSignature(); !read) return read;
        break;
      case Phase::LocalHeader:
        if (!gather(in)) return {};
        if (auto read = localHeader(); !read) return read;
        break;
      case Phase::LocalNames:
        if (!gather(in)) return {};
        if (auto read = localNames(); !read) return read;
        break;
      case Phase::Data: {
        bool done = false;
        if (auto taken = takeData(in, done); !taken) return taken;
        if (done) {
          if (flags & kSizesFollow) {
            pending.clear();
            expect(Phase::Descriptor, 4);
          } else if (auto ended = endEntry(); !ended) {
            return ended;
          }
        }
        break;
      }
      case Phase::Seeking: {
        // Small steps, so that what lies past a descriptor found is little and mostly still
        // in `in`, to be read from there as if it had not been taken.
        const std::size_t take =
            std::min({in.size(), kSeekStep, ZipStream::kSeekBytes - seek.size()});
        seek.insert(seek.end(), in.begin(), in.begin() + static_cast<std::ptrdiff_t>(take));
        in = in.subspan(take);
        position += take;
        if (auto found = findEnd()) {
          const std::size_t past = seek.size() - found->next;
          const std::size_t back = std::min(past, take);
          in = {in.data() - back, in.size() + back};
          position -= past;
          std::vector<std::uint8_t> early(seek.begin() + static_cast<std::ptrdiff_t>(found->next),
                                          seek.end() - static_cast<std::ptrdiff_t>(back));
          seek.resize(found->at);
          if (auto ended = endFound(*found); !ended) return ended;
          // The next header's first bytes that came before this step.
          start = position;
          position += early.size();
          pending = std::move(early);
        } else if (seek.size() == ZipStream::kSeekBytes) {
          if (auto inflated = inflateHeld(); !inflated) return inflated;
        }
        break;
      }
      case Phase::Descriptor:
        if (!gather(in)) return {};
        if (wanted == 4) {
          const std::size_t sizes = zip64Sizes ? 16 : 8;
          wanted = le32(pending.data()) == kDescriptorSignature ? 4 + 4 + sizes : 4 + sizes;
          break;
        }
        if (auto read = descriptor(); !read) return read;
        break;
      case Phase::Record:
        if (!gather(in)) return {};
        {
          const std::size_t names =
              std::size_t{le16(&pending[28])} + le16(&pending[30]) + le16(&pending[32]);
          expect(Phase::RecordNames, kRecordBytes + names);
        }
        break;
      case Phase::RecordNames:
        if (!gather(in)) return {};
        if (auto read = record(); !read) return read;
        break;
      case Phase::Zip64End:
        if (!gather(in)) return {};
        {
          const std::uint64_t size = le64(&pending[4]);
          if (size < kZip64EndBytes - 12 || size - (kZip64EndBytes - 12) > kMaxZip64Extra)
            return damaged();
          zip64Count = le64(&pending[32]);
          zip64Offset = le64(&pending[48]);
          sawZip64End = true;
          zip64ExtraLeft = size - (kZip64EndBytes - 12);
          pending.clear();
          phase = Phase::Zip64Extra;
        }
        break;
      case Phase::Zip64Extra: {
        const auto skip =
            static_cast<std::size_t>(std::min<std::uint64_t>(zip64ExtraLeft, in.size()));
        in = in.subspan(skip);
        position += skip;
        zip64ExtraLeft -= skip;
        if (zip64ExtraLeft == 0) phase = Phase::Signature;
        break;
      }
      case Phase::Locator:
        if (!gather(in)) return {};
        pending.clear();
        phase = Phase::Signature;
        break;
      case Phase::End:
        if (!gather(in)) return {};
        if (auto read = end(); !read) return read;
        break;
      case Phase::Comment:
        if (!gather(in)) return {};
        pending.clear();
        phase = Phase::Done;
        break;
    }
  }
  // A structure of no bytes beyond its fixed part ends without more input.
  if (phase == Phase::Comment && pending.size() == wanted) {
    pending.clear();
    phase = Phase::Done;
  }
  return {};
}

Status ZipStream::State::atSignature() {
  const std::uint32_t signature = le32(pending.data());
  switch (signature) {
    case kLocalSignature:
      if (directoryOffset) return damaged();
      expect(Phase::LocalHeader, kLocalBytes);
      return {};
    case kRecordSignature:
      if (!directoryOffset) directoryOffset = start;
      expect(Phase::Record, kRecordBytes);
      return {};
    case kZip64EndSignature:
      expect(Phase::Zip64End, kZip64EndBytes);
      return {};
    case kLocatorSignature:
      expect(Phase::Locator, kLocatorBytes);
      return {};
    case kEndSignature:
      if (!directoryOffset) directoryOffset = start;
      expect(Phase::End, kEndBytes);
      return {};
    default:
      // Before the directory, bytes that are no header are read at the end.
      if (directoryOffset) return damaged();
      return hold();
  }
}

Status ZipStream::State::localHeader() {
  const std::size_t names = std::size_t{le16(&pending[26])} + le16(&pending[28]);
  expect(Phase::LocalNames, kLocalBytes + names);
  return {};
}

Status ZipStream::State::localNames() {
  const std::uint8_t* p = pending.data();
  const std::uint16_t nameLength = le16(p + 26);
  entry = {};
  entry.name.assign(reinterpret_cast<const char*>(p + kLocalBytes), nameLength);
  entry.offset = start;
  flags = le16(p + 6);
  entry.method = le16(p + 8);
  expectedCrc = le32(p + 14);
  entry.crc = expectedCrc;
  const std::uint32_t compressed = le32(p + 18);
  const std::uint32_t size = le32(p + 22);
  const auto extra = std::span<const std::uint8_t>(pending).subspan(kLocalBytes + nameLength);
  const Zip64Fields zip64 = zip64Of(extra, size == kMore32, compressed == kMore32, false);
  zip64Sizes = zip64.present;
  entry.compressedSize = zip64.compressedSize.value_or(compressed);
  entry.size = zip64.size.value_or(size);
  entry.sizeKnown = !(flags & kSizesFollow);
  if (entries.size() >= limits.maxEntries)
    return fail(name + ": more than " + std::to_string(limits.maxEntries) + " entries");
  if ((nameBytes += nameLength) > limits.maxNameBytes)
    return fail(name + ": names longer than " + std::to_string(limits.maxNameBytes) + " bytes");
  // A stored entry of unknown length ends where its descriptor says, which its data may
  // also spell: only the directory tells.
  if (!entry.sizeKnown && entry.method == kStored) return hold();
  if (!entry.sizeKnown) entry.compressedSize = entry.size = 0;
  pending.clear();
  if (!entry.sizeKnown && entry.method == kDeflated && !(flags & kEncrypted) &&
      events.findsEnd(entry)) {
    seek.clear();
    searched = 0;
    dataStart = position;
    phase = Phase::Seeking;
    return {};
  }
  if (auto begun = beginData(); !begun) return begun;
  phase = Phase::Data;
  return {};
}

Status ZipStream::State::beginData() {
  if (flags & kEncrypted) return failEntry("encrypted entry");
  if (entry.method != kStored && entry.method != kDeflated)
    return failEntry("compression method " + std::to_string(entry.method) + " not supported");
  passOn = entry.sizeKnown && events.takesCompressed(entry);
  if (auto begun = events.entryBegun(entry); !begun) return fail(begun.error());
  if (entry.method == kStored && entry.sizeKnown && entry.size != entry.compressedSize)
    return failEntry("size differs from the directory");
  passed = 0;
  if (passOn) return {};
  if (auto begun = inflater.begin(entry); !begun) return fail(begun.error());
  return {};
}

Status ZipStream::State::takeData(std::span<const std::uint8_t>& in, bool& done) {
  if (passOn) {
    const auto take =
        static_cast<std::size_t>(std::min<std::uint64_t>(entry.compressedSize - passed, in.size()));
    if (take > 0)
      if (auto taken = events.entryCompressed(in.first(take)); !taken) return fail(taken.error());
    in = in.subspan(take);
    position += take;
    passed += take;
    done = passed == entry.compressedSize;
    return {};
  }
  const std::size_t before = in.size();
  auto taken = inflater.take(in, done, toEvents);
  position += before - in.size();
  if (!taken) return fail(taken.error());
  return {};
}

Status ZipStream::State::endEntry() {
  if (passOn) {
    entry.crc = expectedCrc;  // the events check it
  } else {
    if (auto ended = inflater.end(expectedCrc); !ended) return fail(ended.error());
    entry.compressedSize = inflater.taken();
    entry.size = inflater.inflated();
    entry.crc = inflater.crc();
  }
  entry.sizeKnown = true;
  entry.end = position;
  entries.push_back(entry);
  nextEntry = position;
  pending.clear();
  phase = Phase::Signature;
  if (auto ended = events.entryEnded(entries.back()); !ended) return fail(ended.error());
  return {};
}

// The first spot in `seek` where a data descriptor gives as compressed size the bytes before it:
// one with its signature, or one without it that a header's signature follows.
std::optional<ZipStream::State::FoundEnd> ZipStream::State::findEnd() {
  const std::uint8_t* bytes = seek.data();
  const std::size_t size = seek.size();
  const std::size_t sizes = zip64Sizes ? 16 : 8;
  std::uint64_t compressed = 0, inflated = 0;
  auto claims = [&](std::size_t at, std::size_t sizesAt) {
    compressed = zip64Sizes ? le64(bytes + sizesAt) : le32(bytes + sizesAt);
    inflated = zip64Sizes ? le64(bytes + sizesAt + 8) : le32(bytes + sizesAt + 4);
    return compressed == at;
  };
  std::size_t at = searched;
  for (; at + 4 <= size; ++at) {
    const void* mark = std::memchr(bytes + at, 'P', size - 3 - at);
    if (!mark) {
      at = size - 3;
      break;
    }
    at = static_cast<std::size_t>(static_cast<const std::uint8_t*>(mark) - bytes);
    const std::uint32_t signature = le32(bytes + at);
    if (signature == kDescriptorSignature) {
      if (at + 8 + sizes > size) break;  // looked at again once the rest of it is here
      if (claims(at, at + 8)) return FoundEnd{at, at + 8 + sizes, le32(bytes + at + 4), inflated};
    } else if (signature == kLocalSignature || signature == kRecordSignature ||
               signature == kEndSignature || signature == kZip64EndSignature) {
      if (at >= 4 + sizes) {
        const std::size_t unsigned_ = at - 4 - sizes;
        if (claims(unsigned_, unsigned_ + 4))
          return FoundEnd{unsigned_, at, le32(bytes + unsigned_), inflated};
      }
    }
  }
  searched = std::max(searched, at);
  return std::nullopt;
}

Status ZipStream::State::endFound(const FoundEnd& found) {
  entry.compressedSize = found.at;
  entry.size = found.size;
  entry.crc = expectedCrc = found.crc;
  entry.sizeKnown = true;
  entry.endFound = true;
  if (auto begun = beginData(); !begun) return begun;
  std::span<const std::uint8_t> data(seek);
  if (passOn) {
    if (auto taken = events.entryCompressed(data); !taken) return fail(taken.error());
    passed = data.size();
  } else {
    // Taken here after all: inflated with the sizes found, which it must bear out.
    bool done = false;
    if (auto taken = inflater.take(data, done, toEvents); !taken) return fail(taken.error());
    if (!done) return failEntry("damaged compressed data");
  }
  seek.clear();
  position = dataStart + found.next;
  return endEntry();
}

// No end found within the bytes held: the entry is inflated here from its start, as one whose
// end only its data tells, and whatever came behind it is read on from there.
Status ZipStream::State::inflateHeld() {
  std::vector<std::uint8_t> held;
  held.swap(seek);
  position = dataStart;
  if (auto begun = beginData(); !begun) return begun;
  phase = Phase::Data;
  return feed(held);
}

Status ZipStream::State::descriptor() {
  const std::uint8_t* p = pending.data();
  if (le32(p) == kDescriptorSignature) p += 4;
  expectedCrc = le32(p);
  const std::uint64_t compressed = zip64Sizes ? le64(p + 4) : le32(p + 4);
  const std::uint64_t size = zip64Sizes ? le64(p + 12) : le32(p + 8);
  if (compressed != inflater.taken() || size != inflater.inflated())
    return failEntry("size differs from the directory");
  return endEntry();
}

Status ZipStream::State::record() {
  const std::uint8_t* p = pending.data();
  const std::uint16_t nameLength = le16(p + 28);
  const std::uint16_t extraLength = le16(p + 30);
  if (records.size() >= limits.maxEntries)
    return fail(name + ": more than " + std::to_string(limits.maxEntries) + " entries");
  if ((nameBytes += nameLength) > 2 * limits.maxNameBytes)
    return fail(name + ": names longer than " + std::to_string(limits.maxNameBytes) + " bytes");
  DirectoryRecord rec;
  rec.name.assign(reinterpret_cast<const char*>(p + kRecordBytes), nameLength);
  rec.crc = le32(p + 16);
  const std::uint32_t compressed = le32(p + 20);
  const std::uint32_t size = le32(p + 24);
  const std::uint32_t offset = le32(p + 42);
  const Zip64Fields zip64 = zip64Of(
      std::span<const std::uint8_t>(pending).subspan(kRecordBytes + nameLength, extraLength),
      size == kMore32, compressed == kMore32, offset == kMore32);
  rec.compressedSize = zip64.compressedSize.value_or(compressed);
  rec.size = zip64.size.value_or(size);
  rec.offset = zip64.offset.value_or(offset);
  const std::uint32_t external = le32(p + 38);
  rec.symbolicLink = (le16(p + 4) >> 8) == 3 && ((external >> 16) & S_IFMT) == S_IFLNK;
  records.push_back(std::move(rec));
  pending.clear();
  phase = Phase::Signature;
  return {};
}

Status ZipStream::State::end() {
  const std::uint8_t* p = pending.data();
  const std::uint16_t count = le16(p + 10);
  const std::uint32_t offset = le32(p + 16);
  const std::uint64_t total = count == 0xFFFF && sawZip64End ? zip64Count : count;
  const std::uint64_t at = offset == kMore32 && sawZip64End ? zip64Offset : offset;
  if (total != records.size() || (directoryOffset && !records.empty() && at != *directoryOffset))
    return fail(name + ": the directory's end does not match the directory");
  expect(Phase::Comment, kEndBytes + le16(p + 20));
  return {};
}

// The directory from the end of the held bytes, then every held entry read with its sizes.
Status ZipStream::State::readHeld(const HeldBytes& held) {
  const std::uint64_t size = held.size();
  const std::uint64_t tail = std::min<std::uint64_t>(size, kEndBytes + 0xFFFF);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(tail));
  if (auto read = held.read(size - tail, bytes); !read) return fail(read.error());
  std::optional<std::uint64_t> endAt;  // in `bytes`
  for (std::size_t i = bytes.size() >= kEndBytes ? bytes.size() - kEndBytes + 1 : 0; i-- > 0;)
    if (le32(&bytes[i]) == kEndSignature && i + kEndBytes + le16(&bytes[i + 20]) == bytes.size()) {
      endAt = i;
      break;
    }
  if (!endAt) return damaged();
  std::uint64_t directory = le32(&bytes[*endAt + 16]);
  if (directory == kMore32) {
    // The zip64 end record, through the locator just before the end record.
    const std::uint64_t endInHeld = size - tail + *endAt;
    if (endInHeld < kLocatorBytes) return damaged();
    std::uint8_t locator[kLocatorBytes];
    if (auto read = held.read(endInHeld - kLocatorBytes, locator); !read) return fail(read.error());
    if (le32(locator) != kLocatorSignature || le64(locator + 8) < holdStart) return damaged();
    std::uint8_t zip64End[kZip64EndBytes];
    if (auto read = held.read(le64(locator + 8) - holdStart, zip64End); !read)
      return fail(read.error());
    if (le32(zip64End) != kZip64EndSignature) return damaged();
    directory = le64(zip64End + 48);
  }
  if (directory < holdStart || directory - holdStart > size) return damaged();
  // The directory read as if it had come behind the last entry read as it came.
  phase = Phase::Signature;
  pending.clear();
  position = directory;
  directoryOffset.reset();
  std::vector<std::uint8_t> piece(kPieceBytes);
  for (std::uint64_t at = directory - holdStart; at < size && phase != Phase::Done;) {
    const auto length = static_cast<std::size_t>(std::min<std::uint64_t>(piece.size(), size - at));
    if (auto read = held.read(at, {piece.data(), length}); !read) return fail(read.error());
    if (auto fed = feed({piece.data(), length}); !fed) return fed;
    at += length;
  }
  if (phase != Phase::Done) return damaged();

  std::vector<const DirectoryRecord*> heldRecords;
  for (const DirectoryRecord& rec : records)
    if (rec.offset >= holdStart) heldRecords.push_back(&rec);
  std::stable_sort(heldRecords.begin(), heldRecords.end(),
                   [](auto* a, auto* b) { return a->offset < b->offset; });
  for (const DirectoryRecord* rec : heldRecords) {
    const std::uint64_t at = rec->offset - holdStart;
    std::uint8_t header[kLocalBytes];
    if (at > size || size - at < kLocalBytes) return damaged();
    if (auto read = held.read(at, header); !read) return fail(read.error());
    if (le32(header) != kLocalSignature) return damaged();
    const std::uint16_t nameLength = le16(header + 26);
    const std::uint64_t dataAt = at + kLocalBytes + nameLength + le16(header + 28);
    entry = {};
    entry.name.resize(nameLength);
    if (auto read = held.read(at + kLocalBytes,
                              {reinterpret_cast<std::uint8_t*>(entry.name.data()), nameLength});
        !read)
      return fail(read.error());
    if (entries.size() >= limits.maxEntries)
      return fail(name + ": more than " + std::to_string(limits.maxEntries) + " entries");
    entry.offset = rec->offset;
    flags = le16(header + 6) & ~kSizesFollow;
    entry.method = le16(header + 8);
    // The directory's sizes: the local ones are unknown or only repeat them.
    entry.compressedSize = rec->compressedSize;
    entry.size = rec->size;
    entry.crc = expectedCrc = rec->crc;
    if (dataAt > size || size - dataAt < entry.compressedSize)
      return failEntry("the archive ends inside the entry");
    if (auto begun = beginData(); !begun) return begun;
    bool done = entry.compressedSize == 0 && entry.method == kStored;
    std::uint64_t from = dataAt;
    while (!done) {
      const auto length = static_cast<std::size_t>(
          std::min<std::uint64_t>(piece.size(), dataAt + entry.compressedSize - from));
      if (length == 0) return failEntry("damaged compressed data");
      if (auto read = held.read(from, {piece.data(), length}); !read) return fail(read.error());
      std::span<const std::uint8_t> in(piece.data(), length);
      if (auto taken = takeData(in, done); !taken) return taken;
      from += length - in.size();
    }
    position = from + holdStart;
    if (auto ended = endEntry(); !ended) return ended;
  }
  phase = Phase::Done;
  return {};
}

Status ZipStream::State::checkDirectory() {
  std::vector<const DirectoryRecord*> byOffset;
  for (const DirectoryRecord& rec : records) byOffset.push_back(&rec);
  std::stable_sort(byOffset.begin(), byOffset.end(),
                   [](auto* a, auto* b) { return a->offset < b->offset; });
  const std::size_t common = std::min(byOffset.size(), entries.size());
  for (std::size_t i = 0; i < common; ++i) {
    const DirectoryRecord& rec = *byOffset[i];
    const StreamedEntry& found = entries[i];
    if (rec.offset != found.offset || rec.name != found.name)
      return fail(found.name + ": not where the directory puts it");
    if (rec.crc != found.crc) return fail(found.name + ": CRC differs from the directory");
    if (rec.size != found.size || rec.compressedSize != found.compressedSize)
      return fail(found.name + ": size differs from the directory");
  }
  if (byOffset.size() > common) return fail(byOffset[common]->name + ": missing from the archive");
  if (entries.size() > common) return fail(entries[common].name + ": missing from the directory");
  return {};
}

Result<std::uint32_t> crcOfFile(const std::filesystem::path& path) {
  struct Closer {
    void operator()(std::FILE* file) const { std::fclose(file); }
  };
  std::unique_ptr<std::FILE, Closer> file(std::fopen(path.c_str(), "rb"));
  if (!file) return Error{"cannot read " + path.string()};
  auto crc = static_cast<std::uint32_t>(crc32(0, nullptr, 0));
  std::vector<std::uint8_t> piece(ZipStream::kPieceBytes);
  while (std::size_t n = std::fread(piece.data(), 1, piece.size(), file.get()))
    crc = static_cast<std::uint32_t>(crc32(crc, piece.data(), static_cast<uInt>(n)));
  if (std::ferror(file.get())) return Error{"cannot read " + path.string()};
  return crc;
}

ZipStream::ZipStream(ZipStreamEvents& events, std::string name, Limits limits)
    : state_(std::make_unique<State>(events, std::move(name), limits)) {}
ZipStream::~ZipStream() = default;

void ZipStream::resumeAt(std::uint64_t offset, std::vector<StreamedEntry> done) {
  state_->position = state_->nextEntry = offset;
  for (const StreamedEntry& entry : done) state_->nameBytes += entry.name.size();
  state_->entries = std::move(done);
}

Status ZipStream::feed(std::span<const std::uint8_t> bytes) {
  return state_->feed(bytes);
}

Result<std::vector<DirectoryRecord>> ZipStream::finish(const HeldBytes* held) {
  State& s = *state_;
  if (s.phase == State::Phase::Holding) {
    if (!held) return Error{s.name + ": held bytes missing"};
    if (auto read = s.readHeld(*held); !read) return Error{read.error()};
  }
  if (s.phase == State::Phase::Failed) return Error{s.name + ": the archive failed before"};
  if (s.phase == State::Phase::Data || s.phase == State::Phase::Seeking ||
      s.phase == State::Phase::Descriptor)
    return Error{s.entry.name + ": the archive ends inside the entry"};
  if (s.phase != State::Phase::Done) {
    s.phase = State::Phase::Failed;
    return Error{s.name + ": not a zip archive or a damaged one"};
  }
  if (auto checked = s.checkDirectory(); !checked) return Error{checked.error()};
  return s.records;
}

const std::vector<StreamedEntry>& ZipStream::entries() const {
  return state_->entries;
}

std::uint64_t ZipStream::nextEntryOffset() const {
  return state_->nextEntry;
}

}  // namespace platform
