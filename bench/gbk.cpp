// GBK to wide and back on 1 MiB of mixed text (ASCII runs and Chinese), the framework's table
// conversion against glibc's iconv ("CP936" <-> "WCHAR_T") on the same text. BM_GbkRatio runs
// both alternately in the same iterations and reports how many times longer iconv takes: for the
// round trip (iconv_over_zeb) and for each direction (decode_/encode_iconv_over_zeb).
//
// Both sides convert the same bytes to the same wide form (glibc's wchar_t is UTF-32, which for
// this text holds the same values as our UTF-16 elements) and back, and each side's results are
// checked against the text once before timing. iconv writes into buffers allocated once, outside
// the timing; the framework's functions allocate and free their result strings on every call, and
// that is counted against them. Neither side copies its results.

#include "zeb/platform/ZebText.h"

#include <benchmark/benchmark.h>
#include <iconv.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// 1 MiB of GBK: words of 1-12 ASCII letters and digits between runs of 1-8 hanzi from the
// GB2312 block (lead 0xB0-0xF7, trail 0xA1-0xFE), from a fixed linear congruential sequence.
const std::string& mixedText() {
    static const std::string text = [] {
        std::string gbk;
        std::uint32_t state = 12345;
        const auto next = [&](std::uint32_t range) {
            state = state * 1664525u + 1013904223u;
            return (state >> 8) % range;
        };
        while (gbk.size() < (1u << 20) - 32) {
            for (std::uint32_t n = 1 + next(12); n > 0; --n) {
                gbk.push_back(static_cast<char>("abcdefghijklmnopqrstuvwxyz0123456789 ,."[next(39)]));
            }
            for (std::uint32_t n = 1 + next(8); n > 0; --n) {
                const std::uint32_t lead = 0xB0 + next(0xF7 - 0xB0 + 1);
                // D7FA-D7FE are outside GB2312 (user-defined in CP936).
                const std::uint32_t trail = 0xA1 + next((lead == 0xD7 ? 0xF9 : 0xFE) - 0xA1 + 1);
                gbk.push_back(static_cast<char>(lead));
                gbk.push_back(static_cast<char>(trail));
            }
        }
        return gbk;
    }();
    return text;
}

// Converts through iconv with reusable descriptors and buffers.
class IconvRoundTrip {
public:
    IconvRoundTrip()
        : toWide_(iconv_open("WCHAR_T", "CP936")), toGbk_(iconv_open("CP936", "WCHAR_T")),
          wide_(mixedText().size()), gbk_(mixedText().size() * 2) {}
    ~IconvRoundTrip() {
        if (ok()) {
            iconv_close(toWide_);
            iconv_close(toGbk_);
        }
    }
    IconvRoundTrip(const IconvRoundTrip&) = delete;
    IconvRoundTrip& operator=(const IconvRoundTrip&) = delete;

    bool ok() const { return toWide_ != reinterpret_cast<iconv_t>(-1) && toGbk_ != reinterpret_cast<iconv_t>(-1); }

    // GBK to wide; returns the number of elements written.
    std::size_t decode(const std::string& text) {
        char* in = const_cast<char*>(text.data());
        std::size_t inLeft = text.size();
        char* out = reinterpret_cast<char*>(wide_.data());
        std::size_t outLeft = wide_.size() * sizeof(wchar_t);
        iconv(toWide_, &in, &inLeft, &out, &outLeft);
        wideCount_ = (wide_.size() * sizeof(wchar_t) - outLeft) / sizeof(wchar_t);
        return wideCount_;
    }

    // The last decoded elements back to GBK; returns the number of bytes written.
    std::size_t encode() {
        char* in = reinterpret_cast<char*>(wide_.data());
        std::size_t inLeft = wideCount_ * sizeof(wchar_t);
        char* out = gbk_.data();
        std::size_t outLeft = gbk_.size();
        iconv(toGbk_, &in, &inLeft, &out, &outLeft);
        gbkCount_ = gbk_.size() - outLeft;
        return gbkCount_;
    }

    std::size_t run(const std::string& text) {
        decode(text);
        return encode();
    }

    std::wstring wide() const { return std::wstring(wide_.data(), wideCount_); }
    std::string gbk() const { return std::string(gbk_.data(), gbkCount_); }

private:
    iconv_t toWide_;
    iconv_t toGbk_;
    std::vector<wchar_t> wide_;
    std::vector<char> gbk_;
    std::size_t wideCount_ = 0;
    std::size_t gbkCount_ = 0;
};

void BM_ZebGbkRoundTrip(benchmark::State& state) {
    const std::string& text = mixedText();
    for (auto _ : state) {
        const std::wstring wide = zeb_gbkToWchar(text);
        std::string back = zeb_wcharToGbk(wide);
        benchmark::DoNotOptimize(back.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ZebGbkRoundTrip)->Unit(benchmark::kMillisecond);

void BM_IconvGbkRoundTrip(benchmark::State& state) {
    const std::string& text = mixedText();
    IconvRoundTrip iconvRun;
    if (!iconvRun.ok()) {
        state.SkipWithError("iconv has no CP936");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(iconvRun.run(text));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_IconvGbkRoundTrip)->Unit(benchmark::kMillisecond);

void BM_GbkRatio(benchmark::State& state) {
    const std::string& text = mixedText();
    IconvRoundTrip iconvRun;
    if (!iconvRun.ok()) {
        state.SkipWithError("iconv has no CP936");
        return;
    }
    iconvRun.run(text);
    if (iconvRun.wide() != zeb_gbkToWchar(text) || iconvRun.gbk() != text ||
        zeb_wcharToGbk(zeb_gbkToWchar(text)) != text) {
        state.SkipWithError("the two conversions disagree on the text");
        return;
    }
    using Clock = std::chrono::steady_clock;
    Clock::duration zebDecode{};
    Clock::duration zebEncode{};
    Clock::duration iconvDecode{};
    Clock::duration iconvEncode{};
    for (auto _ : state) {
        const auto zebStart = Clock::now();
        Clock::time_point zebMiddle;
        {
            const std::wstring wide = zeb_gbkToWchar(text);
            zebMiddle = Clock::now();
            const std::string back = zeb_wcharToGbk(wide);
            benchmark::DoNotOptimize(back.data());
        }  // both results freed inside the timing
        const auto iconvStart = Clock::now();
        benchmark::DoNotOptimize(iconvRun.decode(text));
        const auto iconvMiddle = Clock::now();
        benchmark::DoNotOptimize(iconvRun.encode());
        const auto iconvEnd = Clock::now();
        zebDecode += zebMiddle - zebStart;
        zebEncode += iconvStart - zebMiddle;
        iconvDecode += iconvMiddle - iconvStart;
        iconvEncode += iconvEnd - iconvMiddle;
    }
    const auto ratio = [](Clock::duration iconvTime, Clock::duration zebTime) {
        return std::chrono::duration<double>(iconvTime).count() / std::chrono::duration<double>(zebTime).count();
    };
    state.counters["iconv_over_zeb"] = ratio(iconvDecode + iconvEncode, zebDecode + zebEncode);
    state.counters["decode_iconv_over_zeb"] = ratio(iconvDecode, zebDecode);
    state.counters["encode_iconv_over_zeb"] = ratio(iconvEncode, zebEncode);
}
BENCHMARK(BM_GbkRatio)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
