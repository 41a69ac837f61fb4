// A tile board's worth of sprites (150 quads from 3 textures, tinted and faded) drawn through the
// scene graph, against the same quads handed to SDL_RenderGeometry directly (one call per quad,
// and one call per texture), in one run. Each frame clears, draws into the frame target, copies it
// to the window, presents, and reads one pixel back so the rasteriser has finished.
//
// The counter allocs_per_frame counts heap allocations of a warmed-up scene-graph frame (global
// operator new is replaced by the shared counter in support/AllocationCounter.h).
//
// The drawing back end (Mesa's software rasteriser here) is slower for its first seconds, so
// every benchmark warms up for 8 s before it is timed.
//
// Variants through the environment: BENCH_GROUPED=1 gives the first third of the rows one texture,
// the next third the second and so on (3 runs of a texture instead of 25); BENCH_ONE_TEXTURE=1
// uses one texture for all; BENCH_RAW_RUNS=1 makes BM_RawBatched draw runs of the same texture in
// scene order, as the renderer does.

#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/runtime/HeadlessRunner.h"
#include "engine/runtime/SceneRunner.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "support/AllocationCounter.h"
#include "support/GpuSync.h"

namespace {

using namespace engine;
using bench::syncOnePixel;

constexpr int kColumns = 6;
constexpr int kRows = 25;
constexpr float kCell = 120;  // 720 / 6
constexpr float kRowHeight = 51.2f;

struct Board {
    std::unique_ptr<HeadlessRunner> runner;
    std::unique_ptr<Renderer> renderer;
    std::vector<RefPtr<Texture2D>> textures;
    std::vector<Quad> quads;     // the board's quads in design units, for the raw paths
    std::vector<int> quadTexture;

    Board() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        runner = std::make_unique<HeadlessRunner>(Size(720, 1280));
        renderer = Renderer::createOffscreen(720, 1280);
        renderer->attachToSceneRunner();
        for (Color4B c : {Color4B{20, 20, 20, 255}, Color4B{250, 250, 250, 255}, Color4B{90, 160, 250, 255}}) {
            std::vector<std::uint8_t> px(64 * 64 * 4);
            for (std::size_t i = 0; i < px.size(); i += 4) px[i] = c.r, px[i + 1] = c.g, px[i + 2] = c.b, px[i + 3] = c.a;
            textures.emplace_back(Texture2D::createWithData(px.data(), 64, 64));
        }
        Scene* scene = Scene::create();
        for (int row = 0; row < kRows; ++row)
            for (int col = 0; col < kColumns; ++col) {
                int t = std::getenv("BENCH_ONE_TEXTURE") ? 0 : std::getenv("BENCH_GROUPED") ? row * 3 / kRows : (row * 7 + col * 3) % 3;
                Sprite* sprite = Sprite::createWithTexture(textures[std::size_t(t)].get());
                sprite->setAnchorPoint({0, 0});
                sprite->setScale((kCell - 2) / 64, (kRowHeight - 2) / 64);
                sprite->setPosition(col * kCell + 1, row * kRowHeight + 1);
                sprite->setColor({255, std::uint8_t(200 + col * 9), std::uint8_t(180 + row * 3)});
                sprite->setOpacity(std::uint8_t(160 + (row * col) % 95));
                scene->addChild(sprite);
            }
        runner->runScene(scene);
        runner->stepFrames(2);
        for (Node* child : scene->getChildren()) {
            auto* sprite = static_cast<Sprite*>(child);
            Quad q = sprite->getQuad();
            const AffineTransform& t = sprite->getVisitTransform();
            for (QuadVertex* v : {&q.bl, &q.br, &q.tl, &q.tr}) v->position = t.apply(v->position);
            quads.push_back(q);
            for (int k = 0; k < 3; ++k)
                if (textures[std::size_t(k)].get() == sprite->getTexture()) quadTexture.push_back(k);
        }
    }
    ~Board() {
        renderer.reset();
        runner.reset();
    }
};

Board& board() {
    static Board instance;
    return instance;
}


void BM_SceneGraph(benchmark::State& state) {
    Board& b = board();
    SceneRunner& runner = SceneRunner::instance();
    for (int i = 0; i < 5; ++i) runner.step(1.0f / 60);
    long before = allocations.load();
    std::size_t frames = 0;
    for (auto _ : state) {
        runner.step(1.0f / 60);
        syncOnePixel(*b.renderer);
        ++frames;
    }
    state.counters["allocs_per_frame"] = double(allocations.load() - before) / double(frames ? frames : 1);
    state.counters["draw_calls"] = double(b.renderer->getDrawCallCount());
    state.counters["quads"] = double(b.renderer->getQuadCount());
}

/// The same quads queued straight into the renderer, without the scene graph.
void BM_RendererOnly(benchmark::State& state) {
    Board& b = board();
    for (auto _ : state) {
        b.renderer->beginFrame();
        for (std::size_t q = 0; q < b.quads.size(); ++q)
            b.renderer->addQuads(0, b.textures[std::size_t(b.quadTexture[q])].get(), BlendFunc::premultiplied(),
                                 &b.quads[q], 1);
        b.renderer->endFrame();
        b.renderer->present();
        syncOnePixel(*b.renderer);
    }
}

/// The renderer's own cost: a frame without commands.
void BM_EmptyFrame(benchmark::State& state) {
    Board& b = board();
    for (auto _ : state) {
        b.renderer->beginFrame();
        b.renderer->endFrame();
        b.renderer->present();
        syncOnePixel(*b.renderer);
    }
}

/// The raw paths draw the same premultiplied-alpha quads into the same frame target.
void drawRaw(benchmark::State& state, bool batched) {
    Board& b = board();
    SDL_Renderer* r = b.renderer->getSDLRenderer();
    SDL_Texture* target =
        SDL_CreateTexture(r, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, 720, 1280);
    SDL_BlendMode blend = SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA,
                                                     SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ONE,
                                                     SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
    SDL_Texture* handles[3];
    for (int k = 0; k < 3; ++k) {
        handles[k] = b.textures[std::size_t(k)]->handleFor(*b.renderer);
        SDL_SetTextureBlendMode(handles[k], blend);
    }
    // Vertices in pixels, premultiplied colour, as a renderer would compute them each frame.
    std::vector<SDL_Vertex> vertices(b.quads.size() * 4);
    std::vector<SDL_Vertex> batch;
    batch.reserve(vertices.size());
    std::vector<int> indices;
    for (std::size_t q = 0; q < b.quads.size(); ++q) {
        int base = int(q * 4);
        for (int k : {0, 1, 2, 2, 1, 3}) indices.push_back(base + k);
    }
    for (auto _ : state) {
        SDL_SetRenderTarget(r, target);
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderClear(r);
        for (std::size_t q = 0; q < b.quads.size(); ++q) {
            const QuadVertex* corners = &b.quads[q].bl;
            for (int k = 0; k < 4; ++k) {
                Vec2 p = b.renderer->pointToPixel(corners[k].position);
                Color4B c = corners[k].color;
                SDL_Color sc{std::uint8_t(c.r * c.a / 255), std::uint8_t(c.g * c.a / 255),
                             std::uint8_t(c.b * c.a / 255), c.a};
                vertices[q * 4 + std::size_t(k)] = SDL_Vertex{{p.x, p.y}, sc, {corners[k].texCoord.x, corners[k].texCoord.y}};
            }
        }
        if (std::getenv("BENCH_RAW_RUNS")) {
            // Runs of the same texture, in scene order (what the renderer does).
            std::size_t start = 0;
            while (start < b.quads.size()) {
                std::size_t end = start + 1;
                while (end < b.quads.size() && b.quadTexture[end] == b.quadTexture[start]) ++end;
                SDL_RenderGeometry(r, handles[b.quadTexture[start]], &vertices[start * 4], int((end - start) * 4),
                                   indices.data(), int((end - start) * 6));
                start = end;
            }
        } else if (batched) {
            for (int k = 0; k < 3; ++k) {
                batch.clear();
                for (std::size_t q = 0; q < b.quads.size(); ++q)
                    if (b.quadTexture[q] == k) batch.insert(batch.end(), &vertices[q * 4], &vertices[q * 4] + 4);
                SDL_RenderGeometry(r, handles[k], batch.data(), int(batch.size()), indices.data(), int(batch.size() / 4 * 6));
            }
        } else {
            for (std::size_t q = 0; q < b.quads.size(); ++q)
                SDL_RenderGeometry(r, handles[b.quadTexture[q]], &vertices[q * 4], 4, indices.data(), 6);
        }
        SDL_SetRenderTarget(r, nullptr);
        SDL_RenderCopy(r, target, nullptr, nullptr);
        SDL_RenderPresent(r);
        SDL_SetRenderTarget(r, target);
        syncOnePixel(*b.renderer);
    }
    SDL_SetRenderTarget(r, nullptr);
    SDL_DestroyTexture(target);
}

void BM_RawPerQuad(benchmark::State& state) { drawRaw(state, false); }
void BM_RawBatched(benchmark::State& state) { drawRaw(state, true); }

// BENCH_ITERATIONS=N runs every benchmark for exactly N frames without the warm-up, for
// instruction counts under callgrind (which are steady where wall times on a shared machine are
// not): count two values of N and take the difference per frame.
void registerAll() {
    const char* fixed = std::getenv("BENCH_ITERATIONS");
    struct Entry {
        const char* name;
        void (*function)(benchmark::State&);
        double minTime;
    };
    for (const Entry& e : {Entry{"BM_SceneGraph", BM_SceneGraph, 2.0}, Entry{"BM_RendererOnly", BM_RendererOnly, 2.0},
                           Entry{"BM_EmptyFrame", BM_EmptyFrame, 1.0}, Entry{"BM_RawPerQuad", BM_RawPerQuad, 2.0},
                           Entry{"BM_RawBatched", BM_RawBatched, 2.0}}) {
        benchmark::internal::Benchmark* b = benchmark::RegisterBenchmark(e.name, e.function);
        b->Unit(benchmark::kMicrosecond);
        if (fixed && *fixed)
            b->Iterations(std::atol(fixed));
        else
            b->MinWarmUpTime(8.0)->MinTime(e.minTime);
    }
}

}  // namespace

int main(int argc, char** argv) {
    registerAll();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
