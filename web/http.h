#pragma once
// One synchronous HTTP request, the response's headers, cookies and redirect address.

#include <cstdint>
#include <string_view>

#include "web/request_failure.h"
#include "web/text.h"

namespace tavolin {

struct HttpRequestArgs {
    Text url;
    Text method;
    Text bodyText;
    Text cookies;
    Text receivedCookies;
    Text headers;
    Text redirectAddress;
    bool forbidRedirect = false;
    int timeoutSeconds = 0;
    Text responseHeaders;
    Bytes bodyBytes;
    // Out: why the request handed back no response (None when one arrived, whatever its status).
    // The body and the text stay empty on a failure; this says why.
    RequestFailure failure = RequestFailure::None;
};

// The proxy a request goes through and the credentials it offers there; an empty server is none.
// Views of constant text, so that a constant of them is made at compile time and never released.
struct ProxySettings {
    std::string_view server;
    std::string_view user;
    std::string_view password;
    std::int32_t credentialFlags = 0;
};

// The program's proxy settings: empty, so no request goes through a proxy. Nothing in the program
// assigns them, and as a constant they can be read by requests on any thread, a batch worker still
// running at exit among them, with nothing to release when the program ends.
inline constexpr ProxySettings programProxySettings{};

// `proxy`: the program's own settings; the tests of the proxy steps give one of their own.
Bytes httpRequest(HttpRequestArgs& args, const ProxySettings& proxy = programProxySettings);
Text httpFetchText(HttpRequestArgs& args, const ProxySettings& proxy = programProxySettings);

// libcurl's process-wide initialisation; once, at start-up, before any request.
void initialiseWebAccess();

// Test route: every request for host:port goes to 127.0.0.1:loopbackPort instead, while the URL,
// Host and Referer stay as they are. Only tests and tavolin-demo set it; nothing a user types
// reaches it. port 80 is the port of an address without one.
void setTestRoute(const Text& host, int port, int loopbackPort);
void clearTestRoute();

// Test hook: the phase time-out, in seconds, that a request with timeoutSeconds 0 (the program's
// own requests) gets instead of 15; its deadline follows. Only tests call it.
void setTestDefaultTimeout(int seconds);
void clearTestDefaultTimeout();

// Ends every request: the one under way fails at once as RequestFailure::Interrupted, and so does
// every later one. For the program's way out; async-signal-safe, so a signal handler may call it.
void interruptRequests();
bool requestsInterrupted();
// Test hook: requests work again after interruptRequests.
void resumeRequestsForTest();

}  // namespace tavolin
