#pragma once
// The parts of an http or https address that a connection needs, and the address a redirect leads
// to. For a back-end that takes an address in pieces and follows redirects itself, so that what
// goes out is what libcurl would send for the same address.

#include <optional>
#include <string_view>

#include "web/text.h"

namespace tavolin {

struct UrlParts {
    bool secure = false;  // https
    // The host to connect to: a name or an IPv4 address as written, an IPv6 address without its
    // brackets.
    Text host;
    // The port given, else the scheme's own (80 or 443).
    int port = 0;
    // What the Host header names: the host as written, with the port only when it is not the
    // scheme's own.
    Text hostHeader;
    // Path and query exactly as written, "/" before a query when the path is empty; never the
    // fragment.
    Text target;
};

// Nothing for an address that is not http or https, whose host is missing or holds characters no
// host name has, whose port is not a number from 1 to 65535, or that carries a user name.
std::optional<UrlParts> splitUrl(std::string_view url);

// The absolute address a redirect's Location (trimmed of blanks) leads to from `base`: an
// absolute one as it is, a reference without a scheme, an absolute path, a query or a relative
// path completed from `base`, with no dot segment removed. Blanks, control characters and bytes of
// 0x80 and above are percent-encoded so that the address can go out on a request line.
Text redirectAddress(std::string_view base, std::string_view location);

}  // namespace tavolin
