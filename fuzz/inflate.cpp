// Inflating arbitrary bytes: never crashes, never grows past the cap, fails cleanly.
#include <SDL2/SDL_log.h>

#include <cstdint>
#include <cstdlib>

#include "engine/io/Inflate.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        SDL_LogSetPriority(SDL_LOG_CATEGORY_APPLICATION, SDL_LOG_PRIORITY_ERROR);
        return true;
    }();
    (void)quiet;
    constexpr std::size_t cap = 1u << 20;
    engine::ByteBuffer out;
    bool ok = engine::inflateMemory(data, size, out, cap);
    if (out.size() > cap || (!ok && !out.empty())) std::abort();
    return 0;
}
