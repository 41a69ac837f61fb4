// The --input script reader on hostile text: it accepts only whole touches, keys, wheel turns and
// window sizes with numbers in range, names the line of the first wrong one, and what it accepts reads back
// the same when written out again.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/host/HostOptions.h"
#include "engine/runtime/EventKeyboard.h"

namespace {

using engine::ScriptedTouch;

const char* kindName(ScriptedTouch::Kind kind) {
    switch (kind) {
        case ScriptedTouch::Kind::Down: return "down";
        case ScriptedTouch::Kind::Move: return "move";
        case ScriptedTouch::Kind::Up: return "up";
        case ScriptedTouch::Kind::Key: return "key";
        case ScriptedTouch::Kind::Wheel: return "wheel";
        case ScriptedTouch::Kind::Size: return "size";
    }
    // Reached only by a value outside the named kinds, since each of those returns from the
    // switch.
    std::abort();
}

bool same(const ScriptedTouch& a, const ScriptedTouch& b) {
    // Exact comparison of the coordinates is intended: they are written with nine significant
    // digits, enough for a float to read back unchanged.
    return a.frame == b.frame && a.kind == b.kind && a.id == b.id && a.x == b.x && a.y == b.y && a.key == b.key;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<ScriptedTouch> touches;
    std::string error;
    if (!engine::parseTouchScript(text, touches, error)) {
        if (error.compare(0, 5, "line ") != 0) std::abort();
        return 0;
    }
    std::string written;
    for (const ScriptedTouch& t : touches) {
        if (t.frame < 0 || t.frame > 100'000'000 || t.id < 0 || t.id > 1000) std::abort();
        if (!std::isfinite(t.x) || !std::isfinite(t.y)) std::abort();
        // Both sides are truth values, so this catches a key event without a key code as well as
        // any other kind that carries one.
        if ((t.kind == ScriptedTouch::Kind::Key) != (t.key != engine::KeyCode::None)) std::abort();
        if (t.kind == ScriptedTouch::Kind::Key) {
            written += std::to_string(t.frame) + " key " + engine::keyName(t.key) + "\n";
            continue;
        }
        // A frame number has at most nine digits here and a %.9g number takes about fifteen
        // characters, so the longest line fits with room to spare and is not cut.
        char line[128];
        if (t.kind == ScriptedTouch::Kind::Wheel)
            std::snprintf(line, sizeof line, "%ld wheel %.9g %.9g\n", t.frame, static_cast<double>(t.x),
                          static_cast<double>(t.y));
        else if (t.kind == ScriptedTouch::Kind::Size) {
            // Sizes must be whole because they are written as integers: 720.5 would go out as 720
            // and no longer match when read back.
            if (t.x < 1 || t.x > 16384 || t.y < 1 || t.y > 16384 || t.x != std::floor(t.x) || t.y != std::floor(t.y))
                std::abort();
            std::snprintf(line, sizeof line, "%ld size %d %d\n", t.frame, static_cast<int>(t.x), static_cast<int>(t.y));
        } else
            std::snprintf(line, sizeof line, "%ld %s %d %.9g %.9g\n", t.frame, kindName(t.kind), t.id,
                          static_cast<double>(t.x), static_cast<double>(t.y));
        written += line;
    }
    std::vector<ScriptedTouch> again;
    // The counts are compared first so that the loop can index both lists. A script without
    // touches gives an empty text, which must be accepted too.
    if (!engine::parseTouchScript(written, again, error) || again.size() != touches.size()) std::abort();
    for (std::size_t i = 0; i < touches.size(); ++i)
        if (!same(touches[i], again[i])) std::abort();
    return 0;
}
