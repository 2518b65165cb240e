#pragma once
// Archives that lie about themselves, made from honest ones: for the tests of the zip reader
// and of the unpack routine.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace g6test {

// Sets the inflated size of entry 0 in its local header and the directory, as a lying writer
// would put it (for archives without zip64 fields, such as those of ZipWriter).
inline void patchSize(std::vector<std::uint8_t>& archive, std::uint32_t size) {
  auto put = [&](std::size_t at) {
    for (int i = 0; i < 4; ++i) archive[at + i] = static_cast<std::uint8_t>(size >> (8 * i));
  };
  const std::string central = "PK\x01\x02";
  auto at = std::search(archive.begin(), archive.end(), central.begin(), central.end());
  ASSERT_NE(at, archive.end());
  put(22);  // local header
  put(static_cast<std::size_t>(at - archive.begin()) + 24);
}

}  // namespace g6test
