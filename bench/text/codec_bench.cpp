// The program's GB18030 codec next to glibc's iconv, which its tables come from: a 1 MiB class
// timetable page (markup, CR LF, Chinese text in GBK, a few characters outside GBK) decoded to
// UTF-16 and UTF-8, and its UTF-16 form encoded back. iconv is opened once per conversion, as a
// conversion function that stands alone must.

#include <benchmark/benchmark.h>
#include <iconv.h>

#include <cstdlib>
#include <string>

#include "web/text.h"

namespace {

using tavolin::Text;

constexpr std::size_t pageSize = 1 << 20;

const Text& page() {
    static const Text text = [] {
        const Text row = tavolin::utf8ToText(
            "<tr>\r\n\t<td width=\"17%\" align=\"center\" class=\"kb\">高等数学（Ⅱ）<br>张　老师"
            "<br>1-16周　第1、2节<br>教3-201</td>\r\n\t<td class=\"kb\">计算机1401班（32人）"
            "</td>\r\n\t<td>\u0E01\U0001F600 €</td>\r\n</tr>\r\n");
        Text page;
        while (page.size() + row.size() <= pageSize) page += row;
        return page + Text(pageSize - page.size(), ' ');
    }();
    return text;
}

const std::u16string& pageUnits() {
    static const std::u16string units = tavolin::textToUtf16(page());
    return units;
}

// The whole input in one go, as the page is valid throughout.
std::string iconvConvert(const char* to, const char* from, const char* input, std::size_t size) {
    iconv_t converter = iconv_open(to, from);
    if (converter == reinterpret_cast<iconv_t>(-1)) std::abort();
    std::string output(size * 2 + 16, '\0');
    char* in = const_cast<char*>(input);
    std::size_t inLeft = size;
    char* out = output.data();
    std::size_t outLeft = output.size();
    if (iconv(converter, &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1)) {
        std::abort();
    }
    iconv_close(converter);
    output.resize(output.size() - outLeft);
    return output;
}

void finish(benchmark::State& state, std::size_t inputBytes) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * inputBytes));
}

void BM_DecodeToUtf16_Codec(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(tavolin::textToUtf16(page()).data());
    finish(state, page().size());
}

void BM_DecodeToUtf16_Iconv(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            iconvConvert("UTF-16LE", "GB18030", page().data(), page().size()).data());
    }
    finish(state, page().size());
}

void BM_DecodeToUtf8_Codec(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(tavolin::textToUtf8(page()).data());
    finish(state, page().size());
}

void BM_DecodeToUtf8_Iconv(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            iconvConvert("UTF-8", "GB18030", page().data(), page().size()).data());
    }
    finish(state, page().size());
}

void BM_EncodeFromUtf16_Codec(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(tavolin::utf16ToText(pageUnits()).data());
    finish(state, page().size());
}

void BM_EncodeFromUtf16_Iconv(benchmark::State& state) {
    const auto* units = reinterpret_cast<const char*>(pageUnits().data());
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            iconvConvert("GB18030", "UTF-16LE", units, pageUnits().size() * 2).data());
    }
    finish(state, page().size());
}

BENCHMARK(BM_DecodeToUtf16_Codec)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeToUtf16_Iconv)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeToUtf8_Codec)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeToUtf8_Iconv)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeFromUtf16_Codec)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeFromUtf16_Iconv)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
