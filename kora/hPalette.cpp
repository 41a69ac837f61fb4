/*
 * Picks one of ten fixed colours for any int.
 */
#include "kora/hPalette.h"

namespace __kora__ {

engine::Color3B ccc3ById(int id) {
    static const engine::Color3B palette[10] = {
        {255, 0, 0},   {255, 100, 0}, {255, 255, 0}, {100, 255, 0}, {0, 255, 255},
        {0, 100, 255}, {0, 0, 255},   {100, 0, 255}, {255, 50, 255}, {255, 0, 100},
    };
    int index = id % 10;
    // The remainder keeps the sign of id: -13 gives -3, which becomes 7.
    if (index < 0) index += 10;
    return palette[index];
}

}  // namespace __kora__
