// The built-in sample site as the program meets it (tavolin-demo and the handler tests): its three
// pages over loopback HTTP, through the program's own request, byte for byte.

#include "sample-site/sample_site.h"

#include <gtest/gtest.h>

#include <iterator>

#include "site/markers.h"
#include "site/pages.h"
#include "web/http.h"

namespace tavolin {
namespace {

TEST(SampleSiteOverHttp, ServesItsPagesByteForByte) {
    SampleSite site;
    ASSERT_NE(site.port(), 0);
    initialiseWebAccess();
    setTestRoute(siteHost(), sitePort(), site.port());
    const SampleTerm& term = sampleTerms()[2];
    const SampleClass& someClass = term.classes[1];
    struct Case {
        const char* name;
        Text address;
        Text page;
    };
    const Case cases[] = {
        {"term list", termListAddress(), sampleTermListPage()},
        {"class list", classListAddress(term.code), sampleClassListPage(term.code)},
        {"timetable",
         classTimetableAddress(term.code, percentEncodeQuiet(someClass.name, true, false)),
         sampleTimetablePage(term.code, someClass.name)},
        {"unknown class", classTimetableAddress(term.code, "nobody"), sampleNotFoundPage()},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        HttpRequestArgs args;
        args.url = row.address;
        args.timeoutSeconds = 5;
        EXPECT_EQ(httpFetchText(args), row.page);
        EXPECT_EQ(args.failure, RequestFailure::None);
    }
    EXPECT_EQ(site.receivedTargets().size(), std::size(cases));
    clearTestRoute();
}

}  // namespace
}  // namespace tavolin
