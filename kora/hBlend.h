#pragma once
// The kit's blending constants (source factor, destination factor).

#include "engine/render/BlendFunc.h"

namespace __kora__ {

/// The source replaces what is on screen.
inline constexpr engine::BlendFunc blendfunc_one_zero{engine::BlendFactor::One, engine::BlendFactor::Zero};
/// The source leaves the screen untouched.
inline constexpr engine::BlendFunc blendfunc_zero_one{engine::BlendFactor::Zero, engine::BlendFactor::One};
/// Additive: source + destination (the parkour board's glowing decorations).
inline constexpr engine::BlendFunc blendfunc_one_one{engine::BlendFactor::One, engine::BlendFactor::One};

}  // namespace __kora__
