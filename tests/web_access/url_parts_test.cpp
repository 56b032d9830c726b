// Splitting an address into what a connection needs, and completing a redirect's Location.

#include "web/url_parts.h"

#include <gtest/gtest.h>

namespace tavolin {
namespace {

// Each row is an address splitUrl accepts, with the parts it must give back. The host header names
// the port only when it differs from the scheme's own port, so port 8080 keeps ":8080" and http on
// 80 gives plain "h", while http on 443 keeps ":443".
TEST(SplitUrl, PartsOfAcceptedAddresses) {
    struct Case {
        const char* name;
        Text url;
        bool secure;
        Text host;
        int port;
        Text hostHeader;
        Text target;
    };
    const Case cases[] = {
        {"plain", "http://jwc.example.cn/a/b.aspx?x=1&y=%BC", false, "jwc.example.cn", 80,
         "jwc.example.cn", "/a/b.aspx?x=1&y=%BC"},
        {"port given", "http://127.0.0.1:8080/p", false, "127.0.0.1", 8080, "127.0.0.1:8080", "/p"},
        {"scheme's own port given", "http://h:80/p", false, "h", 80, "h", "/p"},
        {"empty port", "http://h:/p", false, "h", 80, "h", "/p"},
        {"https", "HTTPS://H.example/", true, "H.example", 443, "H.example", "/"},
        {"http on 443", "http://h:443/", false, "h", 443, "h:443", "/"},
        {"no path", "http://h", false, "h", 80, "h", "/"},
        {"query without path", "http://h?q=1", false, "h", 80, "h", "/?q=1"},
        {"fragment dropped", "http://h/p?q#frag?x", false, "h", 80, "h", "/p?q"},
        {"fragment without path", "http://h#f", false, "h", 80, "h", "/"},
        {"dots kept", "http://h/a/../b/./c", false, "h", 80, "h", "/a/../b/./c"},
        {"high bytes kept", "http://h/\xBC\xC6", false, "h", 80, "h", "/\xBC\xC6"},
        {"IPv6", "http://[::1]:81/x", false, "::1", 81, "[::1]:81", "/x"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const auto parts = splitUrl(row.url);
        // ASSERT rather than EXPECT, since the checks below dereference the optional.
        ASSERT_TRUE(parts.has_value());
        EXPECT_EQ(parts->secure, row.secure);
        EXPECT_EQ(parts->host, row.host);
        EXPECT_EQ(parts->port, row.port);
        EXPECT_EQ(parts->hostHeader, row.hostHeader);
        EXPECT_EQ(parts->target, row.target);
    }
}

// Each address must give an empty optional, whether its scheme, host, port or user info is at
// fault.
TEST(SplitUrl, RefusedAddresses) {
    for (const char* url :
         {"", "http://", "http:///p", "ftp://h/", "h/p", "http//h/", "http://user@h/",
          "http://user:pw@h/", "http://h:0/", "http://h:65536/", "http://h:8x/", "http://h:123456/",
          "http://h<x>/", "http://\xBC\xC6/", "http://[::1/", "http://[]/", "http://[::g]/",
          "http://[::1]x/", "http://:80/"}) {
        SCOPED_TRACE(url);
        EXPECT_FALSE(splitUrl(url).has_value());
    }
}

// The base carries a port, a query and a fragment, so each row shows which of them the completed
// address keeps; the fragment never carries over.
TEST(RedirectAddress, CompletedFromTheBase) {
    const Text base = "http://h:81/a/b/c.aspx?q=1#top";
    struct Case {
        const char* name;
        Text location;
        Text expected;
    };
    // A Location with a scheme comes back unchanged, whatever the scheme or its letter case, while
    // one that starts with "//" takes only the base's scheme. A path is joined to the base's
    // directory "/a/b/" and ".." is not resolved. Blanks around the Location are trimmed, and
    // blanks, control bytes and bytes above 0x7F inside it are percent-encoded, but an existing
    // "%20" stays as it is.
    const Case cases[] = {
        {"absolute", "https://other/x?y", "https://other/x?y"},
        {"absolute in another case", "HTTP://Other/", "HTTP://Other/"},
        {"without scheme", "//other:82/x", "http://other:82/x"},
        {"absolute path", "/x/y?z=1", "http://h:81/x/y?z=1"},
        {"relative path", "d.aspx?z", "http://h:81/a/b/d.aspx?z"},
        {"dot segments kept", "../d", "http://h:81/a/b/../d"},
        {"query only", "?z=2", "http://h:81/a/b/c.aspx?z=2"},
        {"fragment only", "#x", "http://h:81/a/b/c.aspx?q=1"},
        {"blanks around", " \t/x\t ", "http://h:81/x"},
        {"blank, control and high bytes encoded", "/a b\x01\x7F\xBC\xC6%20",
         "http://h:81/a%20b%01%7F%BC%C6%20"},
        {"other scheme stays itself", "ftp://h/x", "ftp://h/x"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(redirectAddress(base, row.location), row.expected);
    }
    // A base without a path counts as "/", so a relative name lands at the root and a bare query
    // follows that "/".
    EXPECT_EQ(redirectAddress("http://h", "x"), "http://h/x");
    EXPECT_EQ(redirectAddress("http://h?q", "?r"), "http://h/?r");
}

}  // namespace
}  // namespace tavolin
