/*
 * Fetches one page with a plain GET and returns its text along with the request's failure, so
 * callers can tell a failed request from an empty page. The timetable fetch percent-encodes the
 * class name, builds the address, cuts the page and copies that failure into the timetable.
 */
#include "site/fetch.h"

#include "web/http.h"

namespace tavolin {

FetchedPage fetchPage(const Text& address) {
    HttpRequestArgs args;
    args.url = address;
    args.method = "GET";
    FetchedPage page;
    page.text = httpFetchText(args);
    // The text alone cannot show why it is empty, so the failure is read back from args once
    // httpFetchText has run.
    page.failure = args.failure;
    return page;
}

ClassTimetable fetchClassTimetable(const Text& termCode, const Text& className,
                                   WhileEncoding encoding) {
    const Text encoded = encoding == WhileEncoding::Quiet
                             ? percentEncodeQuiet(className, true, false)
                             : percentEncode(className, true, false);
    const FetchedPage page = fetchPage(classTimetableAddress(termCode, encoded));
    ClassTimetable timetable = cutClassTimetable(page.text);
    timetable.failure = page.failure;
    return timetable;
}

}  // namespace tavolin
