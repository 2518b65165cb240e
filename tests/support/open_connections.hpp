#pragma once
// The client's side of the connections this process holds open to a server on 127.0.0.1: the
// tests that run the app and its server in one process tell from it what the app keeps.

namespace g6test {

// Sockets of this process connected to 127.0.0.1:`port` (not those a server on that port
// accepted, whose own end is the port).
int openConnectionsTo(int port);

}  // namespace g6test
