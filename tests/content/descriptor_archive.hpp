#pragma once
// An archive of ZipWriter's (no zip64, no comment) written again as a writer into a pipe writes
// it: each deflated entry's local header says its sizes follow its data and gives none, and a
// data descriptor follows the data. Stored entries and folders stay as they are.

#include <cstdint>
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

}  // namespace g6test
