/*
 * Counts client connections by listing this process's descriptors in /proc and asking each for its
 * two addresses.
 */
#include "tests/support/open_connections.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <filesystem>
#include <string>
#include <vector>

namespace g6test {

int openConnectionsTo(int port) {
  std::vector<int> fds;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
    fds.push_back(std::stoi(entry.path().filename().string()));
  int count = 0;
  for (int fd : fds) {
    sockaddr_in local{}, peer{};
    socklen_t localSize = sizeof local, peerSize = sizeof peer;
    // Files and unconnected sockets fail one of the two calls. For port 8443, a client end has
    // peer 8443 and another local port; the accepted end has them reversed.
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localSize) != 0 ||
        getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerSize) != 0 ||
        peer.sin_family != AF_INET || peer.sin_addr.s_addr != htonl(INADDR_LOOPBACK) ||
        ntohs(peer.sin_port) != port || ntohs(local.sin_port) == port)
      continue;
    ++count;
  }
  return count;
}

}  // namespace g6test
