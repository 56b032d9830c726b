// httpRequest and httpFetchText against real servers on loopback ports.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <limits>
#include <string>
#include <thread>
#include <tuple>
#include <utility>

#include "test_servers.h"
#include "web/http.h"
#include "web/http_headers.h"
#include "web/request.h"

namespace tavolin {
namespace {

using testing::closedPort;
using testing::HttplibServer;
using testing::httpResponse;
using testing::RawServer;
using testing::Socket;
using Clock = std::chrono::steady_clock;

class WebAccess : public ::testing::Test {
protected:
    static void SetUpTestSuite() { initialiseWebAccess(); }
    void TearDown() override { clearTestRoute(); }
};

std::string localUrl(int port, const std::string& target) {
    return "http://127.0.0.1:" + std::to_string(port) + target;
}

std::string bodyOf(const std::string& request) {
    return request.substr(request.find("\r\n\r\n") + 4);
}

// The header lines of a raw request, without the request line. White space at the end of a line
// is no part of the value (WinHTTP writes "Name: " for an empty one, libcurl "Name:").
std::vector<std::string> headerLinesOf(const std::string& request) {
    std::vector<std::string> lines;
    const std::string head = request.substr(0, request.find("\r\n\r\n"));
    std::size_t at = head.find("\r\n");
    while (at != std::string::npos) {
        const std::size_t next = head.find("\r\n", at + 2);
        std::string line = head.substr(at + 2, next == std::string::npos ? next : next - at - 2);
        line.erase(line.find_last_not_of(" \t") + 1);
        lines.push_back(line);
        at = next;
    }
    return lines;
}

Text bytesAsText(const Bytes& bytes) {
    return Text(bytes.begin(), bytes.end());
}

TEST_F(WebAccess, DefaultRequestAsTheServerSeesIt) {
    RawServer server(RawServer::answer(httpResponse("200 OK", "page")));
    const std::string url =
        localUrl(server.port(), "/jwweb/ZNPK/a%20b.aspx?XMXH=20170A&NwZC=%BC%C6");
    HttpRequestArgs args;
    args.url = url;
    args.method = "get";

    EXPECT_EQ(httpFetchText(args), "page");

    EXPECT_EQ(args.failure, RequestFailure::None);
    EXPECT_EQ(args.method, "GET");
    EXPECT_EQ(args.headers, defaultHeaderBlock(url));
    ASSERT_EQ(server.requests().size(), 1u);
    const std::string request = server.requests()[0];
    std::cout << "--- request as received ---\n" << request << "--- end ---\n";
    EXPECT_EQ(request,
              "GET /jwweb/ZNPK/a%20b.aspx?XMXH=20170A&NwZC=%BC%C6 HTTP/1.1\r\n"
              "Host: 127.0.0.1:" +
                  std::to_string(server.port()) +
                  "\r\n"
                  "Referer: " +
                  url +
                  "\r\n"
                  "Accept: */*\r\n"
                  "Accept-Language: zh-cn\r\n"
                  "User-Agent: Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; Trident/5.0)\r\n"
                  "Content-Type: application/x-www-form-urlencoded\r\n"
                  "\r\n");
}

TEST_F(WebAccess, CookieFirstThenTheCallersHeaderLinesExactly) {
    RawServer server(RawServer::answer(httpResponse("200 OK", "ok")));
    HttpRequestArgs args;
    args.url = localUrl(server.port(), "/x");
    args.cookies = "A=1;";
    args.headers = "X-A: 1\r\n\r\nB: 2\r\nC\r\nX-Empty:\r\nX-T: a:\r\nx-lower-case:v\r\nX-Blank:  ";

    EXPECT_EQ(httpFetchText(args), "ok");

    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(headerLinesOf(server.requests()[0]),
              (std::vector<std::string>{"Host: 127.0.0.1:" + std::to_string(server.port()),
                                        "Accept: */*", "Cookie: A=1;", "X-A: 1", "B: 2",
                                        "X-Empty:", "X-T: a:", "x-lower-case: v", "X-Blank:"}));
    EXPECT_EQ(args.headers,
              "X-A: 1\r\n\r\nB: 2\r\nC\r\nX-Empty:\r\nX-T: a:\r\nx-lower-case:v\r\nX-Blank:  ");
    EXPECT_EQ(args.cookies, "A=1;");
}

// Every method with the default headers: the server sees the same header lines from either
// back-end, libcurl's own (a body's length, 0 included, for every method that may have one) too.
TEST_F(WebAccess, MethodsAndBodiesReachTheServer) {
    struct Case {
        const char* name;
        Text method;
        Text bodyText;
        Bytes bodyBytes;
        int timeoutSeconds;
        Text sentMethod;
        std::string sentBody;
        const char* sentLength;  // the Content-Length line's value; none for null
    };
    const Bytes binary = {0x00, 0xFF, 'x', 0x00, '\r', '\n'};
    const Case cases[] = {
        {"empty method is GET", "", "", {}, 0, "GET", "", nullptr},
        {"own time-outs", "Get", "", {}, -1, "GET", "", nullptr},
        {"text body", "post", "a=1&b=%BC", {}, 2, "POST", "a=1&b=%BC", "9"},
        {"post without body", "POST", "", {}, 2, "POST", "", "0"},
        {"byte body over text body", "POST", "ignored", binary, 2, "POST",
         std::string(binary.begin(), binary.end()), "6"},
        {"other method with body", "put", "v", {}, 2, "PUT", "v", "1"},
        {"other method without body", "delete", "", {}, 2, "DELETE", "", "0"},
        {"largest time-out", "GET", "", {}, std::numeric_limits<int>::max(), "GET", "", nullptr},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        RawServer server(RawServer::answer(httpResponse("200 OK", "done")));
        HttpRequestArgs args;
        args.url = localUrl(server.port(), "/m?q=1");
        args.method = row.method;
        args.bodyText = row.bodyText;
        args.bodyBytes = row.bodyBytes;
        args.timeoutSeconds = row.timeoutSeconds;

        EXPECT_EQ(httpFetchText(args), "done");

        EXPECT_EQ(args.method, row.sentMethod);
        ASSERT_EQ(server.requests().size(), 1u);
        const std::string request = server.requests()[0];
        EXPECT_EQ(request.substr(0, request.find("\r\n")), row.sentMethod + " /m?q=1 HTTP/1.1");
        EXPECT_EQ(bodyOf(request), row.sentBody);
        std::vector<std::string> expectedLines = {"Host: 127.0.0.1:" +
                                                  std::to_string(server.port())};
        for (const HeaderLine& line : splitHeaderLines(defaultHeaderBlock(args.url))) {
            expectedLines.push_back(line.name + ":" + line.value);
        }
        if (row.sentLength != nullptr) {
            expectedLines.push_back(std::string("Content-Length: ") + row.sentLength);
        }
        EXPECT_EQ(headerLinesOf(request), expectedLines);
    }
}

TEST_F(WebAccess, HeadReturnsHeadersWithoutWaitingForABody) {
    RawServer server(RawServer::answer(
        "HTTP/1.1 200 OK\r\nContent-Length: 5000\r\nX-Kind: head\r\nConnection: close\r\n\r\n"));
    HttpRequestArgs args;
    args.url = localUrl(server.port(), "/");
    args.method = "head";
    args.timeoutSeconds = 2;

    EXPECT_EQ(httpFetchText(args), "");
    EXPECT_NE(args.responseHeaders.find("X-Kind: head\r\n"), Text::npos);
}

TEST_F(WebAccess, StalledServerFailsWithinTheTimeout) {
    struct Case {
        const char* name;
        std::string before;  // sent before the server falls silent
    };
    const Case cases[] = {
        {"no answer at all", ""},
        {"silent after the headers",
         "HTTP/1.1 200 OK\r\nContent-Length: 100\r\nSet-Cookie: S=1\r\n\r\n"},
        {"silent in the middle of the body",
         "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nhalf of it"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        RawServer server([&](RawServer& self, Socket socket, const std::string&) {
            RawServer::sendAll(socket, row.before);
            self.holdOpen(socket);
        });
        HttpRequestArgs args;
        args.url = localUrl(server.port(), "/");
        args.timeoutSeconds = 1;
        args.cookies = " K=1";
        args.redirectAddress = "stale";

        const auto started = Clock::now();
        EXPECT_EQ(httpFetchText(args), "");
        EXPECT_LT(Clock::now() - started, std::chrono::seconds(5));  // a hang check

        EXPECT_EQ(args.failure, RequestFailure::TimedOut);
        EXPECT_EQ(args.responseHeaders, "");
        EXPECT_EQ(args.receivedCookies, "");
        EXPECT_EQ(args.redirectAddress, "");
        EXPECT_EQ(args.cookies, "K=1;");
    }
}

TEST_F(WebAccess, SlowButSteadyBodyIsNotCutOff) {
    // Each gap is below the one-second time-out; together they are well above it.
    RawServer server([](RawServer&, Socket socket, const std::string&) {
        RawServer::sendAll(socket,
                           "HTTP/1.1 200 OK\r\nContent-Length: 6\r\nConnection: close\r\n\r\n");
        for (const char* piece : {"ab", "cd", "ef"}) {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            RawServer::sendAll(socket, piece);
        }
    });
    HttpRequestArgs args;
    args.url = localUrl(server.port(), "/");
    args.timeoutSeconds = 1;

    EXPECT_EQ(httpFetchText(args), "abcdef");
    EXPECT_EQ(args.failure, RequestFailure::None);
}

TEST_F(WebAccess, UnreachableServerGivesEmptyText) {
    testing::FullListener backlogged;
    struct Case {
        const char* name;
        std::string url;
    };
    const Case cases[] = {
        {"refused port", localUrl(closedPort(), "/")},
        {"unresolvable host", "http://tavolin-nowhere.invalid/"},
        {"connection never accepted", localUrl(backlogged.port(), "/")},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        HttpRequestArgs args;
        args.url = row.url;
        args.timeoutSeconds = 1;

        const auto started = Clock::now();
        EXPECT_EQ(httpFetchText(args), "");
        EXPECT_LT(Clock::now() - started, std::chrono::seconds(5));  // a hang check
        EXPECT_EQ(args.failure, RequestFailure::CannotConnect);
        EXPECT_EQ(args.responseHeaders, "");
        EXPECT_EQ(args.method, "GET");
    }
}

TEST_F(WebAccess, EnvironmentProxyIsIgnored) {
    RawServer server(RawServer::answer(httpResponse("200 OK", "direct")));
    const std::string deadProxy = "http://127.0.0.1:" + std::to_string(closedPort());
    for (const char* name : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"}) {
        testing::setEnvironment(name, deadProxy.c_str());
    }
    setTestRoute("jwc.orsenvale.edu.cn", 80, server.port());
    HttpRequestArgs args;
    args.url = "http://jwc.orsenvale.edu.cn/";
    args.timeoutSeconds = 2;

    EXPECT_EQ(httpFetchText(args), "direct");
    for (const char* name : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"}) {
        testing::setEnvironment(name, nullptr);
    }
}

TEST_F(WebAccess, NamedProxyCarriesTheRequestAndItsCredentials) {
    // "student:secret" in Base64.
    const std::string credentials = "Proxy-Authorization: Basic c3R1ZGVudDpzZWNyZXQ=\r\n";
    RawServer proxy([&](RawServer&, Socket socket, const std::string& request) {
        if (request.find(credentials) == std::string::npos) {
            RawServer::sendAll(socket, httpResponse("407 Proxy Authentication Required", "",
                                                    "Proxy-Authenticate: Basic realm=\"p\"\r\n"));
        } else {
            RawServer::sendAll(socket, httpResponse("200 OK", "via proxy"));
        }
    });
    const std::string server = "127.0.0.1:" + std::to_string(proxy.port());
    HttpRequestArgs args;
    args.url = "http://jwc.orsenvale.edu.cn/page";
    args.timeoutSeconds = 2;

    const Text text = httpFetchText(args, {server, "student", "secret", 0});

    EXPECT_EQ(text, "via proxy");
    const std::vector<std::string> requests = proxy.requests();
    ASSERT_EQ(requests.size(), 2u);
    // WinHTTP names the port of the address even where it is the scheme's own.
    EXPECT_THAT(requests[1].substr(0, requests[1].find("\r\n")),
                ::testing::AnyOf("GET http://jwc.orsenvale.edu.cn/page HTTP/1.1",
                                 "GET http://jwc.orsenvale.edu.cn:80/page HTTP/1.1"));
    EXPECT_NE(requests[1].find(credentials), std::string::npos);
}

TEST_F(WebAccess, TestRouteKeepsUrlHostAndReferer) {
    RawServer server(RawServer::answer(httpResponse("200 OK", "routed")));
    setTestRoute("jwc.orsenvale.edu.cn", 80, server.port());
    const std::string url = "http://jwc.orsenvale.edu.cn/jwweb/ZNPK/KBFB_ClassSel.aspx";
    HttpRequestArgs args;
    args.url = url;
    args.timeoutSeconds = 2;

    EXPECT_EQ(httpFetchText(args), "routed");
    ASSERT_EQ(server.requests().size(), 1u);
    const std::vector<std::string> lines = headerLinesOf(server.requests()[0]);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Host: jwc.orsenvale.edu.cn");
    EXPECT_EQ(lines[1], "Referer: " + url);
}

TEST_F(WebAccess, ClearedTestRouteNoLongerRedirectsTheConnection) {
    RawServer server(RawServer::answer(httpResponse("200 OK", "routed")));
    const int unused = closedPort();
    setTestRoute("127.0.0.1", unused, server.port());
    HttpRequestArgs routed;
    routed.url = localUrl(unused, "/");
    routed.timeoutSeconds = 2;
    EXPECT_EQ(httpFetchText(routed), "routed");

    clearTestRoute();
    HttpRequestArgs direct;
    direct.url = localUrl(unused, "/");
    direct.timeoutSeconds = 2;
    EXPECT_EQ(httpFetchText(direct), "");
}

class WebAccessWithSite : public WebAccess {
protected:
    void SetUp() override {
        auto chain = [](const httplib::Request& request, httplib::Response& response) {
            const int left = std::stoi(request.matches[1]);
            if (left == 0) {
                response.set_content("end of chain", "text/plain");
            } else {
                response.set_redirect("/chain/" + std::to_string(left - 1));
            }
        };
        site.routes.Get(R"(/chain/(\d+))", chain);
        site.routes.Get("/loop", [](const httplib::Request&, httplib::Response& response) {
            response.set_redirect("/loop");
        });
        site.routes.Get("/start", [](const httplib::Request&, httplib::Response& response) {
            response.set_header("Set-Cookie", "R=1; path=/");
            response.set_redirect("/target");
            response.set_content("moved", "text/plain");
        });
        site.routes.Get("/target", [](const httplib::Request&, httplib::Response& response) {
            response.set_header("X-Final", "yes");
            response.set_content("target page", "text/plain");
        });
        site.routes.Get(
            R"(/status/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
                response.status = std::stoi(request.matches[1]);
                response.set_content("error page " + std::string(request.matches[1]), "text/html");
            });
        site.routes.Get("/zero", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(std::string("AB\0C", 4), "application/octet-stream");
        });
        site.routes.Get("/cookies",
                        [](const httplib::Request& request, httplib::Response& response) {
                            response.set_header("Set-Cookie", "B=3; path=/");
                            response.set_header("Set-Cookie", "C=4");
                            response.set_content(
                                "cookie sent: " + request.get_header_value("Cookie"), "text/plain");
                        });
        site.start();
    }

    std::string url(const std::string& target) const { return localUrl(site.port(), target); }

    HttplibServer site;
};

TEST_F(WebAccessWithSite, RedirectFollowedGivesTheFinalResponseOnly) {
    HttpRequestArgs args;
    args.url = url("/start");
    args.timeoutSeconds = 2;

    EXPECT_EQ(httpFetchText(args), "target page");
    EXPECT_NE(args.responseHeaders.find("X-Final: yes\r\n"), Text::npos);
    EXPECT_EQ(args.responseHeaders.find("Location"), Text::npos);
    EXPECT_EQ(args.responseHeaders.find("HTTP/"), Text::npos);
    EXPECT_EQ(args.redirectAddress, "");
    EXPECT_EQ(args.receivedCookies, "");
}

TEST_F(WebAccessWithSite, RedirectForbiddenGivesTheRedirectResponse) {
    HttpRequestArgs args;
    args.url = url("/start");
    args.forbidRedirect = true;
    args.timeoutSeconds = 2;

    EXPECT_EQ(httpFetchText(args), "moved");
    EXPECT_EQ(args.redirectAddress, "/target");
    EXPECT_EQ(args.receivedCookies, "R=1;");
    EXPECT_EQ(args.cookies, "R=1;");
}

TEST_F(WebAccessWithSite, AtMostTenRedirectsInARow) {
    struct Case {
        const char* name;
        std::string target;
        Text expected;
        RequestFailure failure;
    };
    const Case cases[] = {
        {"ten followed", "/chain/10", "end of chain", RequestFailure::None},
        {"eleven fail", "/chain/11", "", RequestFailure::TooManyRedirects},
        {"a loop fails", "/loop", "", RequestFailure::TooManyRedirects},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        HttpRequestArgs args;
        args.url = url(row.target);
        args.timeoutSeconds = 2;
        EXPECT_EQ(httpFetchText(args), row.expected);
        EXPECT_EQ(args.failure, row.failure);
        if (row.expected.empty()) {
            EXPECT_EQ(args.responseHeaders, "");
        }
    }
}

TEST_F(WebAccessWithSite, ErrorPagesAreReturnedAsText) {
    for (const char* status : {"404", "500"}) {
        SCOPED_TRACE(status);
        HttpRequestArgs args;
        args.url = url(std::string("/status/") + status);
        args.timeoutSeconds = 2;
        EXPECT_EQ(httpFetchText(args), std::string("error page ") + status);
        EXPECT_EQ(args.failure, RequestFailure::None);
    }
}

TEST_F(WebAccessWithSite, ZeroByteCutsTheTextButNotTheBytes) {
    HttpRequestArgs args;
    args.url = url("/zero");
    args.timeoutSeconds = 2;
    EXPECT_EQ(bytesAsText(httpRequest(args)), std::string("AB\0C", 4));
    EXPECT_EQ(httpFetchText(args), "AB");
}

TEST_F(WebAccessWithSite, ReceivedCookiesMergeIntoTheKeptText) {
    HttpRequestArgs args;
    args.url = url("/cookies");
    args.cookies = "A=1; B=2";
    args.timeoutSeconds = 2;

    EXPECT_EQ(httpFetchText(args), "cookie sent: A=1; B=2");
    EXPECT_EQ(args.receivedCookies, "B=3; C=4;");
    EXPECT_EQ(args.cookies, "A=1; B=3; C=4;");
}

// What a redirect changes in the next request, as libcurl does it: a 303, and a 301 or 302 after a
// POST, ask with GET and no body; a 307 repeats the request. The caller's Cookie goes to the first
// host and port only; the other headers, the Referer among them, stay as they were.
TEST_F(WebAccess, RedirectsCarryTheRequestOnAsLibcurlDoes) {
    HttplibServer other;
    const auto echo = [](const httplib::Request& request, httplib::Response& response) {
        response.set_content(request.method + " " + request.body +
                                 " cookie=" + request.get_header_value("Cookie") +
                                 " referer=" + request.get_header_value("Referer"),
                             "text/plain");
    };
    other.routes.Get("/seen", echo);
    other.routes.Post("/seen", echo);
    other.start();
    HttplibServer site;
    site.routes.Get("/seen", echo);
    site.routes.Post("/seen", echo);
    const auto redirect = [&](int status, bool elsewhere) {
        return [&, status, elsewhere](const httplib::Request&, httplib::Response& response) {
            response.status = status;
            response.set_header("Location", elsewhere ? localUrl(other.port(), "/seen") : "/seen");
        };
    };
    for (const auto& [target, status, elsewhere] :
         {std::tuple{"/302", 302, false}, std::tuple{"/303", 303, false},
          std::tuple{"/307", 307, false}, std::tuple{"/elsewhere", 302, true}}) {
        site.routes.Get(target, redirect(status, elsewhere));
        site.routes.Post(target, redirect(status, elsewhere));
    }
    site.start();

    struct Case {
        const char* name;
        Text method;
        std::string target;
        std::string seen;  // without the Referer
    };
    const Case cases[] = {
        {"302 after GET", "GET", "/302", "GET  cookie=A=1"},
        {"302 after POST", "POST", "/302", "GET  cookie=A=1"},
        {"303 after POST", "POST", "/303", "GET  cookie=A=1"},
        {"307 after POST", "POST", "/307", "POST a=1 cookie=A=1"},
        {"to another port", "GET", "/elsewhere", "GET  cookie="},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        HttpRequestArgs args;
        args.url = localUrl(site.port(), row.target);
        args.method = row.method;
        args.bodyText = row.method == "POST" ? "a=1" : "";
        args.cookies = "A=1";
        args.timeoutSeconds = 2;
        EXPECT_EQ(httpFetchText(args), row.seen + " referer=" + args.url);
        EXPECT_EQ(args.failure, RequestFailure::None);
    }
}

// Bytes of 0x80 and above where the program's text puts them: libcurl sends them as they are,
// but for the path, which it percent-encodes; WinHTTP puts every wide character on the wire in an
// encoding of its own, so they all go out percent-encoded there.
TEST_F(WebAccess, HighBytesInTheAddressAndTheHeaders) {
    RawServer server(RawServer::answer(httpResponse("200 OK", "ok")));
    HttpRequestArgs args;
    args.url = localUrl(server.port(), "/\xBC\xC6?n=\xB2\xE2");
    args.headers = "X-Name: \xB2\xE2 a";
    args.cookies = "N=\xC0\xEE";
    args.timeoutSeconds = 2;

    EXPECT_EQ(httpFetchText(args), "ok");
    ASSERT_EQ(server.requests().size(), 1u);
    const std::string request = server.requests()[0];
#ifdef _WIN32
    const std::string target = "/%BC%C6?n=%B2%E2";
    const std::vector<std::string> lines = {"Host: 127.0.0.1:" + std::to_string(server.port()),
                                            "Accept: */*", "Cookie: N=%C0%EE", "X-Name: %B2%E2 a"};
#else
    const std::string target = "/%bc%c6?n=\xB2\xE2";
    const std::vector<std::string> lines = {"Host: 127.0.0.1:" + std::to_string(server.port()),
                                            "Accept: */*", "Cookie: N=\xC0\xEE",
                                            "X-Name: \xB2\xE2 a"};
#endif
    EXPECT_EQ(request.substr(0, request.find("\r\n")), "GET " + target + " HTTP/1.1");
    EXPECT_EQ(headerLinesOf(request), lines);
}

// The response's header lines come back byte for byte, GBK characters and a lone high byte too.
// (Wine's WinHTTP cuts its raw header text after the first line with a character of two bytes at
// code page 936, so that line comes last here.)
TEST_F(WebAccess, ResponseHeadersKeepTheirBytes) {
    const std::string lines =
        "X-Note: plain\r\nSet-Cookie: N=\xB2\xE2\xCA\xD4; path=/\xA1\xA1\x80\r\n";
    RawServer server(RawServer::answer(httpResponse("200 OK", "ok", lines)));
    HttpRequestArgs args;
    args.url = localUrl(server.port(), "/");
    args.timeoutSeconds = 2;

    EXPECT_EQ(httpFetchText(args), "ok");
    EXPECT_EQ(args.responseHeaders, "Content-Length: 2\r\nConnection: close\r\n" + lines);
    EXPECT_EQ(args.receivedCookies, "N=\xB2\xE2\xCA\xD4;");
}

TEST_F(WebAccess, ResponseHeaderNamesMatchInAnyCaseAndOnlyAsNames) {
    RawServer server(RawServer::answer(
        httpResponse("200 OK", "ok",
                     "content-location: /not-this\r\nlocation: /x\r\nset-cookie: D=5; path=/\r\n"
                     "SET-COOKIE: E=6\r\nX-Note: Set-Cookie: F=7;\r\n")));
    HttpRequestArgs args;
    args.url = localUrl(server.port(), "/");
    args.timeoutSeconds = 2;

    EXPECT_EQ(httpFetchText(args), "ok");
    EXPECT_EQ(args.responseHeaders,
              "Content-Length: 2\r\nConnection: close\r\ncontent-location: /not-this\r\n"
              "location: /x\r\nset-cookie: D=5; path=/\r\nSET-COOKIE: E=6\r\n"
              "X-Note: Set-Cookie: F=7;\r\n");
    EXPECT_EQ(args.redirectAddress, "/x");
    EXPECT_EQ(args.receivedCookies, "D=5; E=6;");
    EXPECT_EQ(args.cookies, "D=5; E=6;");
}

TEST_F(WebAccess, BodyLargerThanTheCapFailsTheRequest) {
    const std::size_t cap = RequestObject::maximumBodyBytes;
    struct Case {
        const char* name;
        std::size_t size;
        bool declared;  // Content-Length given, or the body ends when the connection closes
        bool arrives;
    };
    const Case cases[] = {
        {"declared one byte over", cap + 1, true, false},
        {"undeclared one byte over", cap + 1, false, false},
        {"exactly the cap", cap, false, true},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        RawServer server([&](RawServer&, Socket socket, const std::string&) {
            std::string head = "HTTP/1.1 200 OK\r\nConnection: close\r\n";
            if (row.declared) head += "Content-Length: " + std::to_string(row.size) + "\r\n";
            if (!RawServer::sendAll(socket, head + "\r\n")) return;
            const std::string block(1024 * 1024, 'x');
            std::size_t left = row.size;
            while (left > 0) {
                const std::size_t piece = std::min(left, block.size());
                if (!RawServer::sendAll(socket, std::string_view(block).substr(0, piece))) return;
                left -= piece;
            }
        });
        HttpRequestArgs args;
        args.url = localUrl(server.port(), "/big");
        // The program's own time-outs: the cap's worth of bytes takes seconds to cross loopback
        // on a loaded machine under the sanitizers or Wine, and the verdict must not race the
        // deadline.
        args.timeoutSeconds = 15;

        const Bytes body = httpRequest(args);
        EXPECT_EQ(body.size(), row.arrives ? row.size : 0u);
        EXPECT_EQ(args.responseHeaders.empty(), !row.arrives);
        EXPECT_EQ(args.failure, row.arrives ? RequestFailure::None : RequestFailure::TooLarge);
    }
}

TEST_F(WebAccess, BadInputFailsWithoutReachingTheServer) {
    RawServer server(RawServer::answer(httpResponse("200 OK", "ok")));
    const std::string base = localUrl(server.port(), "");
    struct Case {
        const char* name;
        std::string url;
        Text method;
    };
    const Case cases[] = {
        {"empty url", "", "GET"},
        {"scheme only", "http://", "GET"},
        {"no scheme", "127.0.0.1:" + std::to_string(server.port()) + "/", "GET"},
        {"not an address", "not a url", "GET"},
        {"other scheme", "ftp://127.0.0.1:" + std::to_string(server.port()) + "/", "GET"},
        {"file scheme", "file:///etc/hosts", "GET"},
        {"blank in the address", base + "/a b", "GET"},
        {"line break in the address", base + "/a\r\nX-Injected: 1", "GET"},
        {"control character in the address", base + "/\x01", "GET"},
        {"zero byte in the address", base + std::string("/a\0b", 4), "GET"},
        {"line break in the method", base + "/", "GET / HTTP/1.1\r\nX-Injected: 1\r\nX:"},
        {"blank in the method", base + "/", "G ET"},
        {"GBK method", base + "/", "\xB2\xE2\xCA\xD4"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        HttpRequestArgs args;
        args.url = row.url;
        args.method = row.method;
        args.timeoutSeconds = 2;
        EXPECT_EQ(httpFetchText(args), "");
        EXPECT_EQ(args.responseHeaders, "");
        EXPECT_EQ(args.failure, RequestFailure::NotSent);
    }
    EXPECT_EQ(server.requests().size(), 0u);
}

TEST_F(WebAccess, HeaderTextNeverInjectsALine) {
    struct Case {
        const char* name;
        Text headers;
        Text cookies;
    };
    const Case cases[] = {
        {"bare LF in a value", "X-A: 1\nX-Injected: 1", ""},
        {"bare CR in a value", "X-A: 1\rX-Injected: 1", ""},
        {"zero byte in a value", std::string("X-A: 1\0\r\nX-Injected: 1", 23), ""},
        {"blank in a name", "X A: 1\r\nX-Injected : 1", ""},
        {"empty name", ": 1", ""},
        {"line break in the cookie", "X-B: 2", "A=1\r\nX-Injected: 1"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        RawServer server(RawServer::answer(httpResponse("200 OK", "ok")));
        HttpRequestArgs args;
        args.url = localUrl(server.port(), "/");
        args.headers = row.headers;
        args.cookies = row.cookies;
        args.timeoutSeconds = 2;

        // The refused header is left out; the request itself goes on.
        EXPECT_EQ(httpFetchText(args), "ok");
        ASSERT_EQ(server.requests().size(), 1u);
        const std::string request = server.requests()[0];
        EXPECT_EQ(request.find("\nX-Injected"), std::string::npos) << request;
        EXPECT_EQ(request.find("\rX-Injected"), std::string::npos) << request;
        for (const std::string& line : headerLinesOf(request)) {
            EXPECT_EQ(line.find(':') == std::string::npos, false) << line;
        }
    }
}

// WinHTTP reports bytes that are no HTTP response as it reports a connection closed before any
// answer: the request object can only take both for the likelier, a site out of reach. And it
// ends a chunked body at the end of the connection as if the last chunk had come (the page's own
// end markers then tell the handlers it is incomplete).
#ifdef _WIN32
constexpr RequestFailure bytesNoHttpFailure = RequestFailure::CannotConnect;
constexpr RequestFailure chunksCutFailure = RequestFailure::None;
#else
constexpr RequestFailure bytesNoHttpFailure = RequestFailure::NotHttp;
constexpr RequestFailure chunksCutFailure = RequestFailure::ConnectionCut;
#endif

// Why a request gave nothing, as the server made it fail.
TEST_F(WebAccess, FailureSaysWhy) {
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\n";
    struct Case {
        const char* name;
        RawServer::Handler handler;
        RequestFailure failure;
    };
    const Case cases[] = {
        {"a whole answer", RawServer::answer(httpResponse("200 OK", "page")), RequestFailure::None},
        {"an error page is an answer too", RawServer::answer(httpResponse("503 Busy", "busy")),
         RequestFailure::None},
        {"closed without a byte of answer", [](RawServer&, int, const std::string&) {},
         RequestFailure::CannotConnect},
        {"reset before any answer",
         [](RawServer&, Socket socket, const std::string&) { RawServer::resetOnClose(socket); },
         RequestFailure::CannotConnect},
        {"silent after the request",
         [](RawServer& self, Socket socket, const std::string&) { self.holdOpen(socket); },
         RequestFailure::TimedOut},
        {"closed in the middle of the body",
         [&](RawServer&, Socket socket, const std::string&) {
             RawServer::sendAll(socket, head + "half of it");
         },
         RequestFailure::ConnectionCut},
        {"closed right after the headers",
         [&](RawServer&, Socket socket, const std::string&) { RawServer::sendAll(socket, head); },
         RequestFailure::ConnectionCut},
        {"reset in the middle of the body",
         [&](RawServer&, Socket socket, const std::string&) {
             RawServer::sendAll(socket, head + "half of it");
             // The reset must come after the client has read what was sent.
             std::this_thread::sleep_for(std::chrono::milliseconds(200));
             RawServer::resetOnClose(socket);
         },
         RequestFailure::ConnectionCut},
        {"bytes that are no HTTP", RawServer::answer("\xFE\xFF garbage, not a status line\r\n\r\n"),
         bytesNoHttpFailure},
        {"closed inside a chunk",
         RawServer::answer("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                           "a\r\nhalf of it\r\n20\r\nmore"),
         chunksCutFailure},
        {"closed before the last chunk",
         RawServer::answer("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                           "a\r\nhalf of it\r\n"),
         chunksCutFailure},
        {"all chunks",
         RawServer::answer("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                           "a\r\nhalf of it\r\n0\r\n\r\n"),
         RequestFailure::None},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        RawServer server(row.handler);
        HttpRequestArgs args;
        args.url = localUrl(server.port(), "/");
        args.timeoutSeconds = 1;
        httpFetchText(args);
        EXPECT_EQ(args.failure, row.failure);
        EXPECT_EQ(server.requests().size(), 1u);
    }
}

TEST(RequestFailureMessage, EachFailureHasItsOwnWordsAndNoneAndInterruptedHaveNone) {
    EXPECT_STREQ(requestFailureMessage(RequestFailure::None), "");
    EXPECT_STREQ(requestFailureMessage(RequestFailure::Interrupted), "");
    const std::pair<RequestFailure, const char*> told[] = {
        {RequestFailure::CannotConnect, "无法连接教务网站，请检查网络后重试"},
        {RequestFailure::TimedOut, "教务网站响应超时，请稍后重试"},
        {RequestFailure::ConnectionCut, "与教务网站的连接中断，请重试"},
        {RequestFailure::TooManyRedirects, "教务网站的网页不断跳转，无法打开"},
        {RequestFailure::TooLarge, "教务网站返回的网页过大"},
        {RequestFailure::NotSent, "无法向教务网站发出请求"},
        {RequestFailure::NotHttp, "教务网站的回应无法识别"},
    };
    for (const auto& [failure, message] : told) {
        SCOPED_TRACE(message);
        EXPECT_STREQ(requestFailureMessage(failure), message);
    }
}

// A server that keeps a byte coming before each phase time-out runs out still meets the deadline:
// four phase time-outs from the start, however much is still on its way.
TEST_F(WebAccess, TricklingServerFailsAtTheDeadline) {
    constexpr int bytes = 12;
    constexpr auto gap = std::chrono::milliseconds(600);  // well inside the one-second phase
    RawServer server([&](RawServer&, Socket socket, const std::string&) {
        if (!RawServer::sendAll(socket, "HTTP/1.1 200 OK\r\nContent-Length: " +
                                            std::to_string(bytes) + "\r\n\r\n")) {
            return;
        }
        for (int i = 0; i < bytes; ++i) {
            std::this_thread::sleep_for(gap);
            if (!RawServer::sendAll(socket, "x")) return;
        }
    });
    HttpRequestArgs args;
    args.url = localUrl(server.port(), "/");
    args.timeoutSeconds = 1;

    const auto started = Clock::now();
    EXPECT_EQ(httpFetchText(args), "");
    const auto took = Clock::now() - started;
    EXPECT_EQ(args.failure, RequestFailure::TimedOut);
    EXPECT_EQ(args.responseHeaders, "");
    // Not the phase time-out (the trickle never paused that long), and no hang.
    EXPECT_GE(took, std::chrono::milliseconds(3900));
    EXPECT_LT(took, std::chrono::milliseconds(6000));
}

// Redirects followed one after another share one deadline: each hop is well inside the phase
// time-out, all of them together are not.
TEST_F(WebAccess, RedirectChainSharesOneDeadline) {
    HttplibServer site;
    site.routes.Get(R"(/slow/(\d+))",
                    [](const httplib::Request& request, httplib::Response& response) {
                        std::this_thread::sleep_for(std::chrono::milliseconds(700));
                        const int left = std::stoi(request.matches[1]);
                        if (left == 0) {
                            response.set_content("end of chain", "text/plain");
                        } else {
                            response.set_redirect("/slow/" + std::to_string(left - 1));
                        }
                    });
    site.start();
    struct Case {
        const char* name;
        int hops;
        Text expected;
        RequestFailure failure;
    };
    const Case cases[] = {
        {"three hops inside the deadline", 3, "end of chain", RequestFailure::None},
        {"eight hops past it", 8, "", RequestFailure::TimedOut},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        HttpRequestArgs args;
        args.url = localUrl(site.port(), "/slow/" + std::to_string(row.hops));
        args.timeoutSeconds = 1;
        const auto started = Clock::now();
        EXPECT_EQ(httpFetchText(args), row.expected);
        EXPECT_EQ(args.failure, row.failure);
        EXPECT_LT(Clock::now() - started, std::chrono::milliseconds(5500));  // a hang check
    }
}

// The program's own requests (timeoutSeconds 0) take the test hook's phase time-out, and their
// deadline follows it.
TEST_F(WebAccess, TestDefaultTimeoutShortensTheProgramsRequests) {
    RawServer server([](RawServer&, Socket socket, const std::string&) {
        RawServer::sendAll(socket, "HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\n");
        for (int i = 0; i < 50; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            if (!RawServer::sendAll(socket, "x")) return;
        }
    });
    setTestDefaultTimeout(1);
    EXPECT_EQ(requestTimeoutMilliseconds(0), 1000);
    EXPECT_EQ(requestTimeoutMilliseconds(3), 3000);
    HttpRequestArgs args;
    args.url = localUrl(server.port(), "/");
    const auto started = Clock::now();
    EXPECT_EQ(httpFetchText(args), "");
    const auto took = Clock::now() - started;
    clearTestDefaultTimeout();

    EXPECT_EQ(args.failure, RequestFailure::TimedOut);
    EXPECT_GE(took, std::chrono::milliseconds(3900));
    EXPECT_LT(took, std::chrono::milliseconds(6000));
    EXPECT_EQ(requestTimeoutMilliseconds(0), 15000);
}

// interruptRequests ends the request that blocks, and every later one before it connects.
TEST_F(WebAccess, InterruptEndsTheBlockingRequestAndAllLaterOnes) {
    RawServer server(
        [](RawServer& self, Socket socket, const std::string&) { self.holdOpen(socket); });
    HttpRequestArgs blocked;
    blocked.url = localUrl(server.port(), "/blocked");
    blocked.timeoutSeconds = 20;
    std::thread interrupter([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        interruptRequests();
    });
    const auto started = Clock::now();
    EXPECT_EQ(httpFetchText(blocked), "");
    const auto took = Clock::now() - started;
    interrupter.join();
    EXPECT_EQ(blocked.failure, RequestFailure::Interrupted);
    EXPECT_LT(took, std::chrono::seconds(3));  // a hang check: the phase time-out is 20 s
    EXPECT_TRUE(requestsInterrupted());

    HttpRequestArgs later;
    later.url = localUrl(server.port(), "/later");
    later.timeoutSeconds = 20;
    EXPECT_EQ(httpFetchText(later), "");
    EXPECT_EQ(later.failure, RequestFailure::Interrupted);

    resumeRequestsForTest();
    EXPECT_FALSE(requestsInterrupted());
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].substr(0, server.requests()[0].find("\r\n")),
              "GET /blocked HTTP/1.1");
}

}  // namespace
}  // namespace tavolin
