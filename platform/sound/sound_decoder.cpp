#include "platform/sound/sound_decoder.hpp"

#include <SDL.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace platform {

namespace {

struct StreamFree {
  void operator()(SDL_AudioStream* stream) const { SDL_FreeAudioStream(stream); }
};

constexpr std::size_t kFrameBytes = DecodedSound::kChannels * sizeof(std::int16_t);

std::string mebibytes(std::size_t bytes) {
  if (bytes % (std::size_t{1} << 20) != 0) return std::to_string(bytes) + " bytes";
  return std::to_string(bytes >> 20) + " MiB";
}

Error tooLarge(std::size_t maxBytes) {
  return Error{"decodes to more than " + mebibytes(maxBytes)};
}

// What `frames` at `rate` take once brought to the common format (in floating point: a header
// may give any length).
double decodedBytes(std::uint64_t frames, int rate) {
  return std::floor(static_cast<double>(frames) * DecodedSound::kRate / rate + 0.5) * kFrameBytes;
}

Status checkShape(int channels, long rate) {
  if (channels < 1 || channels > 2)
    return Error{"has " + std::to_string(channels) + " channels; one or two are played"};
  if (rate < DecodedSound::kMinRate || rate > DecodedSound::kMaxRate)
    return Error{"has a rate of " + std::to_string(rate) + " a second"};
  return {};
}

}  // namespace

struct SoundDecoder::Source {
  virtual ~Source() = default;
  // The next samples, whole frames in `format`; none at the end of the sound.
  virtual Result<std::span<const std::uint8_t>> next() = 0;
  std::size_t frameBytes() const {
    return static_cast<std::size_t>(SDL_AUDIO_BITSIZE(format) / 8) * channels;
  }

  SDL_AudioFormat format = AUDIO_S16SYS;
  int channels = 0;
  int rate = 0;
  std::uint64_t statedFrames = 0;  // as the header says
};

struct SoundDecoder::Converter {
  std::unique_ptr<SDL_AudioStream, StreamFree> stream;
};

namespace {

struct Memory {
  std::span<const std::uint8_t> bytes;
  std::size_t at = 0;
};

std::size_t readMemory(void* into, std::size_t size, std::size_t count, void* source) {
  auto* memory = static_cast<Memory*>(source);
  if (size == 0) return 0;
  std::size_t items = std::min(count, (memory->bytes.size() - memory->at) / size);
  std::memcpy(into, memory->bytes.data() + memory->at, items * size);
  memory->at += items * size;
  return items;
}

int seekMemory(void* source, ogg_int64_t offset, int whence) {
  auto* memory = static_cast<Memory*>(source);
  ogg_int64_t base = whence == SEEK_SET   ? 0
                     : whence == SEEK_CUR ? static_cast<ogg_int64_t>(memory->at)
                                          : static_cast<ogg_int64_t>(memory->bytes.size());
  ogg_int64_t to = base + offset;
  if (to < 0 || to > static_cast<ogg_int64_t>(memory->bytes.size())) return -1;
  memory->at = static_cast<std::size_t>(to);
  return 0;
}

long tellMemory(void* source) {
  return static_cast<long>(static_cast<Memory*>(source)->at);
}

// An Ogg Vorbis stream in memory, read one packet's samples at a time. Its length is what its
// last page says; every link of a chained stream must have the first one's channels and rate.
class VorbisSource final : public SoundDecoder::Source {
 public:
  static Result<std::unique_ptr<SoundDecoder::Source>> open(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 4 || std::memcmp(bytes.data(), "OggS", 4) != 0)
      return Error{"is no Ogg stream"};
    std::unique_ptr<VorbisSource> source(new VorbisSource(bytes));
    if (!source->open_) return Error{"is no Ogg Vorbis stream"};
    OggVorbis_File* file = &source->file_;
    vorbis_info* info = ov_info(file, 0);
    if (!info) return Error{"is no Ogg Vorbis stream"};
    if (Status shape = checkShape(info->channels, info->rate); !shape) return Error{shape.error()};
    for (long link = 1; link < ov_streams(file); ++link) {
      vorbis_info* other = ov_info(file, static_cast<int>(link));
      if (!other || other->channels != info->channels || other->rate != info->rate)
        return Error{"changes its channels or rate midway"};
    }
    source->channels = info->channels;
    source->rate = static_cast<int>(info->rate);
    const ogg_int64_t total = ov_pcm_total(file, -1);
    source->statedFrames = total > 0 ? static_cast<std::uint64_t>(total) : 0;
    return std::unique_ptr<SoundDecoder::Source>(std::move(source));
  }
  ~VorbisSource() override {
    if (open_) ov_clear(&file_);
  }
  VorbisSource(const VorbisSource&) = delete;
  VorbisSource& operator=(const VorbisSource&) = delete;

  Result<std::span<const std::uint8_t>> next() override {
    constexpr int kBigEndian = SDL_BYTEORDER == SDL_BIG_ENDIAN ? 1 : 0;
    for (;;) {
      int section = 0;
      long got = ov_read(&file_, reinterpret_cast<char*>(buffer_.data()),
                         static_cast<int>(buffer_.size()), kBigEndian, 2, 1, &section);
      if (got == 0) return std::span<const std::uint8_t>{};
      if (got == OV_HOLE) continue;  // a gap in the data; what follows still plays
      if (got < 0) return Error{"is broken (" + std::to_string(got) + ")"};
      if (section != current_) {
        vorbis_info* part = ov_info(&file_, section);
        if (!part || part->channels != channels || part->rate != rate)
          return Error{"changes its channels or rate midway"};
        current_ = section;
      }
      return std::span<const std::uint8_t>(buffer_.data(), static_cast<std::size_t>(got));
    }
  }

 private:
  explicit VorbisSource(std::span<const std::uint8_t> bytes) : memory_{bytes} {
    format = AUDIO_S16SYS;
    ov_callbacks callbacks{&readMemory, &seekMemory, nullptr, &tellMemory};
    open_ = ov_open_callbacks(&memory_, &file_, nullptr, 0, callbacks) == 0;
  }

  Memory memory_;
  OggVorbis_File file_{};
  bool open_ = false;
  int current_ = -1;
  std::array<std::uint8_t, 16384> buffer_{};
};

std::uint32_t little32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
         std::uint32_t(p[3]) << 24;
}
std::uint16_t little16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

// A WAV file's samples, read in place from its data chunk, a piece at a time; 24-bit ones are
// widened to 32 bits on the way, which is the nearest format the converter knows.
class WavSource final : public SoundDecoder::Source {
 public:
  // Walks the chunks: every chunk within the file, one format chunk of a kind that decodes to
  // no more than its data, before the data chunk.
  static Result<std::unique_ptr<SoundDecoder::Source>> open(std::span<const std::uint8_t> b) {
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 ||
        std::memcmp(&b[8], "WAVE", 4) != 0)
      return Error{"is no WAV file"};
    std::unique_ptr<WavSource> source(new WavSource);
    std::size_t at = 12;
    int bits = 0, blockAlign = 0;
    bool floating = false, format = false;
    for (;;) {
      if (at + 8 > b.size()) return Error{"is a WAV file without data"};
      const std::uint8_t* id = &b[at];
      std::uint64_t length = little32(&b[at + 4]);
      at += 8;
      if (length > b.size() - at) return Error{"is a WAV file cut short"};
      if (std::memcmp(id, "fmt ", 4) == 0) {
        if (length < 16) return Error{"is a WAV file with a broken format chunk"};
        unsigned tag = little16(&b[at]);
        if (tag == 0xfffe && length >= 26) tag = little16(&b[at + 24]);
        const int channels = little16(&b[at + 2]);
        const long rate = static_cast<long>(little32(&b[at + 4]));
        blockAlign = little16(&b[at + 12]);
        bits = little16(&b[at + 14]);
        bool pcm = tag == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
        floating = tag == 3 && bits == 32;
        if (!pcm && !floating) return Error{"is a WAV file of a sample format not played"};
        if (Status shape = checkShape(channels, rate); !shape) return Error{shape.error()};
        if (blockAlign != channels * bits / 8) return Error{"is a WAV file with a broken format"};
        source->channels = channels;
        source->rate = static_cast<int>(rate);
        format = true;
      } else if (std::memcmp(id, "data", 4) == 0) {
        if (!format) return Error{"is a WAV file with its data before its format"};
        source->statedFrames = length / static_cast<std::uint64_t>(blockAlign);
        source->data_ = b.subspan(at, source->statedFrames * blockAlign);
        source->bits_ = bits;
        source->format = floating     ? AUDIO_F32LSB
                         : bits == 8  ? AUDIO_U8
                         : bits == 16 ? AUDIO_S16LSB
                                      : AUDIO_S32LSB;
        return std::unique_ptr<SoundDecoder::Source>(std::move(source));
      }
      at += length + (length & 1);
    }
  }

  Result<std::span<const std::uint8_t>> next() override {
    const std::size_t inFrame = static_cast<std::size_t>(bits_ / 8) * channels;
    const std::size_t take = std::min(data_.size(), kPieceFrames * inFrame);
    std::span<const std::uint8_t> piece = data_.first(take);
    data_ = data_.subspan(take);
    if (bits_ != 24) return piece;
    widened_.resize(take / 3 * 4);
    for (std::size_t i = 0, o = 0; i < take; i += 3, o += 4) {
      widened_[o] = 0;
      widened_[o + 1] = piece[i];
      widened_[o + 2] = piece[i + 1];
      widened_[o + 3] = piece[i + 2];
    }
    return std::span<const std::uint8_t>(widened_);
  }

 private:
  static constexpr std::size_t kPieceFrames = 8192;
  WavSource() = default;

  std::span<const std::uint8_t> data_;  // what is left of the data chunk, in whole frames
  int bits_ = 16;
  std::vector<std::uint8_t> widened_;
};

}  // namespace

Result<std::unique_ptr<SoundDecoder>> SoundDecoder::create(std::span<const std::uint8_t> bytes,
                                                           SoundFormat format,
                                                           std::size_t maxBytes) {
  if (bytes.size() > static_cast<std::size_t>(SDL_MAX_SINT32)) return Error{"is too long"};
  auto source =
      format == SoundFormat::OggVorbis ? VorbisSource::open(bytes) : WavSource::open(bytes);
  if (!source) return Error{source.error()};
  const Source& s = **source;
  if (decodedBytes(s.statedFrames, s.rate) > static_cast<double>(maxBytes))
    return tooLarge(maxBytes);
  auto converter = std::make_unique<Converter>();
  converter->stream.reset(SDL_NewAudioStream(s.format, static_cast<Uint8>(s.channels), s.rate,
                                             AUDIO_S16SYS, DecodedSound::kChannels,
                                             DecodedSound::kRate));
  if (!converter->stream) return Error{std::string("cannot be converted: ") + SDL_GetError()};
  std::unique_ptr<SoundDecoder> decoder(new SoundDecoder(std::move(*source), maxBytes));
  decoder->converter_ = std::move(converter);
  return decoder;
}

SoundDecoder::SoundDecoder(std::unique_ptr<Source> source, std::size_t maxBytes)
    : source_(std::move(source)), maxBytes_(maxBytes) {}

SoundDecoder::~SoundDecoder() = default;

std::size_t SoundDecoder::statedBytes() const {
  return static_cast<std::size_t>(decodedBytes(source_->statedFrames, source_->rate));
}

Error SoundDecoder::fail(Error error) {
  failure_ = error.text;
  sound_.reset();
  converter_.reset();
  return error;
}

Result<std::size_t> SoundDecoder::decode(std::size_t work) {
  if (failure_) return Error{*failure_};
  if (done_) return std::size_t{0};
  if (!sound_) {
    sound_ = std::make_shared<DecodedSound>();
    sound_->samples.reserve(std::min(statedBytes(), maxBytes_) / sizeof(std::int16_t));
  }
  std::size_t done = 0;
  do {
    auto piece = source_->next();
    if (!piece) return fail(Error{piece.error()});
    if (piece->empty()) {
      if (Status finished = finish(); !finished) return fail(Error{finished.error()});
      done_ = true;
      break;
    }
    framesRead_ += piece->size() / source_->frameBytes();
    if (decodedBytes(framesRead_, source_->rate) > static_cast<double>(maxBytes_))
      return fail(tooLarge(maxBytes_));
    auto out = convert(*piece);
    if (!out) return fail(Error{out.error()});
    done += piece->size() + *out;
  } while (done < work);
  return done;
}

// SDL's resampler drops a fraction of a frame at the end of every piece it is given (about a
// thousandth of the sound, in pieces of a packet), so the samples go to it a second at a time;
// the silence after the sound makes up for what it still drops.
Result<std::size_t> SoundDecoder::convert(std::span<const std::uint8_t> piece) {
  const std::size_t second = source_->frameBytes() * static_cast<std::size_t>(source_->rate);
  std::span<const std::uint8_t> whole = piece;
  if (!staged_.empty() || piece.size() < second) {
    staged_.insert(staged_.end(), piece.begin(), piece.end());
    if (staged_.size() < second) return std::size_t{0};
    whole = staged_;
  }
  const bool put = SDL_AudioStreamPut(converter_->stream.get(), whole.data(),
                                      static_cast<int>(whole.size())) == 0;
  staged_.clear();
  if (!put) return Error{std::string("cannot be converted: ") + SDL_GetError()};
  return bringOut(maxBytes_);
}

// Takes what the converter has ready, up to `most` bytes of sound in all. The memory grows
// only past what the header said, at most to the allowance.
Result<std::size_t> SoundDecoder::bringOut(std::size_t most) {
  std::vector<std::int16_t>& samples = sound_->samples;
  const std::size_t have = samples.size() * sizeof(std::int16_t);
  const int available = SDL_AudioStreamAvailable(converter_->stream.get());
  if (available <= 0 || have >= most) return std::size_t{0};
  const std::size_t want =
      std::min(static_cast<std::size_t>(available), most - have) / kFrameBytes * kFrameBytes;
  if (want == 0) return std::size_t{0};
  const std::size_t need = (have + want) / sizeof(std::int16_t);
  if (need > samples.capacity())
    samples.reserve(
        std::min(std::max(need, samples.capacity() * 2), maxBytes_ / sizeof(std::int16_t)));
  samples.resize(need);
  const int got =
      SDL_AudioStreamGet(converter_->stream.get(), samples.data() + have / sizeof(std::int16_t),
                         static_cast<int>(want));
  if (got < 0) return Error{std::string("cannot be converted: ") + SDL_GetError()};
  samples.resize((have + static_cast<std::size_t>(got)) / sizeof(std::int16_t));
  return static_cast<std::size_t>(got);
}

// The converter keeps the last few hundred frames back for its resampler even when flushed, so
// a tenth of a second of silence follows the samples in, and what comes out is cut to the
// length they have at the new rate.
Status SoundDecoder::finish() {
  SDL_AudioStream* stream = converter_->stream.get();
  staged_.resize(
      staged_.size() + source_->frameBytes() * static_cast<std::size_t>(source_->rate / 10 + 1),
      source_->format == AUDIO_U8 ? 0x80 : 0);
  const bool put =
      SDL_AudioStreamPut(stream, staged_.data(), static_cast<int>(staged_.size())) == 0;
  staged_ = {};
  if (!put || SDL_AudioStreamFlush(stream) != 0)
    return Error{std::string("cannot be converted: ") + SDL_GetError()};
  const auto total = static_cast<std::size_t>(decodedBytes(framesRead_, source_->rate));
  if (auto out = bringOut(total); !out) return Error{out.error()};
  std::vector<std::int16_t>& samples = sound_->samples;
  samples.resize(std::min(samples.size(), total / sizeof(std::int16_t)));
  // A header that said far more than the sound holds took memory the sound does not need.
  if (samples.capacity() - samples.size() > samples.size() / 8 + 4096) samples.shrink_to_fit();
  converter_.reset();
  return {};
}

std::shared_ptr<const DecodedSound> SoundDecoder::take() {
  return done_ ? std::shared_ptr<const DecodedSound>(std::move(sound_)) : nullptr;
}

}  // namespace platform
