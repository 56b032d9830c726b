/*
 * Splits an http or https address into what a connection needs and resolves a redirect's Location
 * against the address it came from. splitUrl reads the authority up to the first slash, query or
 * fragment mark as a bracketed IPv6 address or a plain host with an optional port, and keeps the
 * rest up to the fragment as target; redirectAddress joins base's scheme, origin, path or folder
 * with the Location by how it begins.
 */
#include "web/url_parts.h"

#include <algorithm>

#include "web/ascii_case.h"

namespace tavolin {

namespace {

bool isAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool isAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isHostNameCharacter(char c) {
    return isAsciiLetter(c) || isAsciiDigit(c) || c == '-' || c == '.' || c == '_' || c == '~';
}

bool isIpv6Character(char c) {
    return isAsciiDigit(c) || (lowerAsciiCase(c) >= 'a' && lowerAsciiCase(c) <= 'f') || c == ':' ||
           c == '.';
}

// Where the part that begins at `from` ends: at the first of `stops`, or at the end.
std::size_t endOfPart(std::string_view text, std::size_t from, std::string_view stops) {
    const std::size_t end = text.find_first_of(stops, from);
    return end == std::string_view::npos ? text.size() : end;
}

// The length of a scheme and its colon at the front ("http:"), or 0 when the text has none.
std::size_t schemeLength(std::string_view reference) {
    // A colon before any other character ends the scheme, so "mailto:x" gives 7, while "/a:b" or a
    // text with no colon gives 0.
    if (reference.empty() || !isAsciiLetter(reference[0])) return 0;
    for (std::size_t i = 1; i < reference.size(); ++i) {
        const char c = reference[i];
        if (c == ':') return i + 1;
        if (!isAsciiLetter(c) && !isAsciiDigit(c) && c != '+' && c != '-' && c != '.') return 0;
    }
    return 0;
}

Text percentEncodedForRequestLine(std::string_view address) {
    static const char digits[] = "0123456789ABCDEF";
    Text encoded;
    encoded.reserve(address.size());
    for (const char c : address) {
        const auto byte = static_cast<unsigned char>(c);
        // Space, controls, DEL and every byte of 0x80 or above become %XX, e.g. 0xE4 gives "%E4";
        // '%' itself is kept, so a "%20" already in the text passes unchanged.
        if (byte <= 0x20 || byte >= 0x7F) {
            encoded += '%';
            encoded += digits[byte >> 4];
            encoded += digits[byte & 15];
        } else {
            encoded += c;
        }
    }
    return encoded;
}

}  // namespace

std::optional<UrlParts> splitUrl(std::string_view url) {
    UrlParts parts;
    std::size_t at;
    if (startsWithIgnoringAsciiCase(url, "http://")) {
        at = 7;
    } else if (startsWithIgnoringAsciiCase(url, "https://")) {
        parts.secure = true;
        at = 8;
    } else {
        return std::nullopt;
    }
    const int defaultPort = parts.secure ? 443 : 80;

    const std::size_t authorityEnd = endOfPart(url, at, "/?#");
    const std::string_view authority = url.substr(at, authorityEnd - at);
    if (authority.find('@') != std::string_view::npos) return std::nullopt;

    std::string_view hostAsWritten;
    std::string_view portText;
    bool portGiven = false;
    if (!authority.empty() && authority.front() == '[') {
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos || close == 1) return std::nullopt;
        const std::string_view address = authority.substr(1, close - 1);
        if (!std::all_of(address.begin(), address.end(), isIpv6Character)) return std::nullopt;
        hostAsWritten = authority.substr(0, close + 1);
        parts.host = Text(address);
        const std::string_view rest = authority.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':') return std::nullopt;
            portText = rest.substr(1);
            portGiven = true;
        }
    } else {
        // Only the first colon splits: "a:1:2" leaves port text "1:2", which the digit check
        // rejects. With no colon, substr takes the whole authority.
        const std::size_t colon = authority.find(':');
        hostAsWritten = authority.substr(0, colon);
        if (hostAsWritten.empty() ||
            !std::all_of(hostAsWritten.begin(), hostAsWritten.end(), isHostNameCharacter)) {
            return std::nullopt;
        }
        parts.host = Text(hostAsWritten);
        if (colon != std::string_view::npos) {
            portText = authority.substr(colon + 1);
            portGiven = true;
        }
    }

    parts.port = defaultPort;
    // "host:" with nothing after the colon names the scheme's own port.
    if (portGiven && !portText.empty()) {
        // The five-digit limit keeps stoi within int; "99999" passes it and is then refused by the
        // range check.
        if (portText.size() > 5 || !std::all_of(portText.begin(), portText.end(), isAsciiDigit)) {
            return std::nullopt;
        }
        parts.port = std::stoi(Text(portText));
        if (parts.port < 1 || parts.port > 65535) return std::nullopt;
    }
    // Both strings are built by appending: GCC 12 reports a false -Wrestrict for
    // ":" + std::to_string(...) and for any copy of a literal into the target here once inlined.
    parts.hostHeader = Text(hostAsWritten);
    if (parts.port != defaultPort) {
        parts.hostHeader += ':';
        parts.hostHeader += std::to_string(parts.port);
    }

    const std::size_t targetEnd = endOfPart(url, authorityEnd, "#");
    const std::string_view target = url.substr(authorityEnd, targetEnd - authorityEnd);
    if (target.empty() || target.front() != '/') parts.target.push_back('/');
    parts.target.append(target);
    return parts;
}

Text redirectAddress(std::string_view base, std::string_view location) {
    // Only spaces and tabs are trimmed; an all-blank Location becomes empty and so leads back to
    // base.
    const std::size_t first = location.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        location = {};
    } else {
        location = location.substr(first, location.find_last_not_of(" \t") - first + 1);
    }
    base = base.substr(0, endOfPart(base, 0, "#"));

    if (schemeLength(location) > 0) return percentEncodedForRequestLine(location);

    const std::size_t schemeEnd = schemeLength(base);
    const std::size_t authorityStart = schemeEnd + 2;  // after "//"
    const std::size_t pathStart = endOfPart(base, authorityStart, "/?");
    const std::string_view scheme = base.substr(0, schemeEnd);
    const std::string_view origin = base.substr(0, pathStart);
    const std::string_view path =
        base.substr(pathStart, endOfPart(base, pathStart, "?") - pathStart);

    Text address;
    // A network-path reference takes base's scheme with its colon: "https:" + "//h/x".
    if (location.starts_with("//")) {
        address = Text(scheme) + Text(location);
    } else if (location.starts_with('/')) {
        address = Text(origin) + Text(location);
    } else if (location.empty() || location.starts_with('#')) {
        address = Text(base);
    } else if (location.starts_with('?')) {
        address = Text(origin) + Text(path.empty() ? "/" : path) + Text(location);
    } else {
        const std::size_t lastSlash = path.rfind('/');
        const std::string_view folder =
            lastSlash == std::string_view::npos ? "/" : path.substr(0, lastSlash + 1);
        address = Text(origin) + Text(folder) + Text(location);
    }
    return percentEncodedForRequestLine(address);
}

}  // namespace tavolin
