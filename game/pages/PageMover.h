#pragma once
// The game scene: the page every game runs in. It reads `page_next_gm` once, when it is built,
// and shows one tile board, the duel's two facing boards (each turned towards its player), or
// the parkour game. Entering the stage asks the ad policy for an ad. A resized window leaves the
// game scene as it is (kept on resize), whatever the game is doing; the other pages are rebuilt.
//
// From a finished game to its record and the next page, all of it here:
//   1. init() gives every board it builds, and the parkour game, gameOverHook().
//   2. A rule ends the game; the board plays its reaction (moverbase_reaction.cpp; the parkour
//      game's crash or finish) and calls the hook's `finished` with the mode, the result and
//      the outcome flags.
//   3. enterResult() enters the result into the records (PageData::insert), requests the save
//      (PageData::save: written on the next tick) and says where the result landed.
//   4. The board draws the result layer from that (moverbase::_overLayer: the best line, the
//      badge of a new record); its buttons call the hook's `play_again` (playAgain: a new game
//      scene of the same mode) and `leave` (leaveGame: the mode page), as the back buttons of
//      the start overlay and the board do.
// Boards made elsewhere (the demo board of the title and mode pages, the previews of the start
// overlays and help pages) have no hook: their games keep nothing.

#include "engine/runtime/EventKeyboard.h"
#include "engine/scene/Layer.h"
#include "game/tiles/game_over.h"

class ZebScene;
class moverbase;

class PageMover : public engine::Layer {
public:
    /// The page factory: scene "PageMover" holding a new page of the mode in `page_next_gm`.
    static ZebScene* createScene();

    /// Builds the arrangement of the mode; false when the layer itself cannot start.
    bool init() override;
    /// Enters the stage, then asks the ad policy (zeb_adShowAd) once.
    void onEnter() override;
    void onExit() override;

    /// The scene the page is in.
    ZebScene* getZebScene() const;

    /// The hook this page installs on its boards: enterResult, playAgain, leaveGame.
    static game_over_hook gameOverHook();
    /// Enters a finished game's result into the records of `mode` and requests a save; where it
    /// landed (nothing kept for gm_demo and gm_duel, a result below the twelfth place, or one
    /// without a tile or metre, which fills no place).
    static game_entry enterResult(game_mode mode, const saveXdata& result);
    /// A new game scene of the same mode (`page_next_gm` unchanged) in place of this one.
    static void playAgain();
    /// The mode page in place of the game scene.
    static void leaveGame();
    /// The first tile board (the only one outside the duel; the lower one in the duel), the
    /// second board (the duel's upper one), the parkour layer; null where the mode has none.
    moverbase* getBoard() const { return _board; }
    moverbase* getSecondBoard() const { return _board2; }
    engine::Layer* getParkour() const { return _parkour; }

private:
    // Gives the boards and the parkour game of the arrangement gameOverHook().
    void installGameOverHook();
    // Desktop keys: the columns of the running board(s), start and retry, back.
    bool onKey(engine::KeyCode key);

    // Owned by the node tree.
    moverbase* _board = nullptr;
    moverbase* _board2 = nullptr;
    engine::Layer* _parkour = nullptr;
};
