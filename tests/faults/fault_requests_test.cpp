// Every fault of the fault server met by the program's own requests (the phase time-out of the
// test hook, one second, so a deadline of four, unless a case needs longer): what the request
// hands back, why it failed and what the user is told. The window tests then show the same
// through the handlers.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "fault_server.h"
#include "web/http.h"
#include "web/request.h"

namespace tavolin {
namespace {

using testing::FaultReply;
using testing::FaultServer;
using testing::httpResponse;
using testing::noLength;
using Clock = std::chrono::steady_clock;

constexpr std::size_t cap = RequestObject::maximumBodyBytes;

constexpr int shortPhaseSeconds = 1;
// A body over the cap that announces no length is only known to be too large once the cap's worth
// of bytes has crossed loopback, which takes seconds on a loaded machine under the sanitizers or
// Wine: that case gets the program's own phases, so that its verdict never races the deadline.
constexpr int wholeCapPhaseSeconds = 15;

const Text page = "<html><body>\xBF\xCE\xB1\xED</body></html>";  // 课表

// Bytes no reader could take for anything: high bytes, zero bytes, stray CR LF, no HTTP anywhere.
std::string garbage(std::size_t size) {
    std::string bytes(size, '\0');
    std::uint32_t state = 0x2545F491u;
    for (char& byte : bytes) {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<char>(state >> 24);
    }
    bytes[0] = '\xFE';
    bytes[1] = '\xFF';
    return bytes;
}

FaultReply send(std::string bytes, std::size_t fillerBytes = 0) {
    return {FaultReply::Kind::Send, std::move(bytes), fillerBytes};
}

FaultReply only(FaultReply::Kind kind) {
    return {kind, {}, 0};
}

// WinHTTP reports bytes that are no HTTP response as it reports a connection closed before any
// answer (see the request tests).
#ifdef _WIN32
constexpr RequestFailure bytesNoHttpFailure = RequestFailure::CannotConnect;
#else
constexpr RequestFailure bytesNoHttpFailure = RequestFailure::NotHttp;
#endif

TEST(FaultyServer, EachFaultFailsTheRequestForItsReason) {
    struct Case {
        const char* name;
        FaultReply reply;
        RequestFailure failure;
        Text text;  // what the request hands back, or how it begins
        bool beginsOnly = false;
        int phaseSeconds = shortPhaseSeconds;
    };
    const Case cases[] = {
        {"stalled", only(FaultReply::Kind::Stall), RequestFailure::TimedOut, ""},
        {"trickling",
         {FaultReply::Kind::Trickle, httpResponse("200 OK", page), 0, 500},
         RequestFailure::TimedOut,
         ""},
        {"closed at once", only(FaultReply::Kind::CloseAtOnce), RequestFailure::CannotConnect, ""},
        {"garbage instead of a response", send(garbage(3000)), bytesNoHttpFailure, ""},
        {"garbage body", send(httpResponse("200 OK", page + garbage(3000))), RequestFailure::None,
         page + "\xFE\xFF", true},
        {"empty body", send(httpResponse("200 OK", "")), RequestFailure::None, ""},
        {"body over the cap, length declared",
         send(httpResponse("200 OK", page, cap + 1), cap + 1 - page.size()),
         RequestFailure::TooLarge, ""},
        {"body over the cap until close",
         send(httpResponse("200 OK", page, noLength), cap + 1 - page.size()),
         RequestFailure::TooLarge, "", false, wholeCapPhaseSeconds},
        {"redirect loop", only(FaultReply::Kind::RedirectToSelf), RequestFailure::TooManyRedirects,
         ""},
        {"server error", send(httpResponse("500 Internal Server Error", page)),
         RequestFailure::None, page},
        {"cut inside a character, length declared",
         send(httpResponse("200 OK", page.substr(0, 13), page.size())),
         RequestFailure::ConnectionCut, ""},
        {"cut inside a character until close",
         send(httpResponse("200 OK", page.substr(0, 13), noLength)), RequestFailure::None,
         page.substr(0, 13)},
    };

    FaultServer server;
    ASSERT_NE(server.port(), 0);
    setTestRoute("jwc.orsenvale.edu.cn", 80, server.port());
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        server.setReply(row.reply);
        setTestDefaultTimeout(row.phaseSeconds);
        HttpRequestArgs args;
        args.url = "http://jwc.orsenvale.edu.cn/jwweb/ZNPK/KBFB_ClassSel.aspx";

        const auto started = Clock::now();
        const Text text = httpFetchText(args);
        // A hang check: well past the deadline.
        EXPECT_LT(Clock::now() - started,
                  std::chrono::seconds(row.phaseSeconds * RequestObject::deadlinePhases + 4));

        EXPECT_EQ(args.failure, row.failure);
        EXPECT_EQ(row.beginsOnly ? text.substr(0, row.text.size()) : text, row.text);
        if (row.failure != RequestFailure::None) {
            EXPECT_STRNE(requestFailureMessage(row.failure), "");
            EXPECT_EQ(args.responseHeaders, "");
        }
    }
    clearTestDefaultTimeout();
    clearTestRoute();
}

}  // namespace
}  // namespace tavolin
