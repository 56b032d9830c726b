/*
 * Runs a loopback HTTP server for tests that answers each connection with the fault last given to
 * setReply. The constructor listens and starts an accept thread, and each accepted connection gets
 * a worker thread. The worker copies the current reply under mutex_, reads the request head,
 * records its target, then stalls, redirects to that same target, sends bytes plus filler, or
 * trickles bytes one at a time. mutex_ guards reply_ and targets_. Waits are cut into slices that
 * check stopping_, so the destructor's joins end soon after it sets the flag.
 */
#include "fault_server.h"

#include <algorithm>
#include <chrono>

namespace tavolin::testing {

namespace {

// Every wait is cut into slices of this length, after each of which a stopping server ends it.
constexpr int waitSliceMs = 20;

// Keeps sending until every byte is out; a send that returns 0 or less gives false and leaves the
// rest unsent.
bool sendAll(Socket socket, std::string_view bytes) {
    while (!bytes.empty()) {
        const long sent = sendSome(socket, bytes.data(), bytes.size());
        if (sent <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

}  // namespace

FaultServer::FaultServer() {
    int port = 0;
    listener_ = listenOnLoopback(64, port);
    // When listening fails, no accept thread starts and port_ keeps its first value, which tests
    // check before going on.
    if (listener_ == noSocket) return;
    port_ = port;
    acceptThread_ = std::thread([this] { acceptLoop(); });
}

FaultServer::~FaultServer() {
    // The order matters: the flag first, then the accept thread is joined so that no worker can be
    // added, then the workers, and the listener last.
    stopping_ = true;
    if (acceptThread_.joinable()) acceptThread_.join();
    for (std::thread& worker : workers_) worker.join();
    closeSocket(listener_);
}

void FaultServer::setReply(FaultReply reply) {
    const std::lock_guard lock(mutex_);
    reply_ = std::move(reply);
}

std::vector<std::string> FaultServer::receivedTargets() const {
    const std::lock_guard lock(mutex_);
    return targets_;
}

void FaultServer::clearCounts() {
    const std::lock_guard lock(mutex_);
    targets_.clear();
    connections_ = 0;
}

void FaultServer::acceptLoop() {
    while (!stopping_) {
        // Waiting in slices lets the loop see stopping_ within one slice.
        if (!waitReadable(listener_, waitSliceMs)) continue;
        const Socket socket = acceptConnection(listener_);
        if (socket == noSocket) continue;
        ++connections_;
        // Only this thread adds workers, and the destructor joins them after this thread ends.
        workers_.emplace_back([this, socket] {
            serve(socket);
            closeSocket(socket);
        });
    }
}

void FaultServer::serve(Socket socket) {
    FaultReply reply;
    {
        const std::lock_guard lock(mutex_);
        // The reply is copied once, so a later setReply changes only connections accepted after
        // it.
        reply = reply_;
    }
    // The client gets no byte; the worker's closeSocket ends the connection.
    if (reply.kind == FaultReply::Kind::CloseAtOnce) return;

    // A client that stops reading must not hold this thread for ever.
    setSendTimeout(socket, 10000);

    std::string target;
    // When no full request head arrives within ten seconds, or the server stops, the connection
    // gets no reply and its target is not recorded.
    if (!readRequest(socket, target)) return;
    {
        const std::lock_guard lock(mutex_);
        targets_.push_back(target);
    }

    switch (reply.kind) {
        case FaultReply::Kind::Stall:
            holdOpen(socket);
            return;
        case FaultReply::Kind::RedirectToSelf:
            // The Location is the request's own target with an empty body, so the client is sent
            // back to the same page until its redirect limit.
            sendAll(socket, httpResponse("302 Found", "", 0, "Location: " + target + "\r\n"));
            break;
        case FaultReply::Kind::Send: {
            if (!sendAll(socket, reply.bytes)) return;
            const std::string filler(64 * 1024, ' ');
            // Filler spaces follow the bytes in 64 KiB blocks: fillerBytes 100000 goes as 65536
            // then 34464, with stopping_ checked between blocks.
            for (std::size_t left = reply.fillerBytes; left > 0 && !stopping_;) {
                const std::size_t block = std::min(left, filler.size());
                if (!sendAll(socket, std::string_view(filler).substr(0, block))) return;
                left -= block;
            }
            break;
        }
        case FaultReply::Kind::Trickle:
            for (const char byte : reply.bytes) {
                if (stopping_ || !sendAll(socket, std::string_view(&byte, 1))) return;
                // In slices, so that a stopping server does not sit out the gap.
                const auto gapEnd = std::chrono::steady_clock::now() +
                                    std::chrono::milliseconds(reply.trickleGapMs);
                while (std::chrono::steady_clock::now() < gapEnd) {
                    if (stopping_) return;
                    // Sleeps at most one slice at a time: a 500 ms gap is about 25 sleeps of 20
                    // ms.
                    std::this_thread::sleep_for(
                        std::chrono::milliseconds(std::min(waitSliceMs, reply.trickleGapMs)));
                }
            }
            break;
        case FaultReply::Kind::CloseAtOnce:
            break;
    }
    // The reply ends where the connection does: say so, then let the client read it all.
    shutdownSending(socket);
    holdOpen(socket);
}

bool FaultServer::readRequest(Socket socket, std::string& target) {
    std::string request;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Reads until the blank line that ends the request head; any body is not read.
    while (request.find("\r\n\r\n") == std::string::npos) {
        if (std::chrono::steady_clock::now() >= deadline || stopping_) return false;
        if (!waitReadable(socket, waitSliceMs)) continue;
        char block[4096];
        const long got = receiveSome(socket, block, sizeof block);
        if (got <= 0) return false;
        request.append(block, static_cast<std::size_t>(got));
    }
    // "GET <target> HTTP/1.1"
    const auto start = request.find(' ');
    // If start is npos, start + 1 wraps to 0, and the check below still rejects the request.
    const auto end = request.find(' ', start + 1);
    if (start == std::string::npos || end == std::string::npos) return false;
    // "GET /a/b HTTP/1.1" gives start 3 and end 8, so the target is the 4 characters "/a/b".
    target = request.substr(start + 1, end - start - 1);
    return true;
}

void FaultServer::holdOpen(Socket socket) const {
    // Returns once the client hangs up or the server stops.
    while (!stopping_) {
        if (!waitReadable(socket, waitSliceMs)) continue;
        char block[4096];
        // Whatever the client still sends is dropped; nothing (0) or an error means it hung up.
        if (receiveSome(socket, block, sizeof block) <= 0) return;
    }
}

std::string httpResponse(std::string_view status, std::string_view body, std::size_t declaredLength,
                         std::string_view extraHeaderLines) {
    std::string response = "HTTP/1.1 " + std::string(status) + "\r\n";
    response += extraHeaderLines;
    // With noLength no Content-Length is sent and the body ends where the connection does; a
    // declared length may differ from the body, as with a cut page declared at its full size.
    if (declaredLength != noLength) {
        response += "Content-Length: " + std::to_string(declaredLength) + "\r\n";
    }
    response += "Connection: close\r\n\r\n";
    response += body;
    return response;
}

// Declares the body's own length.
std::string httpResponse(std::string_view status, std::string_view body) {
    return httpResponse(status, body, body.size());
}

}  // namespace tavolin::testing
