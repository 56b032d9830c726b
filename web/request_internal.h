#pragma once
// What the back-ends of the request object share behind its public face: the checks on what a
// caller hands in, the test route and the interruption flag (request.cpp), and the one question
// each back-end answers for the shared checks. Only web/request*.cpp include this.

#include <optional>
#include <string_view>

#include "web/text.h"

namespace tavolin::request_internal {

// An HTTP token: a method or a header name.
bool isToken(std::string_view text);
bool isControl(unsigned char byte);
// Nothing that would end the header line, nor any other control character but the tab.
bool isSafeHeaderValue(std::string_view value);
bool isBlankOnly(std::string_view value);

struct TestRoute {
    Text host;
    int port = 0;
    int loopbackPort = 0;
};
// The route set by setTestRoute, if any.
std::optional<TestRoute> currentTestRoute();

// Whether interruptRequests has ended every request.
bool interruptedNow();

// Defined by the back-end: whether it can send to this address, which is already known to be an
// http or https address without blanks or control characters.
bool backEndTakesUrl(const Text& url);

}  // namespace tavolin::request_internal
