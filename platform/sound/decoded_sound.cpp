#include "platform/sound/decoded_sound.hpp"

#include <SDL.h>
#include <vorbis/vorbisfile.h>

#include <cstring>
#include <string>

namespace platform {

namespace {

struct StreamFree {
  void operator()(SDL_AudioStream* stream) const { SDL_FreeAudioStream(stream); }
};
struct WavFree {
  void operator()(Uint8* buffer) const { SDL_FreeWAV(buffer); }
};

std::string mebibytes(std::size_t bytes) {
  if (bytes % (std::size_t{1} << 20) != 0) return std::to_string(bytes) + " bytes";
  return std::to_string(bytes >> 20) + " MiB";
}

Error tooLarge(std::size_t maxBytes) {
  return Error{"decodes to more than " + mebibytes(maxBytes)};
}

// Whether `frames` at `rate` stay within `maxBytes` once brought to the common format.
bool fits(std::uint64_t frames, int rate, std::size_t maxBytes) {
  return static_cast<double>(frames) * DecodedSound::kBytesPerSecond / rate <= maxBytes;
}

Status checkShape(int channels, long rate) {
  if (channels < 1 || channels > 2)
    return Error{"has " + std::to_string(channels) + " channels; one or two are played"};
  if (rate < DecodedSound::kMinRate || rate > DecodedSound::kMaxRate)
    return Error{"has a rate of " + std::to_string(rate) + " a second"};
  return {};
}

// Samples of any format SDL knows, brought to the common one. The converter keeps the last few
// hundred frames back for its resampler even when flushed, so a tenth of a second of silence
// follows the samples in, and what comes out is cut to the length they have at the new rate.
Result<std::shared_ptr<const DecodedSound>> convert(SDL_AudioFormat format, int channels, int rate,
                                                    const void* data, std::size_t length,
                                                    std::size_t maxBytes) {
  const std::size_t frameBytes = static_cast<std::size_t>(SDL_AUDIO_BITSIZE(format) / 8) * channels;
  if (frameBytes == 0) return Error{"has no samples"};
  const std::uint64_t frames = length / frameBytes;
  const auto outFrames =
      static_cast<std::size_t>(static_cast<double>(frames) * DecodedSound::kRate / rate + 0.5);
  const std::size_t outBytes = outFrames * DecodedSound::kChannels * sizeof(std::int16_t);
  if (outBytes > maxBytes) return tooLarge(maxBytes);
  std::unique_ptr<SDL_AudioStream, StreamFree> stream(
      SDL_NewAudioStream(format, static_cast<Uint8>(channels), rate, AUDIO_S16SYS,
                         DecodedSound::kChannels, DecodedSound::kRate));
  if (!stream) return Error{std::string("cannot be converted: ") + SDL_GetError()};
  std::vector<std::uint8_t> silence(frameBytes * static_cast<std::size_t>(rate / 10 + 1),
                                    format == AUDIO_U8 ? 0x80 : 0);
  if ((length > 0 && SDL_AudioStreamPut(stream.get(), data, static_cast<int>(length)) != 0) ||
      SDL_AudioStreamPut(stream.get(), silence.data(), static_cast<int>(silence.size())) != 0 ||
      SDL_AudioStreamFlush(stream.get()) != 0)
    return Error{std::string("cannot be converted: ") + SDL_GetError()};
  auto sound = std::make_shared<DecodedSound>();
  sound->samples.resize(outBytes / sizeof(std::int16_t));
  const int got = outBytes > 0 ? SDL_AudioStreamGet(stream.get(), sound->samples.data(),
                                                    static_cast<int>(outBytes))
                               : 0;
  if (got < 0) return Error{std::string("cannot be converted: ") + SDL_GetError()};
  sound->samples.resize(static_cast<std::size_t>(got) / sizeof(std::int16_t));
  return std::shared_ptr<const DecodedSound>(std::move(sound));
}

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

class VorbisFile {
 public:
  explicit VorbisFile(std::span<const std::uint8_t> bytes) : memory_{bytes} {
    ov_callbacks callbacks{&readMemory, &seekMemory, nullptr, &tellMemory};
    open_ = ov_open_callbacks(&memory_, &file_, nullptr, 0, callbacks) == 0;
  }
  ~VorbisFile() {
    if (open_) ov_clear(&file_);
  }
  VorbisFile(const VorbisFile&) = delete;
  VorbisFile& operator=(const VorbisFile&) = delete;
  bool open() const { return open_; }
  OggVorbis_File* get() { return &file_; }

 private:
  Memory memory_;
  OggVorbis_File file_{};
  bool open_ = false;
};

Result<std::shared_ptr<const DecodedSound>> decodeVorbis(std::span<const std::uint8_t> bytes,
                                                         std::size_t maxBytes) {
  if (bytes.size() < 4 || std::memcmp(bytes.data(), "OggS", 4) != 0)
    return Error{"is no Ogg stream"};
  VorbisFile file(bytes);
  if (!file.open()) return Error{"is no Ogg Vorbis stream"};
  vorbis_info* info = ov_info(file.get(), -1);
  if (!info) return Error{"is no Ogg Vorbis stream"};
  const int channels = info->channels;
  const long rate = info->rate;
  if (Status shape = checkShape(channels, rate); !shape) return Error{shape.error()};

  constexpr int kBigEndian = SDL_BYTEORDER == SDL_BIG_ENDIAN ? 1 : 0;
  const std::size_t frameBytes = static_cast<std::size_t>(channels) * 2;
  std::vector<char> pcm;
  char buffer[4096];
  int current = -1;
  for (;;) {
    int section = 0;
    long got = ov_read(file.get(), buffer, sizeof buffer, kBigEndian, 2, 1, &section);
    if (got == 0) break;
    if (got == OV_HOLE) continue;  // a gap in the data; what follows still plays
    if (got < 0) return Error{"is broken (" + std::to_string(got) + ")"};
    if (section != current) {
      vorbis_info* part = ov_info(file.get(), section);
      if (!part || part->channels != channels || part->rate != rate)
        return Error{"changes its channels or rate midway"};
      current = section;
    }
    pcm.insert(pcm.end(), buffer, buffer + got);
    if (!fits(pcm.size() / frameBytes, static_cast<int>(rate), maxBytes)) return tooLarge(maxBytes);
  }
  return convert(AUDIO_S16SYS, channels, static_cast<int>(rate), pcm.data(), pcm.size(), maxBytes);
}

std::uint32_t little32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
         std::uint32_t(p[3]) << 24;
}
std::uint16_t little16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

// The chunks of a WAV file, walked before the decoder sees it: every chunk within the file, one
// format chunk of a kind that decodes to no more than its data, and the decoded size known.
Status checkWavHeader(std::span<const std::uint8_t> b, std::size_t maxBytes) {
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(&b[8], "WAVE", 4) != 0)
    return Error{"is no WAV file"};
  std::size_t at = 12;
  int channels = 0, bits = 0, blockAlign = 0;
  long rate = 0;
  bool format = false;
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
      channels = little16(&b[at + 2]);
      rate = static_cast<long>(little32(&b[at + 4]));
      blockAlign = little16(&b[at + 12]);
      bits = little16(&b[at + 14]);
      bool pcm = tag == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
      bool floating = tag == 3 && bits == 32;
      if (!pcm && !floating) return Error{"is a WAV file of a sample format not played"};
      if (Status shape = checkShape(channels, rate); !shape) return Error{shape.error()};
      if (blockAlign != channels * bits / 8) return Error{"is a WAV file with a broken format"};
      format = true;
    } else if (std::memcmp(id, "data", 4) == 0) {
      if (!format) return Error{"is a WAV file with its data before its format"};
      if (!fits(length / blockAlign, static_cast<int>(rate), maxBytes)) return tooLarge(maxBytes);
      return {};
    }
    at += length + (length & 1);
  }
}

Result<std::shared_ptr<const DecodedSound>> decodeWav(std::span<const std::uint8_t> bytes,
                                                      std::size_t maxBytes) {
  if (Status header = checkWavHeader(bytes, maxBytes); !header) return Error{header.error()};
  SDL_RWops* stream = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!stream) return Error{std::string("cannot be read: ") + SDL_GetError()};
  SDL_AudioSpec spec{};
  Uint8* raw = nullptr;
  Uint32 length = 0;
  if (!SDL_LoadWAV_RW(stream, 1, &spec, &raw, &length))
    return Error{std::string("is a broken WAV file: ") + SDL_GetError()};
  std::unique_ptr<Uint8, WavFree> samples(raw);
  return convert(spec.format, spec.channels, spec.freq, samples.get(), length, maxBytes);
}

}  // namespace

Result<std::shared_ptr<const DecodedSound>> decodeSound(std::span<const std::uint8_t> bytes,
                                                        SoundFormat format, std::size_t maxBytes) {
  if (bytes.size() > static_cast<std::size_t>(SDL_MAX_SINT32)) return Error{"is too long"};
  return format == SoundFormat::OggVorbis ? decodeVorbis(bytes, maxBytes)
                                          : decodeWav(bytes, maxBytes);
}

}  // namespace platform
