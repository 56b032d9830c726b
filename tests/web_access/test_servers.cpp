/*
 * Runs servers for the tests on background threads. RawServer's thread waits on the listener in 20
 * ms slices. For each connection it reads one request (the head plus a Content-Length body),
 * records it under the mutex, gives the socket to the handler, then shuts the connection down and
 * closes it. Its loops check stopping_ between waits, so the destructor's flag ends them before
 * the join. HttplibServer binds before listening starts, so port() is valid once start returns.
 * FullListener fills the listen queue by connecting until an attempt stalls.
 */
#include "test_servers.h"

#include <chrono>
#include <stdexcept>

namespace tavolin::testing {

namespace {

constexpr int pollSliceMs = 20;
// Long past any time-out of the tests, so that a client that never gives up fails its hang check
// instead of hanging the test.
constexpr int holdOpenLimitMs = 8000;

Socket listenOrThrow(int& port) {
    const Socket listener = listenOnLoopback(16, port);
    if (listener == noSocket) throw std::runtime_error("bind/listen");
    return listener;
}

// Checks each header line after the request line, comparing the name case-insensitively. The head
// passed in ends with one CRLF, so the last header line is seen too. For "POST /
// HTTP/1.1\r\nContent-Length: 5\r\n" it gives 5, because stoul skips the space. With no such
// header it gives 0.
std::size_t contentLength(const std::string& head) {
    std::size_t at = 0;
    while ((at = head.find("\r\n", at)) != std::string::npos) {
        at += 2;
        constexpr std::string_view name = "content-length:";
        // Stops before comparing past the end of the head.
        if (head.size() - at < name.size()) break;
        bool matches = true;
        for (std::size_t i = 0; i < name.size(); ++i) {
            if (std::tolower(static_cast<unsigned char>(head[at + i])) != name[i]) matches = false;
        }
        if (matches) return std::stoul(head.substr(at + name.size()));
    }
    return 0;
}

}  // namespace

RawServer::RawServer(Handler handler) : handler_(std::move(handler)) {
    // The listener must exist before the thread starts, because run uses it at once.
    listener_ = listenOrThrow(port_);
    thread_ = std::thread([this] { run(); });
}

RawServer::~RawServer() {
    // The join comes before the close, so run never polls a closed listener.
    stopping_ = true;
    thread_.join();
    closeSocket(listener_);
}

std::vector<std::string> RawServer::requests() const {
    const std::lock_guard lock(mutex_);
    return requests_;
}

bool RawServer::sendAll(Socket socket, std::string_view bytes) {
    while (!bytes.empty()) {
        const long sent = sendSome(socket, bytes.data(), bytes.size());
        if (sent <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

void RawServer::holdOpen(Socket socket) const {
    const auto giveUp =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(holdOpenLimitMs);
    char buffer[512];
    while (!stopping_ && std::chrono::steady_clock::now() < giveUp) {
        if (waitReadable(socket, pollSliceMs)) {
            // Received bytes are thrown away. Only the end or a failure stops the wait early.
            if (receiveSome(socket, buffer, sizeof buffer) <= 0) return;
        }
    }
}

void RawServer::resetOnClose(Socket socket) {
    setResetOnClose(socket);
}

RawServer::Handler RawServer::answer(std::string response) {
    return [response](RawServer&, Socket socket, const std::string&) { sendAll(socket, response); };
}

bool RawServer::readRequest(Socket socket, std::string& request) const {
    // The whole request must arrive within 10 seconds.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::size_t headEnd = std::string::npos;
    std::size_t wanted = 0;
    char buffer[4096];
    while (!stopping_ && std::chrono::steady_clock::now() < giveUp) {
        // Checked before waiting, so a request completed by the last append returns without
        // another 20 ms poll.
        if (headEnd != std::string::npos && request.size() >= wanted) return true;
        if (!waitReadable(socket, pollSliceMs)) continue;
        const long got = receiveSome(socket, buffer, sizeof buffer);
        if (got <= 0) return false;
        request.append(buffer, static_cast<std::size_t>(got));
        if (headEnd == std::string::npos) {
            headEnd = request.find("\r\n\r\n");
            if (headEnd != std::string::npos)
                wanted = headEnd + 4 + contentLength(request.substr(0, headEnd + 2));
        }
    }
    return false;
}

void RawServer::run() {
    while (!stopping_) {
        if (!waitReadable(listener_, pollSliceMs)) continue;
        const Socket socket = acceptConnection(listener_);
        if (socket == noSocket) continue;
        // A client that stops reading without closing must not hold the server for ever (under
        // Wine a closed WinHTTP request whose answer was still arriving can leave its socket
        // open).
        setSendTimeout(socket, holdOpenLimitMs);
        std::string request;
        if (readRequest(socket, request)) {
            {
                const std::lock_guard lock(mutex_);
                requests_.push_back(request);
            }
            handler_(*this, socket, request);
        }
        // A handler that asked for a reset gets one: a shutdown would send an orderly end first.
        if (!resetOnCloseSet(socket)) shutdownBoth(socket);
        closeSocket(socket);
    }
}

HttplibServer::~HttplibServer() {
    // stop makes listen_after_bind return, so the join can finish. The joinable check covers a
    // start that was never called or that threw before the thread began.
    routes.stop();
    if (thread_.joinable()) thread_.join();
}

void HttplibServer::start() {
    port_ = routes.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("httplib bind");
    thread_ = std::thread([this] { routes.listen_after_bind(); });
    while (!routes.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

FullListener::FullListener() {
    // A backlog of 0 gives the smallest queue the system allows, so few attempts fill it.
    listener_ = listenOnLoopback(0, port_);
    if (listener_ == noSocket) throw std::runtime_error("full listener");
    // Connect until an attempt hangs: from then on the queue drops every new one.
    for (int attempt = 0; attempt < 16; ++attempt) {
        const Socket client = startConnecting(port_);
        waiting_.push_back(client);
        // An attempt not taken within 100 ms means the queue is full. It stays in waiting_, so the
        // destructor closes it along with the rest.
        if (!waitConnected(client, 100)) return;
    }
    throw std::runtime_error("listener queue never filled");
}

FullListener::~FullListener() {
    for (const Socket client : waiting_) closeSocket(client);
    closeSocket(listener_);
}

int closedPort() {
    int port = 0;
    // The port is closed again at once, so nothing listens on it.
    closeSocket(listenOrThrow(port));
    return port;
}

std::string httpResponse(std::string_view status, std::string_view body,
                         std::string_view extraHeaderLines) {
    std::string response = "HTTP/1.1 " + std::string(status) + "\r\n";
    // Content-Length comes from the body's size, so a client reads exactly the body.
    response += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    response += "Connection: close\r\n";
    response += extraHeaderLines;
    response += "\r\n";
    response += body;
    return response;
}

}  // namespace tavolin::testing
