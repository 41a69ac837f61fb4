#pragma once
// The player's best result of a mode as a start overlay shows it under the mode's card: the
// "Best" caption of the result layer with the result beside it.

#include "engine/scene/Node.h"
#include "game/records/PageData.h"

/// Adds the best line of `mode` to `parent`, the pair centred at `centreX` with its top at `top`
/// (the parent's units). A mode without a kept result (none played yet, or one that keeps none)
/// gets nothing. Returns the height the line takes, 0 when there is none.
float start_best_line(engine::Node* parent, game_mode mode, float centreX, float top);
