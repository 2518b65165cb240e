/*
 * Reads a picture's format and sides from its first bytes without decoding it. readPictureHeader()
 * picks readPng() or readJpeg() by the leading bytes, and both end in sized(), which refuses a
 * zero side. The input is read only after a check that the bytes are there, and any new read must
 * keep to that.
 */
#include "platform/picture/picture_header.hpp"

#include <array>
#include <cstring>

namespace platform {

namespace {

constexpr std::array<std::uint8_t, 8> kPngSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
// The largest side PNG allows; it also fits the int that sized() casts to.
constexpr std::uint32_t kPngMaxSide = 0x7fffffff;

std::uint32_t bigEndian32(const std::uint8_t* p) {
  // Widened before the shift, as a first byte of 0x80 or more shifted by 24 would overflow an int.
  return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}
int bigEndian16(const std::uint8_t* p) {
  return p[0] << 8 | p[1];
}

Result<PictureHeader> sized(PictureFormat format, std::uint32_t width, std::uint32_t height) {
  if (width == 0 || height == 0) return Error{"a side of zero"};
  return PictureHeader{format, static_cast<int>(width), static_cast<int>(height)};
}

Result<PictureHeader> readPng(std::span<const std::uint8_t> b) {
  // Signature, then the first chunk: length, type, 13 bytes of IHDR data.
  constexpr std::size_t kIhdrEnd = 8 + 8 + 13;
  if (b.size() < kIhdrEnd) return Error{"PNG header cut short"};
  if (bigEndian32(&b[8]) != 13 || std::memcmp(&b[12], "IHDR", 4) != 0)
    return Error{"PNG header malformed: the first chunk is no IHDR"};
  // Eight bytes of signature, four of length and four of type put the width at 16 and the height
  // at 20.
  std::uint32_t width = bigEndian32(&b[16]), height = bigEndian32(&b[20]);
  if (width > kPngMaxSide || height > kPngMaxSide) return Error{"PNG header malformed"};
  return sized(PictureFormat::Png, width, height);
}

bool isFrameHeader(std::uint8_t marker) {
  // SOF0-SOF15 but DHT (C4), JPG (C8) and DAC (CC), which share the range.
  return marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
}

Result<PictureHeader> readJpeg(std::span<const std::uint8_t> b) {
  const Error cut{"JPEG cut short before its frame header"};
  std::size_t at = 2;  // past SOI
  for (;;) {
    if (at >= b.size()) return cut;
    if (b[at] != 0xff) return Error{"JPEG malformed: no marker where one belongs"};
    while (at < b.size() && b[at] == 0xff) ++at;  // fill bytes
    if (at >= b.size()) return cut;
    std::uint8_t marker = b[at++];
    if (marker == 0xda || marker == 0xd9) return Error{"JPEG has no frame header before its data"};
    // Markers without a length (TEM, RST, SOI) and a stuffed zero have no place here.
    if (marker == 0x00 || marker == 0x01 || (marker >= 0xd0 && marker <= 0xd8))
      return Error{"JPEG malformed: a stray marker before its frame header"};
    if (at + 2 > b.size()) return cut;
    int length = bigEndian16(&b[at]);
    if (length < 2) return Error{"JPEG malformed: a segment shorter than its length"};
    if (isFrameHeader(marker)) {
      // Length, precision, height, width, components.
      if (length < 8) return Error{"JPEG malformed: a frame header too short"};
      if (at + 7 > b.size()) return cut;
      // Height comes before width here. A height of 0, which JPEG allows when a later segment
      // gives the real one, ends as an error in sized().
      return sized(PictureFormat::Jpeg, bigEndian16(&b[at + 5]), bigEndian16(&b[at + 3]));
    }
    // The length counts its own two bytes but not the marker. With FF E0 at 2 and a length of 16
    // at 4, the next marker is due at 20; a length that leads past the end is caught at the top of
    // the loop.
    at += length;
  }
}

}  // namespace

Result<PictureHeader> readPictureHeader(std::span<const std::uint8_t> bytes) {
  if (bytes.size() >= kPngSignature.size() &&
      std::memcmp(bytes.data(), kPngSignature.data(), kPngSignature.size()) == 0)
    return readPng(bytes);
  if (bytes.size() >= 2 && bytes[0] == 0xff && bytes[1] == 0xd8) return readJpeg(bytes);
  return Error{"not a PNG or JPEG picture"};
}

}  // namespace platform
