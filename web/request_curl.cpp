// The request object's libcurl back-end (Linux).

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string_view>

#include "web/ascii_case.h"
#include "web/http.h"
#include "web/request.h"
#include "web/request_internal.h"

namespace tavolin {

namespace {

bool libcurlReady = false;

// --- One transfer ----------------------------------------------------------------------------

using Clock = std::chrono::steady_clock;

// What the callbacks of one perform share.
//
// The send and receive time-outs bound how long the transfer may go without a byte moving, not
// how long it may take: a slow network that keeps delivering must not have a large page cut off,
// while a server that stops answering must not hold the window for ever. libcurl offers only a
// total limit (which would do the former) or a low-speed limit in whole seconds, so the progress
// callback measures the silence itself. Until a connection is ready the phase is bounded by
// libcurl's connect time-out instead; every new connection (a redirect to another host) goes
// back to that phase. Over all of it stands the deadline, from the start of the send to the end
// of the last redirect's answer.
struct Transfer {
    std::chrono::milliseconds sendLimit{0};
    std::chrono::milliseconds receiveLimit{0};
    Clock::time_point started = Clock::now();
    std::chrono::milliseconds deadline{0};
    bool connected = false;
    // Some of an answer arrived on the current connection.
    bool answering = false;
    Clock::time_point lastActivity = Clock::now();
    curl_off_t lastUploaded = -1;

    // Why a callback ended the transfer.
    enum class Stop { None, Silence, Deadline, Interrupted, OverCap };
    Stop stop = Stop::None;

    Bytes body;
    Text headers;
    std::size_t headerBytes = 0;

    void touch() { lastActivity = Clock::now(); }
    bool pastDeadline() const { return Clock::now() - started >= deadline; }
};

std::size_t receiveBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    const std::size_t length = size * count;
    transfer.touch();
    transfer.answering = true;
    // Returning less than was offered fails the transfer.
    if (length > RequestObject::maximumBodyBytes - transfer.body.size()) {
        transfer.stop = Transfer::Stop::OverCap;
        return 0;
    }
    const std::size_t held = transfer.body.size();
    transfer.body.resize(held + length);
    std::memcpy(transfer.body.data() + held, data, length);
    return length;
}

std::size_t receiveHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    const std::size_t length = size * count;
    transfer.touch();
    transfer.answering = true;
    transfer.headerBytes += length;
    if (transfer.headerBytes > RequestObject::maximumHeaderBytes) {
        transfer.stop = Transfer::Stop::OverCap;
        return 0;
    }

    std::string_view line(data, length);
    if (line.ends_with("\r\n")) {
        line.remove_suffix(2);
    } else if (line.ends_with('\n')) {
        line.remove_suffix(1);
    }
    // A status line begins a new response (after a redirect or an interim 100 Continue): only
    // the final response's headers and body are the caller's.
    if (line.starts_with("HTTP/")) {
        transfer.headers.clear();
        transfer.body.clear();
        return length;
    }
    if (line.empty()) return length;
    transfer.headers.append(line);
    transfer.headers += "\r\n";
    return length;
}

// Non-zero aborts the transfer.
int watchProgress(void* user, curl_off_t, curl_off_t, curl_off_t uploadTotal, curl_off_t uploaded) {
    auto& transfer = *static_cast<Transfer*>(user);
    // libcurl calls this once more while it winds up a transfer that has already ended: the
    // reason it ended for stands, so that a page found too large stays too large even when the
    // deadline passes in that moment.
    if (transfer.stop != Transfer::Stop::None) return 1;
    if (request_internal::interruptedNow()) {
        transfer.stop = Transfer::Stop::Interrupted;
        return 1;
    }
    if (transfer.pastDeadline()) {
        transfer.stop = Transfer::Stop::Deadline;
        return 1;
    }
    if (!transfer.connected) return 0;
    if (uploaded != transfer.lastUploaded) {
        transfer.lastUploaded = uploaded;
        transfer.touch();
        return 0;
    }
    const bool sending = uploadTotal > 0 && uploaded < uploadTotal;
    const auto silence = Clock::now() - transfer.lastActivity;
    if (silence > (sending ? transfer.sendLimit : transfer.receiveLimit)) {
        transfer.stop = Transfer::Stop::Silence;
        return 1;
    }
    return 0;
}

int connectionReady(void* user, char*, char*, int, int) {
    auto& transfer = *static_cast<Transfer*>(user);
    transfer.connected = true;
    transfer.touch();
    return CURL_PREREQFUNC_OK;
}

int resolveStarts(void*, void*, void* user) {
    static_cast<Transfer*>(user)->connected = false;
    return 0;
}

int socketOpened(void* user, curl_socket_t, curlsocktype) {
    auto& transfer = *static_cast<Transfer*>(user);
    transfer.connected = false;
    transfer.answering = false;
    return CURL_SOCKOPT_OK;
}

// libcurl's answer, read in the terms every back-end shares.
RequestFailure failureOf(CURLcode result, const Transfer& transfer) {
    // libcurl's own size check ends a transfer before any callback has had a say; a reason the
    // last progress call records afterwards comes too late.
    if (result == CURLE_FILESIZE_EXCEEDED) return RequestFailure::TooLarge;
    switch (transfer.stop) {
        case Transfer::Stop::Interrupted:
            return RequestFailure::Interrupted;
        case Transfer::Stop::Silence:
        case Transfer::Stop::Deadline:
            return RequestFailure::TimedOut;
        case Transfer::Stop::OverCap:
            return RequestFailure::TooLarge;
        case Transfer::Stop::None:
            break;
    }
    switch (result) {
        case CURLE_OK:
            return RequestFailure::None;
        case CURLE_OPERATION_TIMEDOUT:
            // The connect time-out: nobody answered the connection attempt.
            if (!transfer.connected && !transfer.pastDeadline()) {
                return RequestFailure::CannotConnect;
            }
            return RequestFailure::TimedOut;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_CONNECT:
        case CURLE_GOT_NOTHING:
        case CURLE_SSL_CONNECT_ERROR:
            return RequestFailure::CannotConnect;
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
            return transfer.answering ? RequestFailure::ConnectionCut
                                      : RequestFailure::CannotConnect;
        case CURLE_PARTIAL_FILE:
            return RequestFailure::ConnectionCut;
        case CURLE_TOO_MANY_REDIRECTS:
            return RequestFailure::TooManyRedirects;
        case CURLE_WEIRD_SERVER_REPLY:
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_BAD_CONTENT_ENCODING:
        case CURLE_HTTP2:
        case CURLE_HTTP2_STREAM:
            return RequestFailure::NotHttp;
        case CURLE_URL_MALFORMAT:
        case CURLE_OUT_OF_MEMORY:
        case CURLE_FAILED_INIT:
        case CURLE_BAD_FUNCTION_ARGUMENT:
        case CURLE_UNKNOWN_OPTION:
        case CURLE_NOT_BUILT_IN:
            return RequestFailure::NotSent;
        default:
            return RequestFailure::CannotConnect;
    }
}

struct SlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using Slist = std::unique_ptr<curl_slist, SlistDeleter>;

// False when the list could not grow; the list stays whole either way.
bool append(Slist& list, const Text& line) {
    curl_slist* grown = curl_slist_append(list.get(), line.c_str());
    if (grown == nullptr) return false;
    list.release();
    list.reset(grown);
    return true;
}

// Stops at the first option libcurl refuses; `code` then tells which went wrong.
class Options {
public:
    explicit Options(CURL* easy) : easy_(easy) {}
    template <typename T>
    void set(CURLoption option, T value) {
        if (code_ == CURLE_OK) code_ = curl_easy_setopt(easy_, option, value);
    }
    bool ok() const { return code_ == CURLE_OK; }

private:
    CURL* easy_;
    CURLcode code_ = CURLE_OK;
};

}  // namespace

// --- The object ------------------------------------------------------------------------------

struct RequestObject::Handle {
    struct Cleanup {
        void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
    };
    std::unique_ptr<CURL, Cleanup> easy;
};

std::unique_ptr<RequestObject> RequestObject::create() {
    initialiseWebAccess();
    if (!libcurlReady) return nullptr;
    auto handle = std::make_unique<Handle>();
    handle->easy.reset(curl_easy_init());
    if (!handle->easy) return nullptr;
    return std::unique_ptr<RequestObject>(new RequestObject(std::move(handle)));
}

RequestObject::RequestObject(std::unique_ptr<Handle> handle) : handle_(std::move(handle)) {}
RequestObject::~RequestObject() = default;

namespace {

// libcurl's own spelling of a header line.
Text curlHeaderLine(const Text& name, const Text& value) {
    // libcurl takes 'Name:' as "do not send Name"; 'Name;' is its way to send it empty.
    if (request_internal::isBlankOnly(value)) return name + ";";
    if (value.front() == ' ' || value.front() == '\t') return name + ":" + value;
    return name + ": " + value;
}

}  // namespace

bool RequestObject::perform(const unsigned char* body, std::size_t size) {
    Slist headers;
    bool expectGiven = false;
    for (const HeaderField& field : headers_) {
        const Text line = curlHeaderLine(field.name, field.value);
        if (!append(headers, line)) return false;
        expectGiven = expectGiven || startsWithIgnoringAsciiCase(line, "expect:") ||
                      startsWithIgnoringAsciiCase(line, "expect;");
    }
    // libcurl would otherwise hold back a larger body for a "100 Continue" that many servers
    // never send.
    if (!expectGiven && !append(headers, "Expect:")) return false;

    Slist route;
    if (const auto testRoute = request_internal::currentTestRoute()) {
        const Text entry = testRoute->host + ":" + std::to_string(testRoute->port) +
                           ":127.0.0.1:" + std::to_string(testRoute->loopbackPort);
        if (!append(route, entry)) return false;
    }

    CURL* easy = handle_->easy.get();
    curl_easy_reset(easy);
    Transfer transfer;
    transfer.sendLimit = std::chrono::milliseconds(sendMs_);
    transfer.receiveLimit = std::chrono::milliseconds(receiveMs_);
    transfer.deadline =
        std::chrono::milliseconds(std::max({connectMs_, sendMs_, receiveMs_})) * deadlinePhases;

    Options options(easy);
    options.set(CURLOPT_URL, url_.c_str());
    options.set(CURLOPT_PATH_AS_IS, 1L);
    options.set(CURLOPT_PROTOCOLS_STR, "http,https");
    options.set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    options.set(CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    options.set(CURLOPT_NOSIGNAL, 1L);
    options.set(CURLOPT_FOLLOWLOCATION, followRedirects_ ? 1L : 0L);
    options.set(CURLOPT_MAXREDIRS, maximumRedirects);

    options.set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connectMs_));
    // The progress callback sees the deadline only about once a second while nothing moves;
    // libcurl's own total limit keeps it to the millisecond.
    options.set(CURLOPT_TIMEOUT_MS, static_cast<long>(transfer.deadline.count()));
    options.set(CURLOPT_NOPROGRESS, 0L);
    options.set(CURLOPT_XFERINFOFUNCTION, &watchProgress);
    options.set(CURLOPT_XFERINFODATA, &transfer);
    options.set(CURLOPT_PREREQFUNCTION, &connectionReady);
    options.set(CURLOPT_PREREQDATA, &transfer);
    options.set(CURLOPT_RESOLVER_START_FUNCTION, &resolveStarts);
    options.set(CURLOPT_RESOLVER_START_DATA, &transfer);
    options.set(CURLOPT_SOCKOPTFUNCTION, &socketOpened);
    options.set(CURLOPT_SOCKOPTDATA, &transfer);

    options.set(CURLOPT_WRITEFUNCTION, &receiveBody);
    options.set(CURLOPT_WRITEDATA, &transfer);
    options.set(CURLOPT_HEADERFUNCTION, &receiveHeader);
    options.set(CURLOPT_HEADERDATA, &transfer);
    options.set(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maximumBodyBytes));

    // The environment's proxy variables are never used: an empty proxy and a no-proxy list of
    // "*" override them, and a named proxy takes no exceptions from the environment either.
    options.set(CURLOPT_PROXY, useProxy_ ? proxyServer_.c_str() : "");
    options.set(CURLOPT_NOPROXY, useProxy_ ? "" : "*");
    if (useProxy_ && useProxyCredentials_) {
        options.set(CURLOPT_PROXYUSERNAME, proxyUser_.c_str());
        options.set(CURLOPT_PROXYPASSWORD, proxyPassword_.c_str());
        options.set(CURLOPT_PROXYAUTH, static_cast<long>(CURLAUTH_ANY));
    }
    options.set(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);

    options.set(CURLOPT_HTTPHEADER, headers.get());
    if (route) options.set(CURLOPT_CONNECT_TO, route.get());

    if (method_ == "HEAD") {
        options.set(CURLOPT_NOBODY, 1L);
    } else if (method_ == "GET" && size == 0) {
        options.set(CURLOPT_HTTPGET, 1L);
    } else {
        static const char noBody[] = "";
        options.set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(size));
        options.set(CURLOPT_POSTFIELDS, size == 0 ? noBody : reinterpret_cast<const char*>(body));
        if (method_ != "POST") options.set(CURLOPT_CUSTOMREQUEST, method_.c_str());
    }
    if (!options.ok()) return false;

    transfer.started = Clock::now();
    const CURLcode result = curl_easy_perform(easy);
    // The handle points at this call's header lists, route and transfer; none may outlive it.
    curl_easy_reset(easy);
    failure_ = failureOf(result, transfer);
    if (failure_ != RequestFailure::None) return false;
    body_ = std::move(transfer.body);
    responseHeaders_ = std::move(transfer.headers);
    return true;
}

bool request_internal::backEndTakesUrl(const Text& url) {
    CURLU* parsed = curl_url();
    if (parsed == nullptr) return false;
    const CURLUcode code = curl_url_set(parsed, CURLUPART_URL, url.c_str(), CURLU_PATH_AS_IS);
    curl_url_cleanup(parsed);
    return code == CURLUE_OK;
}

// --- Declared with the request operations ------------------------------------------------------

void initialiseWebAccess() {
    static std::once_flag once;
    std::call_once(once, [] { libcurlReady = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
}

}  // namespace tavolin
