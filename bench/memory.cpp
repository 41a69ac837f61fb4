// Resident memory after one round of every mode, and what holds it. The launched game on an
// offscreen frame plays the round the soak run warms up with: for each mode, title page -> mode
// page -> the mode's game, played to its end by the built-in players -> play again -> the second
// game to its end -> mode page -> title page. Back at the title page it reports, as counters:
//   rss_at_start_mb       resident memory at the title page before the round
//   rss_after_warmup_mb   resident memory at the title page after it (scripts read this one)
//   textures, texture_mb  the texture cache: how many, and their size on the GPU; sheet_mb,
//                         font_mb, picture_mb split that by kind (sheets/, fonts/, the rest)
//   other_textures, other_texture_mb   textures outside the cache (labels, particles, ...)
//   pixels_mb             decoded pixels the textures keep in memory, uploads_mb their uploads
//                         (the software GL driver keeps those in process memory too)
//   sounds, sounds_mb     decoded effects (notes and pitched copies included)
//   pool_sprites, pool_mb the tile pools' sprites (each measured as a fresh sprite costs)
//   libraries_mb          resident file-backed pages (code of the program and its libraries)
//   allocator_free_mb     heap the allocator holds free (not all of it resident: pages given
//                         back to the system stay in its count)
//   rest_mb               the resident memory none of the parts above explains (the GL driver's
//                         own buffers, the allocator's resident free heap, the game's objects)
// and prints every cached texture (size, whether its pixels are still decoded) before them.
//
//   bench_memory [--size WxH] [benchmark options]     the frame size, 720x1280 by default

#include <benchmark/benchmark.h>

#include <SDL.h>
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/runtime/SceneRunner.h"
#include "game/common/Page.h"
#include "game/pages/PageKit.h"
#include "game/parkour/parkour_autoplay.h"
#include "game/records/PageData.h"  // the modes
#include "game/tiles/autoplay.h"
#include "zeb/scene/ZebScene.h"
#include "zeb/scene/ZebSprite.h"

#include "support/LaunchedGame.h"

namespace {

using namespace engine;

int g_width = 720, g_height = 1280;
bool g_failed = false;

// The modes in the order of the mode page's buttons (button tag = mode + 1).
constexpr int kModes[] = {gm_race,    gm_wave,     gm_timed,   gm_lives,   gm_levels, gm_duel,
                          gm_reverse, gm_blackout, gm_colours, gm_parkour, gm_ice};
constexpr const char* kModeNames[] = {"race", "wave", "timed", "lives", "levels", "duel",
                                      "reverse", "blackout", "colours", "parkour", "ice"};
constexpr int kTitlePlay = 8;
constexpr int kModeBack = 12;
constexpr int kMissEvery = 12;            // the built-in player skips every 12th tile, as in the soak
constexpr int kSettleFrames = 90;         // a page that has appeared, before its button is pressed
constexpr int kResultSettleFrames = 180;  // a result layer, past its count-up and button lock
constexpr long kPageLimit = 600;          // frames for a page to follow a press
constexpr long kGameLimit = 20L * 60 * 60;

constexpr double kMb = 1024.0 * 1024.0;

struct Game : bench::LaunchedGame {
    Game() : LaunchedGame(g_width, g_height, "memory") {
        // A device keeps no list of its calls; the headless recorder would otherwise grow all round.
        AudioEngine::instance().recorder().setCapacity(0);
    }
};

ZebScene* runningPage() { return dynamic_cast<ZebScene*>(SceneRunner::instance().getRunningScene()); }

// Steps until a page named `name` other than `from` runs, then `settle` frames more.
bool waitForPage(Game& g, const char* name, const ZebScene* from, int settle) {
    for (long i = 0; i < kPageLimit; ++i) {
        const ZebScene* page = runningPage();
        if (page && page != from && std::strcmp(page->getSceneName(), name) == 0) {
            g.runner->stepFrames(settle);
            return true;
        }
        g.runner->stepFrames(1);
    }
    return false;
}

bool press(int tag) {
    ZebScene* page = runningPage();
    return page && page_press(page_findButton(page, tag));
}

// The game on the running page, played to its result.
bool playToResult(Game& g) {
    for (long i = 0; i < kGameLimit; ++i) {
        if (ZebScene* page = runningPage(); page && page_findButton(page, kOverAgainTag)) {
            g.runner->stepFrames(kResultSettleFrames);
            return true;
        }
        g.runner->stepFrames(1);
    }
    return false;
}

// One visit of the mode from the title page and back; a message when a page did not come.
std::string visit(Game& g, int mode) {
    const char* name = kModeNames[mode];
    ZebScene* page = runningPage();
    if (!press(kTitlePlay) || !waitForPage(g, "PageMode", page, kSettleFrames)) return "no mode page";
    page = runningPage();
    if (!press(mode + 1) || !waitForPage(g, "PageMover", page, 0)) return std::string("no game of ") + name;
    tile_autoplayer::install({kMissEvery});
    parkour_autoplayer::install();
    for (int game = 0; game < 2; ++game) {
        if (!playToResult(g)) return std::string("no result in ") + name;
        page = runningPage();
        if (game == 0 && (!press(kOverAgainTag) || !waitForPage(g, "PageMover", page, 0)))
            return std::string("no second game of ") + name;
    }
    if (!press(kOverBackTag) || !waitForPage(g, "PageMode", page, 0)) return "no way back to the mode page";
    tile_autoplayer::uninstall();
    parkour_autoplayer::uninstall();
    g.runner->stepFrames(kSettleFrames);
    page = runningPage();
    if (!press(kModeBack) || !waitForPage(g, "PageMain", page, kSettleFrames)) return "no way back to the title";
    return "";
}

// ---- Reading the process ------------------------------------------------------------------

// A field of /proc/self/status in kB ("VmRSS", "RssFile", ...), or 0.
double statusMb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::size_t n = std::strlen(field);
    while (std::getline(status, line))
        if (line.compare(0, n, field) == 0 && line.size() > n && line[n] == ':')
            return std::strtod(line.c_str() + n + 1, nullptr) / 1024.0;
    return 0;
}

// Heap bytes one fresh tile sprite costs (its node, its texture reference, its containers).
double bytesPerPoolSprite() {
    constexpr int kProbe = 256;
    std::vector<RefPtr<Node>> sprites;
    sprites.reserve(kProbe);
    const std::size_t before = mallinfo2().uordblks;
    for (int i = 0; i < kProbe; ++i) sprites.emplace_back(ZebSprite::create("p3-02.png"));
    const std::size_t after = mallinfo2().uordblks;
    return after > before ? double(after - before) / kProbe : 0;
}

// The resource path of a cached texture's key (the part from the resource folder on).
std::string shortName(const std::string& key) {
    const std::size_t at = key.rfind("/res/");
    return at == std::string::npos ? key : key.substr(at + 5);
}

void report(benchmark::State& state, double rssAtStart) {
    const double rss = statusMb("VmRSS");
    const double poolSprite = bytesPerPoolSprite();
    state.counters["rss_at_start_mb"] = rssAtStart;
    state.counters["rss_after_warmup_mb"] = rss;

    double sheets = 0, fonts = 0, pictures = 0;
    std::uint64_t cachedPixels = 0;
    std::printf("%-28s %11s %9s %s\n", "cached texture", "pixels", "MB", "decoded pixels kept");
    TextureCache& cache = TextureCache::instance();
    cache.forEachTexture([&](const std::string& key, Texture2D* texture) {
        const std::string name = shortName(key);
        const double mb = double(texture->getMemoryBytes()) / kMb;
        (name.rfind("sheets/", 0) == 0 ? sheets : name.rfind("fonts/", 0) == 0 ? fonts : pictures) += mb;
        cachedPixels += texture->getPixels().size();
        char size[24];
        std::snprintf(size, sizeof size, "%dx%d", texture->getPixelsWide(), texture->getPixelsHigh());
        std::printf("%-28s %11s %9.2f %s\n", name.c_str(), size, mb, texture->getPixels().empty() ? "no" : "yes");
    });
    const Texture2D::Tally all = Texture2D::tally();
    const double cachedMb = double(cache.getTotalMemoryBytes()) / kMb;
    state.counters["textures"] = double(cache.getTextureCount());
    state.counters["texture_mb"] = cachedMb;
    state.counters["sheet_mb"] = sheets;
    state.counters["font_mb"] = fonts;
    state.counters["picture_mb"] = pictures;
    state.counters["other_textures"] = double(all.count - cache.getTextureCount());
    state.counters["other_texture_mb"] = double(all.pixelBytes - cachedPixels) / kMb;
    const double pixels = double(all.pixelBytes) / kMb, uploads = double(all.uploadedBytes) / kMb;
    state.counters["pixels_mb"] = pixels;
    state.counters["uploads_mb"] = uploads;

    const AudioEngine::EffectMemory sounds = AudioEngine::instance().effectMemory();
    state.counters["sounds"] = double(sounds.count);
    state.counters["sounds_mb"] = double(sounds.bytes) / kMb;

    const double poolMb = double(Page::countMade()) * poolSprite / kMb;
    state.counters["pool_sprites"] = double(Page::countMade());
    state.counters["pool_mb"] = poolMb;

    const double libraries = statusMb("RssFile");
    const double allocatorFree = double(mallinfo2().fordblks) / kMb;
    state.counters["libraries_mb"] = libraries;
    state.counters["allocator_free_mb"] = allocatorFree;
    state.counters["rest_mb"] = rss - pixels - uploads - double(sounds.bytes) / kMb - poolMb - libraries;
}

void BM_MemoryAfterWarmUp(benchmark::State& state) {
    static Game g;
    if (!waitForPage(g, "PageMain", nullptr, kSettleFrames)) {
        g_failed = true;
        state.SkipWithError("no title page");
        return;
    }
    const double atStart = statusMb("VmRSS");
    for (auto _ : state) {
        for (int mode : kModes) {
            const std::string problem = visit(g, mode);
            if (!problem.empty()) {
                g_failed = true;
                state.SkipWithError(problem.c_str());
                return;
            }
        }
    }
    report(state, atStart);
}
BENCHMARK(BM_MemoryAfterWarmUp)->Unit(benchmark::kSecond)->Iterations(1);

// Takes "--size WxH" out of the arguments; false on a malformed size.
bool stripSize(int& argc, char** argv) {
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--size") == 0 && i + 1 < argc) {
            if (std::sscanf(argv[++i], "%dx%d", &g_width, &g_height) != 2 || g_width <= 0 || g_height <= 0) return false;
            continue;
        }
        argv[kept++] = argv[i];
    }
    argc = kept;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (!stripSize(argc, argv)) {
        std::fprintf(stderr, "bench_memory: --size wants WIDTHxHEIGHT\n");
        return 2;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return g_failed ? 1 : 0;
}
