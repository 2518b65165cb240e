#include "server/listen_address.hpp"

#include <charconv>

namespace grade6::server {

platform::Result<ListenAddress> parseListenAddress(std::string_view text) {
  const auto bad = [&] {
    return platform::Error{"--listen takes ADDR:PORT (127.0.0.1:8080, [::1]:8080), not \"" +
                           std::string(text) + "\""};
  };
  std::size_t colon = text.rfind(':');
  if (colon == std::string_view::npos || colon == 0) return bad();
  std::string_view host = text.substr(0, colon), port = text.substr(colon + 1);
  if (host.front() == '[') {
    if (host.size() < 3 || host.back() != ']') return bad();
    host = host.substr(1, host.size() - 2);
  } else if (host.find(':') != std::string_view::npos) {
    return bad();
  }
  int number = -1;
  auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), number);
  if (port.empty() || error != std::errc() || end != port.data() + port.size() || number < 0 ||
      number > 65535)
    return bad();
  return ListenAddress{std::string(host), number};
}

}  // namespace grade6::server
