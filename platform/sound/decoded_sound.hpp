#pragma once
// A sound decoded from the bytes of an Ogg Vorbis or WAV file (a module's embedded sound), in
// one format whatever it came in: signed 16-bit samples, two channels interleaved, 44100 a
// second. Decoding is bounded: a file whose samples would pass the bytes allowed is refused, as
// far as can be told before decoding from its header and otherwise as soon as the decoder gets
// there, so a few kilobytes that would decode to gigabytes cost no more than the allowance; and
// while it decodes, the memory it takes is about the sound's own (see SoundDecoder, which
// decodes a piece at a time).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/result.hpp"

namespace platform {

struct DecodedSound {
  static constexpr int kRate = 44100;
  static constexpr int kChannels = 2;
  static constexpr std::size_t kBytesPerSecond = kRate * kChannels * sizeof(std::int16_t);
  // Rates accepted from a file; others are no sound a lesson makes.
  static constexpr int kMinRate = 8000;
  static constexpr int kMaxRate = 96000;

  std::vector<std::int16_t> samples;
  std::size_t bytes() const { return samples.size() * sizeof(std::int16_t); }
};

enum class SoundFormat { OggVorbis, Wav };

// The sound in `bytes`, all at once, or why it is none: bytes of another format, a broken or cut
// stream, more than two channels, a rate outside kMinRate..kMaxRate, or more than `maxBytes` once
// decoded. WAV files hold PCM (8, 16, 24 or 32 bits) or 32-bit floating point samples.
Result<std::shared_ptr<const DecodedSound>> decodeSound(std::span<const std::uint8_t> bytes,
                                                        SoundFormat format, std::size_t maxBytes);

}  // namespace platform
