#pragma once
// One sound decoded a piece at a time, so that a long one need not hold up the loop: each call
// of decode() does about the work it is given and returns. What comes out is DecodedSound's
// format whatever the file's; the samples are brought to it as they are read, so that nothing
// but the sound itself grows with its length.
//
// Bounded by `maxBytes` decoded: a sound whose header says it is longer is refused by create(),
// before anything is decoded, and one whose header says less than it holds as soon as the
// samples read would pass the allowance. The sound's memory is taken once, as long as its header
// says it is (within the allowance), and grows only when the header said too little.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/result.hpp"
#include "platform/sound/decoded_sound.hpp"

namespace platform {

class SoundDecoder {
 public:
  // Reads the header of the sound in `bytes`, which must outlive the decoder: refuses bytes of
  // another format, more than two channels, a rate outside DecodedSound's, a sound that says it
  // is longer than `maxBytes`.
  static Result<std::unique_ptr<SoundDecoder>> create(std::span<const std::uint8_t> bytes,
                                                      SoundFormat format, std::size_t maxBytes);
  ~SoundDecoder();
  SoundDecoder(const SoundDecoder&) = delete;
  SoundDecoder& operator=(const SoundDecoder&) = delete;

  // What the sound takes decoded, as its header tells.
  std::size_t statedBytes() const;
  // Decodes on until about `work` bytes have been read from the file's samples and brought out
  // (at least one piece), or to the end of the sound. Returns the work done. A broken stream,
  // or samples past the allowance, fail it; it does nothing more after a failure.
  Result<std::size_t> decode(std::size_t work);
  bool done() const { return done_; }
  // The sound, once done(); taken once.
  std::shared_ptr<const DecodedSound> take();

  struct Source;  // the file's samples in their own format, a piece at a time

 private:
  struct Converter;
  SoundDecoder(std::unique_ptr<Source> source, std::size_t maxBytes);
  Result<std::size_t> convert(std::span<const std::uint8_t> piece);
  Result<std::size_t> bringOut(std::size_t most);
  Status finish();
  Error fail(Error error);

  std::unique_ptr<Source> source_;
  std::unique_ptr<Converter> converter_;
  std::size_t maxBytes_;
  std::uint64_t framesRead_ = 0;
  std::vector<std::uint8_t> staged_;  // samples read, not yet in the converter
  std::shared_ptr<DecodedSound> sound_;
  bool done_ = false;
  std::optional<std::string> failure_;
};

}  // namespace platform
