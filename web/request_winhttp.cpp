// The request object's WinHTTP back-end (Windows).
//
// It sends what libcurl's back-end sends and answers as it does: the same request headers
// (libcurl's own defaults included), the address exactly as built, redirects followed here rather
// than by WinHTTP (so that the test route and the limit of ten hold for every hop), the same
// response header text, body cap, time-outs, deadline and failure reasons.
//
// The exchange runs on a worker thread while the caller waits for it in short slices: under Wine a
// blocking WinHTTP call cannot be cut short by closing its handle, so the deadline and
// interruptRequests are kept by the wait. A worker whose caller has given up runs on until its
// own time-outs end it; the exchange it works on is shared, so it can outlive the request object.

// clang-format off
#include <windows.h>
#include <winhttp.h>
// clang-format on

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "web/ascii_case.h"
#include "web/http.h"
#include "web/request.h"
#include "web/request_internal.h"
#include "web/url_parts.h"

namespace tavolin {

namespace {

using Clock = std::chrono::steady_clock;

// How often a waiting caller looks at the interruption flag.
constexpr auto waitSlice = std::chrono::milliseconds(20);

// --- Text at the wide API -------------------------------------------------------------------

// WinHTTP takes the request line and the request headers as wide text and puts them on the wire in
// an encoding of its own (UTF-8 under Wine), so only ASCII passes unchanged. A byte of 0x80 and
// above in the address or in a header value goes out percent-encoded instead: the same on every
// Windows, and what a server decodes an address with anyway.
std::wstring wideAscii(std::string_view bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::wstring wide;
    wide.reserve(bytes.size());
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            wide += static_cast<wchar_t>(byte);
        } else {
            wide += L'%';
            wide += static_cast<wchar_t>(digits[byte >> 4]);
            wide += static_cast<wchar_t>(digits[byte & 15]);
        }
    }
    return wide;
}

// The response's header bytes back from WinHTTP's wide text. Wine widens them with the ANSI code
// page, so each character goes back through it; one it cannot take back (a character widened
// byte for byte) is that byte, and anything else a '?'.
Text narrow(std::wstring_view wide) {
    Text bytes;
    bytes.reserve(wide.size());
    for (std::size_t i = 0; i < wide.size(); ++i) {
        const wchar_t c = wide[i];
        if (c < 0x80) {
            bytes += static_cast<char>(c);
            continue;
        }
        const bool pair = c >= 0xD800 && c <= 0xDBFF && i + 1 < wide.size();
        const int units = pair ? 2 : 1;
        char converted[8];
        BOOL lossy = FALSE;
        const int length = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, &wide[i], units,
                                               converted, sizeof converted, nullptr, &lossy);
        if (length > 0 && !lossy) {
            bytes.append(converted, static_cast<std::size_t>(length));
            i += static_cast<std::size_t>(units - 1);
        } else {
            bytes += c <= 0xFF ? static_cast<char>(static_cast<unsigned char>(c)) : '?';
        }
    }
    return bytes;
}

// --- Handles ----------------------------------------------------------------------------------

struct InternetCloser {
    void operator()(HINTERNET handle) const { WinHttpCloseHandle(handle); }
};
using Internet = std::unique_ptr<void, InternetCloser>;

// --- One exchange -------------------------------------------------------------------------------

struct Field {
    Text name;
    Text value;
};

// Everything the worker reads is copied in, so that the caller may return at any moment; what it
// writes is read only after `done`, under the mutex.
struct Exchange {
    Text method;
    Text url;
    std::vector<Field> headers;
    Bytes body;
    int connectMs = 0;
    int sendMs = 0;
    int receiveMs = 0;
    bool followRedirects = true;
    bool useProxy = false;
    Text proxyServer;
    bool useProxyCredentials = false;
    Text proxyUser;
    Text proxyPassword;
    std::optional<request_internal::TestRoute> route;

    // Set by a caller that has stopped waiting: the worker ends at its next step.
    std::atomic<bool> abandoned{false};

    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    RequestFailure failure = RequestFailure::NotSent;
    Bytes responseBody;
    Text responseHeaders;
};

// Where in an exchange a call failed: the same error means different things there.
enum class Phase {
    // Resolving, connecting and sending the request: nothing has come back yet.
    Connect,
    // Waiting for the response's status line and headers.
    Answer,
    // Reading the body.
    Body,
};

// WinHTTP's and Winsock's codes in the terms every back-end shares. Wine answers with Winsock's
// codes where Windows answers with WinHTTP's (10060 for 12002, 10054 for 12030).
RequestFailure failureOf(DWORD code, Phase phase) {
    switch (code) {
        case ERROR_WINHTTP_TIMEOUT:
        case WSAETIMEDOUT:
            // Before anything came back, a time-out means nobody answered the connection.
            return phase == Phase::Connect ? RequestFailure::CannotConnect
                                           : RequestFailure::TimedOut;
        case ERROR_WINHTTP_CONNECTION_ERROR:
        case WSAECONNRESET:
        case WSAECONNABORTED:
        case WSAESHUTDOWN:
        case WSAENOTCONN:
            return phase == Phase::Body ? RequestFailure::ConnectionCut
                                        : RequestFailure::CannotConnect;
        case ERROR_WINHTTP_INVALID_SERVER_RESPONSE:
            // WinHTTP says the same of a connection closed before any answer and of bytes that
            // are no status line; the first is by far the likelier.
            return phase == Phase::Body ? RequestFailure::ConnectionCut
                                        : RequestFailure::CannotConnect;
        case ERROR_WINHTTP_UNRECOGNIZED_SCHEME:
            return RequestFailure::NotHttp;
        case ERROR_WINHTTP_OPERATION_CANCELLED:
            return RequestFailure::Interrupted;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY:
        case ERROR_INVALID_PARAMETER:
        case ERROR_WINHTTP_INVALID_URL:
        case ERROR_WINHTTP_INCORRECT_HANDLE_TYPE:
        case ERROR_WINHTTP_INTERNAL_ERROR:
            return phase == Phase::Connect ? RequestFailure::NotSent
                                           : RequestFailure::ConnectionCut;
        default:
            // Name not resolved, connection refused, network unreachable, a failed secure
            // handshake and whatever else keeps the site out of reach.
            return phase == Phase::Body ? RequestFailure::ConnectionCut
                                        : RequestFailure::CannotConnect;
    }
}

std::optional<DWORD> queryNumber(HINTERNET request, DWORD info) {
    DWORD value = 0;
    DWORD size = sizeof value;
    if (!WinHttpQueryHeaders(request, info | WINHTTP_QUERY_FLAG_NUMBER,
                             WINHTTP_HEADER_NAME_BY_INDEX, &value, &size,
                             WINHTTP_NO_HEADER_INDEX)) {
        return std::nullopt;
    }
    return value;
}

std::optional<std::wstring> queryText(HINTERNET request, DWORD info) {
    DWORD size = 0;
    WinHttpQueryHeaders(request, info, WINHTTP_HEADER_NAME_BY_INDEX, WINHTTP_NO_OUTPUT_BUFFER,
                        &size, WINHTTP_NO_HEADER_INDEX);
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == 0) return std::nullopt;
    std::wstring text(size / sizeof(wchar_t) + 1, L'\0');
    if (!WinHttpQueryHeaders(request, info, WINHTTP_HEADER_NAME_BY_INDEX, text.data(), &size,
                             WINHTTP_NO_HEADER_INDEX)) {
        return std::nullopt;
    }
    text.resize(size / sizeof(wchar_t));
    return text;
}

// The header lines after the status line, each followed by CR LF, as libcurl's back-end gives
// them; the blank line that ends the headers is not one of them.
Text headerLinesOf(std::wstring_view raw) {
    const Text all = narrow(raw);
    Text lines;
    std::size_t at = all.find("\r\n");
    while (at != Text::npos) {
        const std::size_t next = all.find("\r\n", at + 2);
        const std::size_t end = next == Text::npos ? all.size() : next;
        if (end > at + 2) {
            lines.append(all, at + 2, end - at - 2);
            lines += "\r\n";
        }
        at = next;
    }
    return lines;
}

bool hasField(const std::vector<Field>& fields, std::string_view name) {
    return std::any_of(fields.begin(), fields.end(), [&](const Field& field) {
        return equalIgnoringAsciiCase(field.name, name);
    });
}

bool isRedirect(DWORD status) {
    return status == 300 || status == 301 || status == 302 || status == 303 || status == 307 ||
           status == 308;
}

// The strongest scheme a proxy offers, as libcurl's "any" picks it.
DWORD strongestScheme(DWORD offered) {
    for (const DWORD scheme : {WINHTTP_AUTH_SCHEME_NEGOTIATE, WINHTTP_AUTH_SCHEME_NTLM,
                               WINHTTP_AUTH_SCHEME_DIGEST, WINHTTP_AUTH_SCHEME_BASIC}) {
        if ((offered & scheme) != 0) return scheme;
    }
    return 0;
}

class Worker {
public:
    explicit Worker(Exchange& exchange) : x_(exchange) {}

    // The whole exchange; the result goes into the exchange's output fields.
    void run() {
        const RequestFailure failure = exchange();
        const std::lock_guard lock(x_.mutex);
        x_.failure = failure;
        if (failure == RequestFailure::None) {
            x_.responseBody = std::move(body_);
            x_.responseHeaders = std::move(headers_);
        }
        x_.done = true;
        x_.finished.notify_all();
    }

private:
    bool stopped() const { return x_.abandoned.load() || request_internal::interruptedNow(); }

    RequestFailure stopReason() const {
        return request_internal::interruptedNow() ? RequestFailure::Interrupted
                                                  : RequestFailure::TimedOut;
    }

    RequestFailure exchange() {
        std::wstring proxyName;
        if (x_.useProxy) {
            std::string_view server = x_.proxyServer;
            if (startsWithIgnoringAsciiCase(server, "http://")) server.remove_prefix(7);
            while (server.ends_with('/')) server.remove_suffix(1);
            proxyName = wideAscii(server);
        }
        // No agent: the caller's User-Agent header is the only one. The environment's proxy
        // settings are never used, as by libcurl's back-end.
        session_.reset(WinHttpOpen(
            nullptr, x_.useProxy ? WINHTTP_ACCESS_TYPE_NAMED_PROXY : WINHTTP_ACCESS_TYPE_NO_PROXY,
            x_.useProxy ? proxyName.c_str() : WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
        if (!session_) return RequestFailure::NotSent;

        const std::optional<UrlParts> first = splitUrl(x_.url);
        if (!first) return RequestFailure::NotSent;
        const UrlParts origin = *first;
        Text url = x_.url;
        Text method = x_.method;
        bool withBody = sendsBody(method, x_.body.size());
        for (long hop = 0;; ++hop) {
            if (stopped()) return stopReason();
            const std::optional<UrlParts> parts = splitUrl(url);
            // libcurl follows redirects to http and https only.
            if (!parts) return hop == 0 ? RequestFailure::NotSent : RequestFailure::NotHttp;
            // libcurl sends the caller's Cookie and Authorization only to the first host.
            const bool sameOrigin = equalIgnoringAsciiCase(parts->host, origin.host) &&
                                    parts->port == origin.port && parts->secure == origin.secure;

            DWORD status = 0;
            const RequestFailure sent = sendOne(*parts, method, withBody, sameOrigin, status);
            if (sent != RequestFailure::None) return sent;

            std::optional<std::wstring> location;
            if (x_.followRedirects && isRedirect(status)) {
                location = queryText(request_.get(), WINHTTP_QUERY_LOCATION);
            }
            if (location && !request_internal::isBlankOnly(narrow(*location))) {
                if (hop == RequestObject::maximumRedirects) {
                    return RequestFailure::TooManyRedirects;
                }
                url = redirectAddress(url, narrow(*location));
                // libcurl's rules: a 303 turns every method but HEAD into a GET, and a 301 or 302
                // turns a POST into one; all without a body.
                if ((status == 303 && method != "HEAD") ||
                    ((status == 301 || status == 302) && method == "POST")) {
                    method = "GET";
                    withBody = false;
                }
                continue;
            }
            return readBody(method, status);
        }
    }

    // libcurl's back-end sends a body (with its length, even 0) for every method but HEAD, and
    // for a GET only when there is one.
    static bool sendsBody(const Text& method, std::size_t size) {
        return method != "HEAD" && !(method == "GET" && size == 0);
    }

    // One request of the chain, up to its response's headers: `status` and `headers_` tell them.
    RequestFailure sendOne(const UrlParts& parts, const Text& method, bool withBody,
                           bool sameOrigin, DWORD& status) {
        request_.reset();
        connection_.reset();
        const bool routed = !x_.useProxy && x_.route &&
                            equalIgnoringAsciiCase(parts.host, x_.route->host) &&
                            parts.port == x_.route->port;
        const std::wstring server = wideAscii(routed ? Text("127.0.0.1") : parts.host);
        const auto port = static_cast<INTERNET_PORT>(routed ? x_.route->loopbackPort : parts.port);
        connection_.reset(WinHttpConnect(session_.get(), server.c_str(), port, 0));
        if (!connection_) return failureOf(GetLastError(), Phase::Connect);

        // The target goes out as built: WinHTTP escapes nothing.
        const std::wstring wideMethod = wideAscii(method);
        const std::wstring wideTarget = wideAscii(parts.target);
        const DWORD flags = WINHTTP_FLAG_ESCAPE_DISABLE | WINHTTP_FLAG_ESCAPE_DISABLE_QUERY |
                            (parts.secure ? WINHTTP_FLAG_SECURE : 0);
        request_.reset(WinHttpOpenRequest(connection_.get(), wideMethod.c_str(), wideTarget.c_str(),
                                          nullptr, WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                          flags));
        if (!request_) return failureOf(GetLastError(), Phase::Connect);
        HINTERNET request = request_.get();

        DWORD disabled =
            WINHTTP_DISABLE_COOKIES | WINHTTP_DISABLE_REDIRECTS | WINHTTP_DISABLE_KEEP_ALIVE;
        DWORD never = WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
        DWORD receive = static_cast<DWORD>(x_.receiveMs);
        if (!WinHttpSetOption(request, WINHTTP_OPTION_DISABLE_FEATURE, &disabled,
                              sizeof disabled) ||
            !WinHttpSetOption(request, WINHTTP_OPTION_REDIRECT_POLICY, &never, sizeof never) ||
            !WinHttpSetTimeouts(request, x_.connectMs, x_.connectMs, x_.sendMs, x_.receiveMs) ||
            !WinHttpSetOption(request, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &receive,
                              sizeof receive)) {
            return failureOf(GetLastError(), Phase::Connect);
        }

        // Host first, as libcurl sends it (WinHTTP would add its own last), naming the address's
        // host also where the test route connects elsewhere.
        const std::wstring host = wideAscii("Host: " + parts.hostHeader);
        if (!WinHttpAddRequestHeaders(request, host.c_str(), static_cast<DWORD>(host.size()),
                                      WINHTTP_ADDREQ_FLAG_ADD | WINHTTP_ADDREQ_FLAG_REPLACE)) {
            return failureOf(GetLastError(), Phase::Connect);
        }
        for (const Field& field : requestFields(withBody, sameOrigin)) {
            addHeader(field);
        }
        if (x_.useProxy && x_.useProxyCredentials) offerProxyCredentials(request);

        const DWORD size = withBody ? static_cast<DWORD>(x_.body.size()) : 0;
        void* data = size == 0 ? WINHTTP_NO_REQUEST_DATA : x_.body.data();
        bool triedCredentials = false;
        for (;;) {
            if (stopped()) return stopReason();
            if (!WinHttpSendRequest(request, WINHTTP_NO_ADDITIONAL_HEADERS, 0, data, size, size,
                                    0)) {
                return failureOf(GetLastError(), Phase::Connect);
            }
            if (!WinHttpReceiveResponse(request, nullptr)) {
                return failureOf(GetLastError(), Phase::Answer);
            }
            const std::optional<DWORD> code = queryNumber(request, WINHTTP_QUERY_STATUS_CODE);
            const std::optional<std::wstring> raw =
                queryText(request, WINHTTP_QUERY_RAW_HEADERS_CRLF);
            if (!code || !raw) return RequestFailure::NotHttp;
            // An answer without a status line is no HTTP/1.x response (libcurl takes none).
            if (!narrow(*raw).starts_with("HTTP/1.")) return RequestFailure::NotHttp;
            status = *code;
            headerBytes_ += raw->size();
            if (headerBytes_ > RequestObject::maximumHeaderBytes) return RequestFailure::TooLarge;
            headers_ = headerLinesOf(*raw);

            if (status == 407 && x_.useProxyCredentials && !triedCredentials &&
                proxyCredentialsSet(request)) {
                triedCredentials = true;
                continue;
            }
            return RequestFailure::None;
        }
    }

    // The caller's headers and the defaults libcurl adds where the caller gives none.
    std::vector<Field> requestFields(bool withBody, bool sameOrigin) const {
        std::vector<Field> fields;
        if (!hasField(x_.headers, "Accept")) fields.push_back({"Accept", " */*"});
        for (const Field& field : x_.headers) {
            if (!sameOrigin && (equalIgnoringAsciiCase(field.name, "Cookie") ||
                                equalIgnoringAsciiCase(field.name, "Authorization"))) {
                continue;
            }
            fields.push_back(field);
        }
        if (withBody && !hasField(x_.headers, "Content-Type")) {
            fields.push_back({"Content-Type", " application/x-www-form-urlencoded"});
        }
        // WinHTTP declares the length of a body it sends, but not of an empty one.
        if (withBody && x_.body.empty() && !hasField(x_.headers, "Content-Length")) {
            fields.push_back({"Content-Length", " 0"});
        }
        return fields;
    }

    // A header WinHTTP refuses (it has its own rules for a few names) is left out, as the
    // request object leaves out a refused one.
    void addHeader(const Field& field) {
        const std::string_view value = field.value;
        const std::size_t first = value.find_first_not_of(" \t");
        const Text line = first == std::string_view::npos
                              ? field.name + ":"
                              : field.name + ": " + Text(value.substr(first));
        const std::wstring wide = wideAscii(line);
        const bool replaces = equalIgnoringAsciiCase(field.name, "Host");
        WinHttpAddRequestHeaders(
            request_.get(), wide.c_str(), static_cast<DWORD>(wide.size()),
            WINHTTP_ADDREQ_FLAG_ADD | (replaces ? WINHTTP_ADDREQ_FLAG_REPLACE : 0));
    }

    // WinHTTP answers a proxy's request for credentials with these by itself (Wine does), so that
    // the proxy sees two requests as with libcurl; where it does not, proxyCredentialsSet follows.
    void offerProxyCredentials(HINTERNET request) {
        std::u16string user = textToUtf16(x_.proxyUser);
        std::u16string password = textToUtf16(x_.proxyPassword);
        WinHttpSetOption(request, WINHTTP_OPTION_PROXY_USERNAME, user.data(),
                         static_cast<DWORD>(user.size()));
        WinHttpSetOption(request, WINHTTP_OPTION_PROXY_PASSWORD, password.data(),
                         static_cast<DWORD>(password.size()));
    }

    bool proxyCredentialsSet(HINTERNET request) {
        DWORD offered = 0;
        DWORD firstScheme = 0;
        DWORD target = 0;
        if (!WinHttpQueryAuthSchemes(request, &offered, &firstScheme, &target) ||
            target != WINHTTP_AUTH_TARGET_PROXY) {
            return false;
        }
        const DWORD scheme = strongestScheme(offered);
        if (scheme == 0) return false;
        const std::u16string user = textToUtf16(x_.proxyUser);
        const std::u16string password = textToUtf16(x_.proxyPassword);
        return WinHttpSetCredentials(request, WINHTTP_AUTH_TARGET_PROXY, scheme,
                                     reinterpret_cast<const wchar_t*>(user.c_str()),
                                     reinterpret_cast<const wchar_t*>(password.c_str()),
                                     nullptr) != FALSE;
    }

    // Reads exactly what WinHTTP says has arrived, each time, so that no read waits past a
    // deadline the caller keeps between them.
    RequestFailure readBody(const Text& method, DWORD status) {
        HINTERNET request = request_.get();
        // The length a whole body has, when the response says it and has a body at all.
        std::optional<DWORD> declared;
        const bool chunked = queryText(request, WINHTTP_QUERY_TRANSFER_ENCODING).has_value();
        if (method != "HEAD" && status >= 200 && status != 204 && status != 304 && !chunked) {
            declared = queryNumber(request, WINHTTP_QUERY_CONTENT_LENGTH);
        }
        if (declared && *declared > RequestObject::maximumBodyBytes) {
            return RequestFailure::TooLarge;
        }
        for (;;) {
            if (stopped()) return stopReason();
            DWORD available = 0;
            if (!WinHttpQueryDataAvailable(request, &available)) {
                return failureOf(GetLastError(), Phase::Body);
            }
            if (available == 0) break;
            if (available > RequestObject::maximumBodyBytes - body_.size()) {
                return RequestFailure::TooLarge;
            }
            const std::size_t held = body_.size();
            body_.resize(held + available);
            DWORD read = 0;
            if (!WinHttpReadData(request, body_.data() + held, available, &read)) {
                return failureOf(GetLastError(), Phase::Body);
            }
            body_.resize(held + read);
            if (read == 0) break;
        }
        // WinHTTP ends a body the server cut short as if it were whole.
        if (declared && body_.size() < *declared) return RequestFailure::ConnectionCut;
        return RequestFailure::None;
    }

    Exchange& x_;
    Internet session_;
    Internet connection_;
    Internet request_;
    std::size_t headerBytes_ = 0;
    Bytes body_;
    Text headers_;
};

// --- The workers ------------------------------------------------------------------------------

// Threads that run exchanges, kept for the next one: starting a thread costs more under Wine than
// a whole request to loopback. A worker whose caller gave up finishes on its own; a new one is
// started only when none is idle. Idle workers wait outside WinHTTP, so ending the process with
// them is harmless.
class WorkerPool {
public:
    // False when no worker could be had.
    bool run(std::shared_ptr<Exchange> exchange) {
        const std::lock_guard lock(mutex_);
        if (idle_ == 0) {
            try {
                std::thread([this] { serve(); }).detach();
            } catch (const std::system_error&) {
                return false;
            }
            ++idle_;
        }
        --idle_;
        waiting_.push_back(std::move(exchange));
        wake_.notify_one();
        return true;
    }

private:
    [[noreturn]] void serve() {
        for (;;) {
            std::shared_ptr<Exchange> exchange;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return !waiting_.empty(); });
                exchange = std::move(waiting_.front());
                waiting_.pop_front();
            }
            Worker(*exchange).run();
            exchange.reset();
            const std::lock_guard lock(mutex_);
            ++idle_;
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::shared_ptr<Exchange>> waiting_;
    // Workers not running an exchange, counting those started for one already waiting.
    int idle_ = 0;
};

// Never destroyed: detached workers use it until the process ends.
WorkerPool& workers() {
    static auto* pool = new WorkerPool;
    return *pool;
}

}  // namespace

// --- The object ------------------------------------------------------------------------------

struct RequestObject::Handle {};

std::unique_ptr<RequestObject> RequestObject::create() {
    return std::unique_ptr<RequestObject>(new RequestObject(std::make_unique<Handle>()));
}

RequestObject::RequestObject(std::unique_ptr<Handle> handle) : handle_(std::move(handle)) {}
RequestObject::~RequestObject() = default;

bool RequestObject::perform(const unsigned char* body, std::size_t size) {
    if (size > MAXDWORD) return false;
    auto exchange = std::make_shared<Exchange>();
    exchange->method = method_;
    exchange->url = url_;
    for (const HeaderField& field : headers_)
        exchange->headers.push_back({field.name, field.value});
    exchange->body.assign(body, body + size);
    exchange->connectMs = connectMs_;
    exchange->sendMs = sendMs_;
    exchange->receiveMs = receiveMs_;
    exchange->followRedirects = followRedirects_;
    exchange->useProxy = useProxy_;
    exchange->proxyServer = proxyServer_;
    exchange->useProxyCredentials = useProxyCredentials_;
    exchange->proxyUser = proxyUser_;
    exchange->proxyPassword = proxyPassword_;
    exchange->route = request_internal::currentTestRoute();

    const auto started = Clock::now();
    const auto deadline =
        started +
        std::chrono::milliseconds(std::max({connectMs_, sendMs_, receiveMs_})) * deadlinePhases;
    if (!workers().run(exchange)) return false;

    std::unique_lock lock(exchange->mutex);
    while (!exchange->done) {
        const auto now = Clock::now();
        if (request_internal::interruptedNow() || now >= deadline) {
            exchange->abandoned = true;
            failure_ = request_internal::interruptedNow() ? RequestFailure::Interrupted
                                                          : RequestFailure::TimedOut;
            return false;
        }
        exchange->finished.wait_until(lock, std::min(now + waitSlice, deadline));
    }
    failure_ = exchange->failure;
    if (failure_ != RequestFailure::None) return false;
    body_ = std::move(exchange->responseBody);
    responseHeaders_ = std::move(exchange->responseHeaders);
    return true;
}

bool request_internal::backEndTakesUrl(const Text& url) {
    return splitUrl(url).has_value();
}

// --- Declared with the request operations ------------------------------------------------------

void initialiseWebAccess() {
    // WinHTTP needs no process-wide set-up.
}

}  // namespace tavolin
