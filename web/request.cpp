// The request object's steps that are the same whatever HTTP facility makes the request: what a
// caller may hand in, the settings kept until the send, the test route and the interruption.

#include "web/request.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string_view>

#include "web/ascii_case.h"
#include "web/http.h"
#include "web/request_internal.h"

namespace tavolin {

namespace request_internal {

namespace {

std::mutex routeMutex;
std::optional<TestRoute> route;

std::atomic<bool> interrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

bool isTokenCharacter(unsigned char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    return std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

}  // namespace

bool isToken(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return isTokenCharacter(static_cast<unsigned char>(c));
    });
}

bool isControl(unsigned char byte) {
    return byte < 0x20 || byte == 0x7F;
}

bool isSafeHeaderValue(std::string_view value) {
    return std::none_of(value.begin(), value.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return isControl(byte) && byte != '\t';
    });
}

bool isBlankOnly(std::string_view value) {
    return value.find_first_not_of(" \t") == std::string_view::npos;
}

std::optional<TestRoute> currentTestRoute() {
    const std::lock_guard lock(routeMutex);
    return route;
}

bool interruptedNow() {
    return interrupted.load();
}

namespace {

bool isAcceptableUrl(const Text& url) {
    if (!startsWithIgnoringAsciiCase(url, "http://") &&
        !startsWithIgnoringAsciiCase(url, "https://")) {
        return false;
    }
    // Blanks and control characters never reach the request line: the address is sent unchanged,
    // so they would either be refused by the server or split the line.
    if (std::any_of(url.begin(), url.end(), [](char c) {
            const auto byte = static_cast<unsigned char>(c);
            return byte == ' ' || isControl(byte);
        })) {
        return false;
    }
    return backEndTakesUrl(url);
}

}  // namespace

}  // namespace request_internal

using namespace request_internal;

bool RequestObject::setTimeouts(int resolveMs, int connectMs, int sendMs, int receiveMs) {
    if (resolveMs < 1 || connectMs < 1 || sendMs < 1 || receiveMs < 1) return false;
    // libcurl bounds name resolution and connection as one step; the larger limit keeps each of
    // them within its own, and both back-ends take it so.
    connectMs_ = std::max(resolveMs, connectMs);
    sendMs_ = sendMs;
    receiveMs_ = receiveMs;
    return true;
}

bool RequestObject::setProxy(int setting, const Text& server) {
    if (setting == proxyDefault || setting == proxyDirect) {
        useProxy_ = false;
        proxyServer_.clear();
        return true;
    }
    if (setting != proxyNamed || server.empty() || !isSafeHeaderValue(server)) return false;
    useProxy_ = true;
    proxyServer_ = server;
    return true;
}

bool RequestObject::setProxyCredentials(const Text& user, const Text& password, std::int32_t) {
    // The flags tell a server's credentials from a proxy's; this object only ever has a proxy's.
    if (user.find('\0') != Text::npos || password.find('\0') != Text::npos) return false;
    useProxyCredentials_ = true;
    proxyUser_ = user;
    proxyPassword_ = password;
    return true;
}

bool RequestObject::open(const Text& method, const Text& url, bool async) {
    if (async || !isToken(method) || !isAcceptableUrl(url)) return false;
    method_ = method;
    url_ = url;
    headers_.clear();
    body_.clear();
    responseHeaders_.clear();
    opened_ = true;
    return true;
}

bool RequestObject::setOption(int option, int value) {
    if (option != enableRedirectsOption) return false;
    followRedirects_ = value != 0;
    return true;
}

bool RequestObject::setRequestHeader(const Text& name, const Text& value) {
    if (!opened_ || !isToken(name) || !isSafeHeaderValue(value)) return false;
    headers_.push_back({name, value});
    return true;
}

bool RequestObject::send(const Text& body) {
    return sendBytes(reinterpret_cast<const unsigned char*>(body.data()), body.size());
}

bool RequestObject::send(const Bytes& body) {
    return sendBytes(body.data(), body.size());
}

bool RequestObject::sendBytes(const unsigned char* body, std::size_t size) {
    body_.clear();
    responseHeaders_.clear();
    failure_ = RequestFailure::NotSent;
    if (!opened_) return false;
    if (interruptedNow()) {
        failure_ = RequestFailure::Interrupted;
        return false;
    }
    return perform(body, size);
}

// --- Declared with the request operations ------------------------------------------------------

void setTestRoute(const Text& host, int port, int loopbackPort) {
    if (!isToken(host) || port < 1 || port > 65535 || loopbackPort < 1 || loopbackPort > 65535) {
        return;
    }
    const std::lock_guard lock(routeMutex);
    route = TestRoute{host, port, loopbackPort};
}

void clearTestRoute() {
    const std::lock_guard lock(routeMutex);
    route.reset();
}

void interruptRequests() {
    interrupted.store(true);
}

bool requestsInterrupted() {
    return interrupted.load();
}

void resumeRequestsForTest() {
    interrupted.store(false);
}

}  // namespace tavolin
