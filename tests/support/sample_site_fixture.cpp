// The sample-site fixture of the window tests (windows_test.h).

#include <memory>

#include "sample-site/sample_site.h"
#include "site/markers.h"
#include "web/http.h"
#include "windows_test.h"

namespace tavolin::testing {
namespace {

// One site serves the whole suite: it is made in SetUpTestSuite and dropped in TearDownTestSuite,
// and site() dereferences it, so it is only valid between the two.
std::unique_ptr<SampleSite> sharedSite;

}  // namespace

void SampleSiteWindowsTest::SetUpTestSuite() {
    sharedSite = std::make_unique<SampleSite>();
}

void SampleSiteWindowsTest::TearDownTestSuite() {
    sharedSite.reset();
}

void SampleSiteWindowsTest::SetUp() {
    ASSERT_NE(sharedSite, nullptr);
    ASSERT_NE(sharedSite->port(), 0);
    // The route is set before WindowsTest::SetUp so that the windows made there already reach the
    // sample site; the received targets are cleared afterwards, so the setup's own requests are
    // dropped.
    setTestRoute(siteHost(), sitePort(), sharedSite->port());
    WindowsTest::SetUp();
    sharedSite->clearReceivedTargets();
}

void SampleSiteWindowsTest::TearDown() {
    WindowsTest::TearDown();
    clearTestRoute();
}

SampleSite& SampleSiteWindowsTest::site() {
    return *sharedSite;
}

}  // namespace tavolin::testing
