// clang-format off
#include <winsock2.h>
#include <windows.h>
// clang-format on

#include <cstdlib>
#include <mutex>

#include "test_platform.h"

namespace tavolin::testing {

namespace {

// SOCKET is an unsigned pointer-sized integer, so both conversions keep the value.
SOCKET handle(Socket socket) {
    return static_cast<SOCKET>(socket);
}

Socket socketOf(SOCKET handle) {
    return handle == INVALID_SOCKET ? noSocket : static_cast<Socket>(handle);
}

// Winsock must be started before the first socket call. call_once starts it exactly once, even
// when servers on several threads race, and asks for version 2.2.
void startWinsock() {
    static std::once_flag once;
    std::call_once(once, [] {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
    });
}

sockaddr_in loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<u_short>(port));
    return address;
}

// Whether the socket is ready in the given set within the time.
bool waitFor(Socket socket, bool forWriting, int milliseconds) {
    // The socket goes into a ready set and, for connects, into the exception set as well.
    fd_set ready;
    FD_ZERO(&ready);
    FD_SET(handle(socket), &ready);
    fd_set failed;
    FD_ZERO(&failed);
    FD_SET(handle(socket), &failed);
    // Same split as on POSIX: 1500 ms gives {1, 500000}.
    timeval limit{milliseconds / 1000, (milliseconds % 1000) * 1000};
    // A connection attempt that fails is reported in the exception set only.
    const int count = forWriting ? ::select(0, nullptr, &ready, &failed, &limit)
                                 : ::select(0, &ready, nullptr, nullptr, &limit);
    // The first argument of select is ignored by Winsock. Only the ready set decides. A refused
    // connect shows up in `failed` only, so select counts it but FD_ISSET on `ready` is false, and
    // waitConnected reports false.
    return count > 0 && FD_ISSET(handle(socket), &ready);
}

}  // namespace

Socket listenOnLoopback(int backlog, int& port) {
    startWinsock();
    const SOCKET listener = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (listener == INVALID_SOCKET) return noSocket;
    // Another program's socket on the same port must not share it.
    BOOL exclusive = TRUE;
    ::setsockopt(listener, SOL_SOCKET, SO_EXCLUSIVEADDRUSE,
                 reinterpret_cast<const char*>(&exclusive), sizeof exclusive);
    sockaddr_in address = loopback(0);
    // Winsock takes the address length as an int.
    int length = sizeof address;
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, backlog) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::closesocket(listener);
        return noSocket;
    }
    port = ntohs(address.sin_port);
    return socketOf(listener);
}

Socket acceptConnection(Socket listener) {
    return socketOf(::accept(handle(listener), nullptr, nullptr));
}

void closeSocket(Socket socket) {
    if (socket != noSocket) ::closesocket(handle(socket));
}

long sendSome(Socket socket, const char* data, std::size_t size) {
    // Winsock lengths are int. A size above 2^30 is cut to 1 GiB so it cannot overflow, and the
    // caller loops for the rest: 3 GiB goes out in three calls. SOCKET_ERROR (-1) already meets
    // the "below 0 on failure" contract.
    const int chunk = size > 1u << 30 ? 1 << 30 : static_cast<int>(size);
    return ::send(handle(socket), data, chunk, 0);
}

long receiveSome(Socket socket, char* data, std::size_t size) {
    // Same 1 GiB cap as sendSome. recv returns 0 at the peer's orderly end and SOCKET_ERROR on
    // failure.
    const int chunk = size > 1u << 30 ? 1 << 30 : static_cast<int>(size);
    return ::recv(handle(socket), data, chunk, 0);
}

bool waitReadable(Socket socket, int milliseconds) {
    return waitFor(socket, false, milliseconds);
}

Socket startConnecting(int port) {
    startWinsock();
    const SOCKET client = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (client == INVALID_SOCKET) return noSocket;
    // With FIONBIO set, connect returns at once with WSAEWOULDBLOCK instead of waiting.
    u_long nonBlocking = 1;
    ::ioctlsocket(client, FIONBIO, &nonBlocking);
    const sockaddr_in address = loopback(port);
    ::connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    return socketOf(client);
}

bool waitConnected(Socket socket, int milliseconds) {
    return waitFor(socket, true, milliseconds);
}

void setResetOnClose(Socket socket) {
    // Same abortive linger as on POSIX: close sends a reset.
    const linger abort{1, 0};
    ::setsockopt(handle(socket), SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&abort),
                 sizeof abort);
}

bool resetOnCloseSet(Socket socket) {
    linger lingering{};
    int length = sizeof lingering;
    ::getsockopt(handle(socket), SOL_SOCKET, SO_LINGER, reinterpret_cast<char*>(&lingering),
                 &length);
    return lingering.l_onoff != 0 && lingering.l_linger == 0;
}

void shutdownSending(Socket socket) {
    ::shutdown(handle(socket), SD_SEND);
}

void shutdownBoth(Socket socket) {
    ::shutdown(handle(socket), SD_BOTH);
}

void setSendTimeout(Socket socket, int milliseconds) {
    // On Windows, SO_SNDTIMEO takes a DWORD of milliseconds, not a timeval.
    const DWORD limit = static_cast<DWORD>(milliseconds);
    ::setsockopt(handle(socket), SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&limit),
                 sizeof limit);
}

void setEnvironment(const char* name, const char* value) {
    // The C library's copy and the process's own, which the system's libraries read.
    _putenv_s(name, value == nullptr ? "" : value);
    // A null value deletes the variable from the process environment.
    SetEnvironmentVariableA(name, value);
}

}  // namespace tavolin::testing
