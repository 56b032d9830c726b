// clang-format off
#include <winsock2.h>
#include <ws2tcpip.h>
// clang-format on

#include "network.h"

namespace tavolin::testing {

// Binds a TCP socket to loopback port 0 so the system picks a free port, reads that port back,
// then closes the socket so that nothing listens on it.
int closedLoopbackPort() {
    WSADATA started;
    WSAStartup(MAKEWORD(2, 2), &started);
    const SOCKET probe = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof address;
    ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    ::closesocket(probe);
    WSACleanup();
    // sin_port is in network byte order.
    return ntohs(address.sin_port);
}

}  // namespace tavolin::testing
