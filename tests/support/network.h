#pragma once
// Network helpers of the window tests.

namespace tavolin::testing {

// A loopback port that was free a moment ago and on which nobody listens: a request to it fails
// at once.
int closedLoopbackPort();

}  // namespace tavolin::testing
