#pragma once
// Asking the site for its pages: one request each, with the program's request profile. No window:
// the handlers on the user-interface thread and the batch's worker threads call the same
// functions.

#include "site/pages.h"
#include "web/request_failure.h"
#include "web/text.h"

namespace tavolin {

struct FetchedPage {
    Text text;  // empty when the request failed
    RequestFailure failure = RequestFailure::None;
};

// A GET of the address, as it stands.
FetchedPage fetchPage(const Text& address);

// Whether window events run while the class name is encoded: on the user-interface thread they
// do, as every encoding there lets them (another handler may run inside the one that encodes);
// a worker thread must never run them.
enum class WhileEncoding { EventsRun, Quiet };

// Fetches and cuts one class's timetable for one term; the class name is sent percent-encoded.
// The result's failure says why no page came.
ClassTimetable fetchClassTimetable(const Text& termCode, const Text& className,
                                   WhileEncoding encoding = WhileEncoding::EventsRun);

}  // namespace tavolin
