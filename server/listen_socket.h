#pragma once
// The server's listening socket.
#include <string>

// Binds and listens on the address and port (0 picks a free one), non-blocking; returns the
// socket and puts the port in `boundPort`. A port that another program listens on, on this
// address or, for a loopback address, on the other loopback ("localhost" names both), is
// refused. Throws Exception with a clear message when the address cannot be used.
int ListenOn(const std::string& address, int port, int backlog, int& boundPort);
