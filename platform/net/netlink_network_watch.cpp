/*
 * Turns the kernel's link and address notices into a changed_ signal on the event loop. create()
 * does every step that can fail, so the constructor only has to start the thread. That thread then
 * stays in run(), which polls, empties the socket with drain() and calls post() once the messages
 * pause.
 */
#include "platform/net/netlink_network_watch.hpp"

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace platform {

namespace {

// Messages of one change arrive within microseconds; a pause this long ends the burst.
constexpr int kBurstQuietMs = 150;

enum class Drained { Nothing, Change, Closed };

// Reads every message waiting on the socket; Change when one of them is a link or address event.
Drained drain(int socket) {
  // Aligned because the bytes are read in place as nlmsghdr records.
  alignas(nlmsghdr) char buffer[16384];
  Drained result = Drained::Nothing;
  for (;;) {
    ssize_t got = recv(socket, buffer, sizeof buffer, MSG_DONTWAIT);
    if (got < 0) {
      if (errno == EINTR) continue;
      if (errno == ENOBUFS) {  // the kernel dropped messages: something changed all the same
        result = Drained::Change;
        continue;
      }
      // An empty queue is the normal way out, handing back what was gathered over all the reads.
      return errno == EAGAIN || errno == EWOULDBLOCK ? result : Drained::Closed;
    }
    if (got == 0) return Drained::Closed;
    auto length = static_cast<unsigned int>(got);
    for (auto* header = reinterpret_cast<nlmsghdr*>(buffer); NLMSG_OK(header, length);
         header = NLMSG_NEXT(header, length)) {
      switch (header->nlmsg_type) {
        case RTM_NEWLINK:
        case RTM_DELLINK:
        case RTM_NEWADDR:
        case RTM_DELADDR:
          result = Drained::Change;
          break;
        default:
          break;
      }
    }
  }
}

}  // namespace

Result<std::unique_ptr<NetlinkNetworkWatch>> NetlinkNetworkWatch::create(EventLoop& loop) {
  int socket = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE);
  if (socket < 0) return Error{std::string("netlink socket: ") + std::strerror(errno)};
  sockaddr_nl address{};
  address.nl_family = AF_NETLINK;
  address.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR;
  if (bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    // The text is built before close(), which may overwrite errno.
    Error error{std::string("netlink bind: ") + std::strerror(errno)};
    close(socket);
    return error;
  }
  int wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wake < 0) {
    Error error{std::string("eventfd: ") + std::strerror(errno)};
    close(socket);
    return error;
  }
  return std::unique_ptr<NetlinkNetworkWatch>(new NetlinkNetworkWatch(loop, socket, wake));
}

NetlinkNetworkWatch::NetlinkNetworkWatch(EventLoop& loop, int socket, int wake)
    : loop_(loop), socket_(socket), wake_(wake) {
  // Started in the body, when all members are set: run() reads both descriptors and post() uses
  // alive_.
  thread_ = std::thread([this] { run(); });
}

NetlinkNetworkWatch::~NetlinkNetworkWatch() {
  // An eventfd takes eight-byte writes; the nonzero count makes wake_ readable and ends the poll.
  // Joining comes before closing, so the thread never polls a closed descriptor.
  std::uint64_t one = 1;
  [[maybe_unused]] ssize_t written = write(wake_, &one, sizeof one);
  thread_.join();
  close(socket_);
  close(wake_);
}

void NetlinkNetworkWatch::post() {
  loop_.post([this, alive = std::weak_ptr<int>(alive_)] {
    if (!alive.expired()) changed_.emit();  // the watch may be gone by the time this runs
  });
}

void NetlinkNetworkWatch::run() {
  pollfd fds[2] = {{socket_, POLLIN, 0}, {wake_, POLLIN, 0}};
  bool pending = false;
  for (;;) {
    // With nothing pending it waits without limit. Each message restarts the pause: changes at 0,
    // 100 and 200 ms give one post at about 350 ms.
    int ready = poll(fds, 2, pending ? kBurstQuietMs : -1);
    if (ready < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // Checked first, so a stop drops a burst still pending.
    if (fds[1].revents) return;
    if (ready == 0) {  // the burst is over
      pending = false;
      post();
      continue;
    }
    Drained drained = drain(socket_);
    if (drained == Drained::Closed) return;
    if (drained == Drained::Change) pending = true;
  }
}

}  // namespace platform
