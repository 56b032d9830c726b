/*
 * Implements the platform layer on POSIX sockets. Each function turns the Socket value back into a
 * descriptor and calls the matching socket function, and failures that give a negative descriptor
 * come back as noSocket. Every socket is made with close-on-exec. Send and receive repeat a call
 * that a signal interrupted, and both waits use poll.
 */
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "test_platform.h"

namespace tavolin::testing {

namespace {

// Exact for any value socketOf produced, since it only widens non-negative descriptors.
int fd(Socket socket) {
    return static_cast<int>(socket);
}

// Every negative result, such as -1 from a failed call, becomes noSocket, so callers test one
// sentinel on both platforms.
Socket socketOf(int fd) {
    return fd < 0 ? noSocket : static_cast<Socket>(fd);
}

sockaddr_in loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // htonl and htons give network byte order. Port 0 asks bind to pick a free port.
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    return address;
}

}  // namespace

Socket listenOnLoopback(int backlog, int& port) {
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener < 0) return noSocket;
    sockaddr_in address = loopback(0);
    socklen_t length = sizeof address;
    // getsockname reads back the port the system chose: if bind picked 41234, port becomes 41234.
    // On any failure the listener is closed, and `port` is left untouched.
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, backlog) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(listener);
        return noSocket;
    }
    port = ntohs(address.sin_port);
    return socketOf(listener);
}

Socket acceptConnection(Socket listener) {
    // accept4 sets close-on-exec in the same call. The peer's address is not wanted.
    return socketOf(::accept4(fd(listener), nullptr, nullptr, SOCK_CLOEXEC));
}

void closeSocket(Socket socket) {
    if (socket != noSocket) ::close(fd(socket));
}

long sendSome(Socket socket, const char* data, std::size_t size) {
    for (;;) {
        // MSG_NOSIGNAL makes a send to a vanished peer return -1 instead of raising SIGPIPE, which
        // is what the header promises.
        const ssize_t sent = ::send(fd(socket), data, size, MSG_NOSIGNAL);
        // An interrupted call sent nothing, so it is simply repeated.
        if (sent < 0 && errno == EINTR) continue;
        return static_cast<long>(sent);
    }
}

long receiveSome(Socket socket, char* data, std::size_t size) {
    for (;;) {
        const ssize_t got = ::recv(fd(socket), data, size, 0);
        if (got < 0 && errno == EINTR) continue;
        return static_cast<long>(got);
    }
}

bool waitReadable(Socket socket, int milliseconds) {
    pollfd waiting{fd(socket), POLLIN, 0};
    // poll reports the end and failures (POLLHUP, POLLERR) even when only POLLIN is asked for, so
    // they count as readable. A time-out gives 0 and a failure -1, and both give false.
    return ::poll(&waiting, 1, milliseconds) > 0;
}

Socket startConnecting(int port) {
    const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (client < 0) return noSocket;
    const sockaddr_in address = loopback(port);
    ::connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    return socketOf(client);
}

bool waitConnected(Socket socket, int milliseconds) {
    pollfd connecting{fd(socket), POLLOUT, 0};
    return ::poll(&connecting, 1, milliseconds) > 0;
}

void setResetOnClose(Socket socket) {
    // l_onoff 1 with l_linger 0 makes close drop unsent data and send a reset.
    const linger abort{1, 0};
    ::setsockopt(fd(socket), SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
}

bool resetOnCloseSet(Socket socket) {
    linger lingering{};
    socklen_t length = sizeof lingering;
    ::getsockopt(fd(socket), SOL_SOCKET, SO_LINGER, &lingering, &length);
    // When getsockopt fails, the zeroed struct gives false.
    return lingering.l_onoff != 0 && lingering.l_linger == 0;
}

void shutdownSending(Socket socket) {
    ::shutdown(fd(socket), SHUT_WR);
}

void shutdownBoth(Socket socket) {
    ::shutdown(fd(socket), SHUT_RDWR);
}

void setSendTimeout(Socket socket, int milliseconds) {
    // Splits milliseconds into seconds and microseconds: 1500 gives {1, 500000}, and 8000 gives
    // {8, 0}.
    const timeval limit{milliseconds / 1000, (milliseconds % 1000) * 1000};
    ::setsockopt(fd(socket), SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
}

void setEnvironment(const char* name, const char* value) {
    if (value == nullptr) {
        ::unsetenv(name);
    } else {
        ::setenv(name, value, 1);
    }
}

}  // namespace tavolin::testing
