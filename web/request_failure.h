#pragma once
// Why a request handed back no page. The values are the same whatever HTTP facility makes the
// request: each back-end maps its own error codes to them.

namespace tavolin {

enum class RequestFailure {
    // A whole response arrived, whatever its status.
    None,
    // The request was never sent: no request object could be had, or the address or method was
    // refused before anything went out.
    NotSent,
    // The site could not be reached: its host not found, the connection refused, reset or closed
    // before any answer, or no answer to the connection attempt at all.
    CannotConnect,
    // The site went silent for longer than a phase's time-out after the connection, or the whole
    // request (redirects included) outlived its deadline.
    TimedOut,
    // The connection ended in the middle of the answer.
    ConnectionCut,
    // More redirects in a row than a request follows.
    TooManyRedirects,
    // The answer was larger than a request takes.
    TooLarge,
    // What came back was no HTTP response at all.
    NotHttp,
    // interruptRequests() ended it: the program is on its way out.
    Interrupted,
};

// What to tell the user, as UTF-8; empty for None and Interrupted, which need no message.
const char* requestFailureMessage(RequestFailure failure);

}  // namespace tavolin
