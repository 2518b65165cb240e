#pragma once
// An archive of ZipWriter's (no zip64, no comment) written again as a writer into a pipe writes
// it: each deflated entry's local header says its sizes follow its data and gives none, and a
// data descriptor follows the data. Stored entries and folders stay as they are.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace g6test {

inline std::vector<std::uint8_t> withDataDescriptors(const std::vector<std::uint8_t>& zip,
                                                     bool descriptorSignature = true) {
  auto le16 = [&](std::size_t at) { return std::size_t{zip[at]} | std::size_t{zip[at + 1]} << 8; };
  auto le32 = [&](std::size_t at) { return std::uint32_t(le16(at) | le16(at + 2) << 16); };
  auto put32 = [](std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
  };
  auto append32 = [](std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  };
  const std::size_t end = zip.size() - 22;
  const std::size_t directory = le32(end + 16);
  std::vector<std::uint8_t> out, records;
  for (std::size_t at = directory; at < end;) {
    const std::size_t length = 46 + le16(at + 28) + le16(at + 30) + le16(at + 32);
    std::vector<std::uint8_t> record(zip.begin() + at, zip.begin() + at + length);
    const std::size_t local = le32(at + 42);
    const std::size_t data = local + 30 + le16(local + 26) + le16(local + 28);
    const std::uint32_t crc = le32(at + 16), compressed = le32(at + 20), size = le32(at + 24);
    const bool deflated = le16(at + 10) == 8;
    const std::size_t offset = out.size();
    out.insert(out.end(), zip.begin() + local, zip.begin() + data + compressed);
    if (deflated) {
      out[offset + 6] |= 0x08;
      record[8] |= 0x08;
      for (std::size_t field : {14, 18, 22}) put32(out, offset + field, 0);
      if (descriptorSignature) append32(out, 0x08074b50);
      append32(out, crc), append32(out, compressed), append32(out, size);
    }
    put32(record, 42, static_cast<std::uint32_t>(offset));
    records.insert(records.end(), record.begin(), record.end());
    at += length;
  }
  const std::size_t newDirectory = out.size();
  out.insert(out.end(), records.begin(), records.end());
  std::vector<std::uint8_t> tail(zip.begin() + end, zip.end());
  put32(tail, 16, static_cast<std::uint32_t>(newDirectory));
  out.insert(out.end(), tail.begin(), tail.end());
  return out;
}

// The CRC-32 of zip, bit by bit.
inline std::uint32_t crcOf(const std::string& bytes) {
  std::uint32_t crc = 0xFFFFFFFF;
  for (unsigned char byte : bytes) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320 : crc >> 1;
  }
  return ~crc;
}

// An archive whose file entries are deflated as one stored block of deflate each (so that
// their content stands in their compressed data as it is) with their sizes after their data,
// behind a signed data descriptor; a name ending in "/" is a folder, stored. Contents under
// 64 KiB.
inline std::vector<std::uint8_t> storedBlockArchive(
    const std::vector<std::pair<std::string, std::string>>& entries) {
  std::vector<std::uint8_t> out, records;
  auto put = [](std::vector<std::uint8_t>& to, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) to.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  };
  for (const auto& [name, content] : entries) {
    const bool folder = name.back() == '/';
    std::string data;
    if (!folder) {
      const auto length = static_cast<std::uint16_t>(content.size());
      data = {'\x01', static_cast<char>(length & 0xFF), static_cast<char>(length >> 8),
              static_cast<char>(~length & 0xFF), static_cast<char>((~length >> 8) & 0xFF)};
      data += content;
    }
    const std::uint32_t crc = folder ? 0 : crcOf(content);
    const std::uint16_t flags = folder ? 0 : 0x08, method = folder ? 0 : 8;
    const std::size_t offset = out.size();
    put(out, 0x04034b50, 4), put(out, 20, 2), put(out, flags, 2), put(out, method, 2);
    put(out, 0, 4);                                  // time and date
    put(out, 0, 4), put(out, 0, 4), put(out, 0, 4);  // CRC and sizes: behind the data
    put(out, name.size(), 2), put(out, 0, 2);
    out.insert(out.end(), name.begin(), name.end());
    out.insert(out.end(), data.begin(), data.end());
    if (!folder) {
      put(out, 0x08074b50, 4), put(out, crc, 4), put(out, data.size(), 4);
      put(out, content.size(), 4);
    }
    put(records, 0x02014b50, 4), put(records, 20, 2), put(records, 20, 2);
    put(records, flags, 2), put(records, method, 2), put(records, 0, 4);
    put(records, crc, 4), put(records, data.size(), 4),
        put(records, folder ? 0 : content.size(), 4);
    put(records, name.size(), 2), put(records, 0, 2), put(records, 0, 2), put(records, 0, 2);
    put(records, 0, 2), put(records, 0, 4), put(records, offset, 4);
    records.insert(records.end(), name.begin(), name.end());
  }
  const std::size_t directory = out.size();
  out.insert(out.end(), records.begin(), records.end());
  put(out, 0x06054b50, 4), put(out, 0, 4), put(out, entries.size(), 2), put(out, entries.size(), 2);
  put(out, records.size(), 4), put(out, directory, 4), put(out, 0, 2);
  return out;
}

// Bytes that, inside an entry of storedBlockArchive at `at` of its content, read as that
// entry's data descriptor at that spot followed by a local header's signature: its compressed
// size (when `sizeMatches`) is what came before it of the compressed data.
inline std::string falseDescriptor(std::size_t at, bool sizeMatches,
                                   std::uint32_t inflatedSize = 100) {
  std::string bytes = "PK\x07\x08";
  auto put = [&](std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>(value >> (8 * i));
  };
  put(0x12345678);                                                  // a CRC
  put(static_cast<std::uint32_t>(5 + at + (sizeMatches ? 0 : 1)));  // 5: the block's header
  put(inflatedSize);
  bytes += "PK\x03\x04";
  return bytes;
}

}  // namespace g6test
