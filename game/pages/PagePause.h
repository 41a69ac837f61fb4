#pragma once
// The pause card of the game scene. P, or the window losing its focus, pauses a game in play (a
// tile mode, the duel, parkour) under a card with Resume and Modes in the dialog layer's look;
// Resume, or the window coming back after it paused the game, counts 3-2-1 before the board moves
// again, so the player's hand is back on the keys. Escape on the card is Resume (the card's cancel
// answer); Modes leaves for the mode page as the board's back button does. Outside play (the start
// overlay, the game-over layer, the demos of the title and help pages) nothing pauses.

class PageMover;

/// The card's title and buttons.
constexpr const char* kPauseTitle = "Paused";
constexpr const char* kPauseResume = "Resume";
constexpr const char* kPauseModes = "Modes";
/// Seconds each number of the 3-2-1 stays.
constexpr float kPauseCountdownStep = 0.6f;

/// Whether `page` has a game in play: started and not over.
bool page_gameInPlay(const PageMover& page);
/// Pauses the game of `page` under the pause card when one is in play and no other card shows;
/// true when it did.
bool page_pauseGame(PageMover& page);
/// Makes `page` pause its game when the window loses its focus, and count down when it comes
/// back (a child node of the page, working while the page runs).
void page_pauseOnFocusLoss(PageMover& page);
