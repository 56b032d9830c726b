#pragma once
// What the loopback servers of the tests need from the platform, one source per platform
// (test_platform_posix.cpp, test_platform_windows.cpp): TCP sockets on 127.0.0.1 and the
// process environment.

#include <cstddef>
#include <cstdint>

namespace tavolin::testing {

// A file descriptor on Linux, a Winsock SOCKET on Windows.
using Socket = std::uintptr_t;
inline constexpr Socket noSocket = ~Socket{0};

// A listening socket on 127.0.0.1 with a port the system picks; noSocket when none can be had.
Socket listenOnLoopback(int backlog, int& port);
// noSocket when no connection could be taken.
Socket acceptConnection(Socket listener);
void closeSocket(Socket socket);

// One send or receive: the count of bytes, 0 for the peer's orderly end (receive), below 0 on a
// failure. Sending to a peer that has gone never raises a signal.
long sendSome(Socket socket, const char* data, std::size_t size);
long receiveSome(Socket socket, char* data, std::size_t size);
// Waits at most `milliseconds` for the socket to have something to read (bytes, the end or a
// failure); false when the time ran out.
bool waitReadable(Socket socket, int milliseconds);

// A connection attempt to 127.0.0.1:port that does not wait; waitConnected says whether it was
// taken within `milliseconds`.
Socket startConnecting(int port);
bool waitConnected(Socket socket, int milliseconds);

// On closing, the connection ends with a reset (RST) instead of an orderly end.
void setResetOnClose(Socket socket);
bool resetOnCloseSet(Socket socket);
void shutdownSending(Socket socket);
void shutdownBoth(Socket socket);
void setSendTimeout(Socket socket, int milliseconds);

// The process environment; a null value removes the variable.
void setEnvironment(const char* name, const char* value);

}  // namespace tavolin::testing
