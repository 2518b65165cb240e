#pragma once
// "ADDR:PORT" as --listen takes it: an IPv4 address, or an IPv6 address in brackets, and a port.

#include <string>
#include <string_view>

#include "platform/result.hpp"

namespace grade6::server {

struct ListenAddress {
  std::string host;
  int port = 0;
};

platform::Result<ListenAddress> parseListenAddress(std::string_view text);

}  // namespace grade6::server
