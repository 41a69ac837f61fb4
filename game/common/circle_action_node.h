#pragma once
// The animated ring that marks where a finger is.

namespace engine {
class Layer;
}

/// A 128 x 128 layer anchored at its middle holding four ring sprites (z-order pulse 1,
/// spinner 2, wave 3, shadow 4, all at the centre) whose endless one-second pulse is already
/// running. Autoreleased; the caller adds, places, shows, hides, scales and pauses it: pausing
/// the marker freezes all four rings, resuming it lets them go on from there.
engine::Layer* circle_action_node();
