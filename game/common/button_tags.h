#pragma once
// Tags of the buttons a game shows, shared by the boards that make them and the game scene host,
// which presses them for the desktop keys.

// The start overlay's back and start buttons (tile boards and the parkour game).
constexpr int kOverlayBackTag = 301;
constexpr int kOverlayStartTag = 909;
// The result layer's play-again, share and back buttons.
constexpr int kOverAgainTag = 405;
constexpr int kOverShareTag = 406;
constexpr int kOverBackTag = 407;
