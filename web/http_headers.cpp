/*
 * Turns request-header text into name/value lines, builds the default header block, reads a
 * redirect address and cookie pairs from response-header text, and maps a requested time-out to
 * milliseconds. Header splitting and response reading both cut lines at CR LF and at the first
 * colon through one shared helper; the time-out default is shared state that test hooks change.
 */
#include "web/http_headers.h"

#include <atomic>
#include <cstdint>
#include <limits>
#include <string_view>

#include "web/ascii_case.h"
#include "web/http.h"

namespace tavolin {

namespace {

// Name and value of a line split at its first colon; false for a line without one.
bool splitAtColon(const Text& line, HeaderLine& header) {
    // The colon's position counts from 1 and 0 means none: for "Host: a" it is 5, giving name
    // "Host" and value " a".
    const int colon = findText(line, ":");
    if (colon < 1) return false;
    header.name = leftText(line, colon - 1);
    header.value = line.substr(static_cast<std::size_t>(colon));
    return true;
}

}  // namespace

Text defaultHeaderBlock(const Text& url) {
    return "Referer: " + url +
           "\r\nAccept: */*\r\nAccept-Language: zh-cn\r\n"
           "User-Agent: Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; Trident/5.0)\r\n"
           "Content-Type: application/x-www-form-urlencoded";
}

std::vector<HeaderLine> splitHeaderLines(const Text& headers) {
    std::vector<HeaderLine> lines;
    for (const Text& piece : splitText(headers, "\r\n")) {
        HeaderLine header;
        if (splitAtColon(piece, header)) lines.push_back(std::move(header));
    }
    return lines;
}

ResponseHeaderFacts readResponseHeaders(const Text& responseHeaders) {
    ResponseHeaderFacts facts;
    for (const Text& piece : splitText(responseHeaders, "\r\n")) {
        HeaderLine header;
        if (!splitAtColon(piece, header)) continue;
        // A later Location line overwrites an earlier one, so the last one wins.
        if (equalIgnoringAsciiCase(header.name, "Location")) {
            facts.redirectAddress = trimText(header.value);
        } else if (equalIgnoringAsciiCase(header.name, "Set-Cookie")) {
            // The attributes after the first ";" (path, expiry, flags) are not the cookie's.
            const int semicolon = findText(header.value, ";");
            // For " a=1; Path=/" the ";" is at 5, so the pair is " a=1", trimmed to "a=1" and
            // added as "a=1; ".
            const Text pair =
                trimText(semicolon > 0 ? leftText(header.value, semicolon - 1) : header.value);
            if (!pair.empty()) facts.receivedCookies += pair + "; ";
        }
    }
    return facts;
}

namespace {
constexpr int programTimeoutSeconds = 15;
// Read on every call, so a test hook's change applies to the next request.
std::atomic<int> defaultTimeoutSeconds{programTimeoutSeconds};
}  // namespace

std::optional<int> requestTimeoutMilliseconds(int timeoutSeconds) {
    if (timeoutSeconds == -1) return std::nullopt;
    if (timeoutSeconds < 1) return defaultTimeoutSeconds.load() * 1000;
    constexpr int largest = std::numeric_limits<std::int32_t>::max();
    // 2147483 seconds is the most that fits; 3000000 seconds gives 2147483647 milliseconds.
    if (timeoutSeconds > largest / 1000) return largest;
    return timeoutSeconds * 1000;
}

void setTestDefaultTimeout(int seconds) {
    // Values outside 1 to 15 are ignored and leave the default as it was.
    if (seconds >= 1 && seconds <= programTimeoutSeconds) defaultTimeoutSeconds = seconds;
}

void clearTestDefaultTimeout() {
    defaultTimeoutSeconds = programTimeoutSeconds;
}

}  // namespace tavolin
