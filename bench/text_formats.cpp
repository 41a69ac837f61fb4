// The text readers and converters the game runs on outside input, each on a fixed text of a size
// the game meets: UTF-8 and URL-form conversion of 64 Ki elements of mixed text (ASCII words,
// Latin-1 letters, hanzi, an emoji now and then), an INI file of 400 keys, a layout of 300 pieces
// on 30 pages, a heartbeat reply of 40 promotions and the base64 text of a saved record set
// (1208 bytes). Every benchmark reports the bytes of its input per second.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "content/generator/Layout.h"
#include "engine/base/ByteBuffer.h"
#include "zeb/platform/ZebData.h"
#include "zeb/platform/ZebIni.h"
#include "zeb/platform/ZebText.h"
#include "zeb/publish/ZebHeartBeat.h"

namespace {

// A fixed linear congruential sequence: the same texts on every run.
struct Sequence {
    std::uint32_t state = 12345;
    // The state wraps at 32 bits on purpose. The low bits of such a sequence repeat after short
    // cycles (the lowest just alternates), so the shift drops eight of them. The first call moves
    // 12345 to 87628868, which shifts to 342300, so next(10) gives 0. A range of 0 would divide by
    // zero.
    std::uint32_t next(std::uint32_t range) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % range;
    }
};

// Runs `read` once per iteration; every run counts `inputBytes` read.
template <typename Read>
void measure(benchmark::State& state, std::size_t inputBytes, Read read) {
    // Keeps the compiler from discarding a result nobody uses, and the read with it.
    for (auto _ : state) benchmark::DoNotOptimize(read());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * inputBytes));
}

// Built on the first call and kept, since the library may enter a benchmark function several times
// while it settles the iteration count.
const std::wstring& mixedWide() {
    static const std::wstring text = [] {
        std::wstring wide;
        Sequence random;
        // One pass adds at most 10 + 2 + 6 + 2 = 20 elements, so the text ends between 65520 and
        // 65539 elements long.
        while (wide.size() < (1u << 16) - 16) {
            // The literal holds exactly 20 characters; its length and the range must change
            // together.
            for (std::uint32_t n = 1 + random.next(10); n > 0; --n) wide.push_back(L"abcdefghij klmnop,.="[random.next(20)]);
            for (std::uint32_t n = random.next(3); n > 0; --n) wide.push_back(static_cast<wchar_t>(0xC0 + random.next(64)));
            for (std::uint32_t n = 1 + random.next(6); n > 0; --n)
                wide.push_back(static_cast<wchar_t>(0x4E00 + random.next(0x9FA5 - 0x4E00)));
            // A surrogate pair for U+1F600, stored as two elements even where wchar_t has 32 bits.
            if (random.next(16) == 0) wide += L"\xD83D\xDE00";
        }
        return wide;
    }();
    return text;
}

const std::string& mixedUtf8() {
    static const std::string text = zeb_wcharToUtf8(mixedWide());
    return text;
}

void BM_Utf8Encode(benchmark::State& state) {
    // Taking the size first builds both texts before the loop starts, so their making is not
    // timed. The rate counts UTF-8 bytes, not the wide string's, which puts encoding and decoding
    // on one scale.
    measure(state, mixedUtf8().size(), [&] { return zeb_wcharToUtf8(mixedWide()); });
}
BENCHMARK(BM_Utf8Encode);

void BM_Utf8Decode(benchmark::State& state) {
    measure(state, mixedUtf8().size(), [&] { return zeb_utf8ToWchar(mixedUtf8()); });
}
BENCHMARK(BM_Utf8Decode);

void BM_UrlEncode(benchmark::State& state) {
    measure(state, mixedUtf8().size(), [&] { return zeb_wcharToUrl(mixedWide()); });
}
BENCHMARK(BM_UrlEncode);

void BM_IniParse(benchmark::State& state) {
    static const std::string text = [] {
        std::string ini = "\xEF\xBB\xBF; settings\r\n";
        for (int section = 0; section < 20; ++section) {
            ini += "[section" + std::to_string(section) + "]\r\n";
            for (int key = 0; key < 20; ++key)
                ini += "  key" + std::to_string(key) + " = value " + std::to_string(section * key) + " 中文\r\n";
        }
        return ini;
    }();
    const engine::ByteBuffer bytes(text);
    // The check expects 21 entries although 20 sections are written. SkipWithError does not
    // return; the loop in measure then runs no iterations.
    if (zeb_iniParse(bytes, "bench.ini").size() != 21) state.SkipWithError("the INI text does not parse");
    measure(state, text.size(), [&] { return zeb_iniParse(bytes, "bench.ini"); });
}
BENCHMARK(BM_IniParse);

void BM_LayoutParse(benchmark::State& state) {
    static const std::string text = [] {
        std::string layout = "canvas 720 1280\ngate 0 160 720 960\n";
        for (int sheet = 0; sheet < 10; ++sheet) {
            layout += "sheet sheets/s" + std::to_string(sheet) + ".plist\n";
            for (int piece = 0; piece < 30; ++piece)
                layout += "# piece\np" + std::to_string(sheet) + "-" + std::to_string(piece) +
                          ".png1 button 120x48 0.5 0.25 text=\"Play again\" \\\n    color=#FFAA00 icon=star\n";
        }
        for (int page = 0; page < 30; ++page) {
            layout += "page page" + std::to_string(page) + " #102030";
            // Every name refers to a piece declared above: page 12 takes p2-0, p2-3 and so on up
            // to p2-27.
            for (int piece = 0; piece < 10; ++piece)
                layout += " p" + std::to_string(page % 10) + "-" + std::to_string(piece * 3) + ".png1";
            layout += "\n";
        }
        return layout;
    }();
    if (content::Layout check; !check.parse(text, "bench.txt")) state.SkipWithError("the layout does not parse");
    // Each iteration parses into a fresh Layout so nothing piles up between runs; its construction
    // and destruction are timed too.
    measure(state, text.size(), [&] {
        content::Layout layout;
        return layout.parse(text, "bench.txt");
    });
}
BENCHMARK(BM_LayoutParse);

void BM_HeartbeatReply(benchmark::State& state) {
    static const std::string text = [] {
        // The 40 here is the loop's count written by hand, so change both together.
        std::string reply = "server_ad=true\nsec_between_ad=60\npromote_infos_size=40\n";
        for (int i = 0; i < 40; ++i) {
            const std::string p = "promote_" + std::to_string(i);
            reply += p + "_appid=app" + std::to_string(i) + "\n" + p + "_title=新游戏 " + std::to_string(i) + "\n" + p +
                     "_text=一个新的游戏, try it\n" + p + "_yesbtn=好\n" + p + "_nobtn=不\n" + p +
                     "_url=https://example.com/app/" + std::to_string(i) + "\n";
        }
        return reply;
    }();
    measure(state, text.size(), [&] { return ZebHttpClientImpl::parseReply(text); });
}
BENCHMARK(BM_HeartbeatReply);

void BM_Base64DecodeRecord(benchmark::State& state) {
    static const std::string text = [] {
        std::string record(1208, '\0');
        // A new Sequence starts from the same seed, so the record does not depend on which
        // benchmarks ran before.
        Sequence random;
        for (char& c : record) c = static_cast<char>(random.next(256));
        return zeb_base64EncodePlain(record.data(), record.size());
    }();
    // The rate counts the base64 text, about a third longer than the 1208 bytes it decodes to.
    measure(state, text.size(), [&] { return zeb_base64DecodePlain(text); });
}
BENCHMARK(BM_Base64DecodeRecord);

}  // namespace

BENCHMARK_MAIN();
