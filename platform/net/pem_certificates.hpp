#pragma once
// How many certificates a PEM text holds, read as the network layer reads an extra CA file
// (other blocks, such as a key, are skipped; a block that does not parse ends the reading).
// It lets a caller refuse a CA file that the network layer would find nothing to trust in.

#include <cstddef>
#include <string_view>

namespace platform {

std::size_t countPemCertificates(std::string_view pem);

}  // namespace platform
