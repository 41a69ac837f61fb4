#pragma once
// The kit's ten-colour palette.

#include "engine/base/Color.h"

namespace __kora__ {

/// Palette entry `id` modulo 10: red, orange, yellow, lime, cyan, sky blue, blue, violet, pink,
/// rose. Negative ids wrap the same way (-1 gives entry 9), so every int picks an entry.
engine::Color3B ccc3ById(int id);

}  // namespace __kora__
