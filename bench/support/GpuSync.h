#pragma once
// Waits for the GPU to finish what the renderer queued: reading one pixel back cannot complete
// before the drawing does, so a frame timed with it includes its drawing.

#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstdint>

#include "engine/render/Renderer.h"

namespace bench {

inline void syncOnePixel(engine::Renderer& renderer) {
    std::uint32_t pixel = 0;
    SDL_Rect one{0, 0, 1, 1};
    SDL_RenderReadPixels(renderer.getSDLRenderer(), &one, SDL_PIXELFORMAT_RGBA32, &pixel, 4);
    benchmark::DoNotOptimize(pixel);
}

}  // namespace bench
