#pragma once
// The size of a picture as its own header gives it, read before anything is decoded, so that a
// few kilobytes that would decode to gigabytes are refused first. Only PNG and JPEG are known:
// a picture whose size cannot be read from its header is no picture here. No decoder in it, so
// the picture loader and the module document check both read sizes with the same code.

#include <cstdint>
#include <span>

#include "platform/result.hpp"

namespace platform {

enum class PictureFormat { Png, Jpeg };

struct PictureHeader {
  PictureFormat format;
  int width;
  int height;

  std::uint64_t pixels() const { return std::uint64_t(width) * std::uint64_t(height); }
};

// The header at the start of `bytes`: a PNG's IHDR, which must be its first chunk, or a JPEG's
// first frame header (SOF), found by walking its marker segments from the start of the file,
// the way its decoders walk them. Anything else is an error: another format, a header cut
// short, a malformed one, a side of zero.
Result<PictureHeader> readPictureHeader(std::span<const std::uint8_t> bytes);

}  // namespace platform
