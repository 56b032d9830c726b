// A term of 10 000 classes chosen in the shown main window: the real loadClassLists handler
// fetches the class-list page from the sample site on loopback, cuts it and fills both class
// lists (the main window's and the add-member dialog's), and the windows catch up with what
// changed. Timed from the call to the moment no window event is left; the page alone is cut
// beside it, to tell the lists' share from the request's and the cut's.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "app/platform_front_end.h"
#include "handlers/lists.h"
#include "sample-site/sample_site.h"
#include "shell/controls.h"
#include "shell/front_end.h"
#include "shell/test_hooks.h"
#include "site/markers.h"
#include "site/pages.h"
#include "web/http.h"

namespace tavolin {
namespace {

constexpr int classCount = 10000;
constexpr int termIndex = 2;

// A class-list page of the term with classCount classes, as the site writes one.
Text longClassListPage(const Text& termCode) {
    Text options;
    for (int i = 0; i < classCount; ++i) {
        const Text name = utf8ToText("测试班" + std::to_string(i));
        if (i > 0) options += "</option>\r\n\t\t\t\t\t\t\t";
        options += "<option value='" + name + "'>" + name;
    }
    return "<html>" + classListStart + options + classListEndHead + termCode + classListEndTail +
           "</html>";
}

SampleSite* site = nullptr;

void TenThousandClassesIntoBothLists(benchmark::State& state) {
    loadTermList();
    chooseItem(ListRole::TermList, termIndex);
    const Text page = longClassListPage(termCodes.at(termIndex));
    site->setPageOverride([page](const std::string& target) {
        return target.starts_with(sampleClassListPath) ? std::optional<Text>(page) : std::nullopt;
    });
    for (auto _ : state) {
        loadClassLists();
        installedFrontEnd()->pumpEvents();
    }
    site->setPageOverride(nullptr);
    if (itemCount(ListRole::ClassList) != classCount ||
        itemCount(ListRole::DialogClassList) != classCount) {
        state.SkipWithError("the lists did not get every class");
    }
}
BENCHMARK(TenThousandClassesIntoBothLists)->Unit(benchmark::kMillisecond)->UseRealTime();

// The lists' share alone: both filled with the cut names, without the request.
void TenThousandClassesSetIntoBothLists(benchmark::State& state) {
    const Text code = sampleTerms()[termIndex].code;
    const TextList names = cutClassNames(cutClassChunk(longClassListPage(code), code));
    for (auto _ : state) {
        setItems(ListRole::ClassList, names);
        setItems(ListRole::DialogClassList, names);
        installedFrontEnd()->pumpEvents();
    }
}
BENCHMARK(TenThousandClassesSetIntoBothLists)->Unit(benchmark::kMillisecond)->UseRealTime();

void CutTenThousandClasses(benchmark::State& state) {
    const Text code = sampleTerms()[termIndex].code;
    const Text page = longClassListPage(code);
    for (auto _ : state) benchmark::DoNotOptimize(cutClassNames(cutClassChunk(page, code)));
}
BENCHMARK(CutTenThousandClasses)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tavolin

int main(int argc, char** argv) {
#ifndef _WIN32
    // Qt's windows need no display here.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
#endif
    tavolin::installPlatformFrontEnd();
    if (tavolin::installedFrontEnd()->startUp(argc, argv) != 0) return 1;
    tavolin::initialiseWebAccess();
    tavolin::SampleSite sampleSite;
    tavolin::site = &sampleSite;
    tavolin::setTestRoute(tavolin::siteHost(), tavolin::sitePort(), sampleSite.port());
    tavolin::createWindows();
    tavolin::showMainWindow();
    tavolin::installedFrontEnd()->pumpEvents();
    // Answer messages without a box, should the site fail during the run.
    tavolin::setMessageHook([](std::string_view text, std::string_view, tavolin::MessageIcon) {
        std::fprintf(stderr, "message: %.*s\n", static_cast<int>(text.size()), text.data());
    });

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    tavolin::setMessageHook(nullptr);
    tavolin::destroyWindowsForTest();
    return 0;
}
