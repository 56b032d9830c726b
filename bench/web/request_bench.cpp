// What one request costs through the program's request object against a server on loopback: a
// timetable page of the sample site (a few kilobytes, a new connection each time, as every fill-in
// makes one), and an 8 MiB body, which shows the cost of reading it piece by piece.

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <chrono>
#include <string>
#include <thread>

#include "sample-site/sample_site.h"
#include "site/markers.h"
#include "site/pages.h"
#include "web/http.h"

namespace tavolin {
namespace {

void TimetablePageRequest(benchmark::State& state) {
    SampleSite site;
    setTestRoute(siteHost(), sitePort(), site.port());
    const SampleTerm& term = sampleTerms()[2];
    const Text address =
        classTimetableAddress(term.code, percentEncodeQuiet(term.classes[5].name, true, false));
    std::size_t bytes = 0;
    for (auto _ : state) {
        HttpRequestArgs args;
        args.url = address;
        const Text page = httpFetchText(args);
        if (page.empty()) {
            state.SkipWithError("no page");
            break;
        }
        bytes += page.size();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
    clearTestRoute();
}
BENCHMARK(TimetablePageRequest)->Unit(benchmark::kMicrosecond)->UseRealTime();

void LargeBodyRequest(benchmark::State& state) {
    const std::string body(8u << 20, 'x');
    httplib::Server server;
    server.Get("/large", [&](const httplib::Request&, httplib::Response& response) {
        response.set_content(body, "application/octet-stream");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const Text address = "http://127.0.0.1:" + std::to_string(port) + "/large";
    for (auto _ : state) {
        HttpRequestArgs args;
        args.url = address;
        if (httpRequest(args).size() != body.size()) {
            state.SkipWithError("the body did not arrive whole");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
    server.stop();
    serving.join();
}
BENCHMARK(LargeBodyRequest)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tavolin

int main(int argc, char** argv) {
    tavolin::initialiseWebAccess();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
