#pragma once
// The game scene: the page every game runs in. It reads `page_next_gm` once, when it is built,
// and shows one tile board, the duel's two facing boards (each turned towards its player), or
// the parkour game. Entering the stage asks the ad policy for an ad. A resized window leaves the
// game scene as it is (kept on resize), whatever the game is doing; the other pages are rebuilt.
// P or the window losing its focus pauses a game in play (PagePause.h).

#include "engine/runtime/EventKeyboard.h"
#include "engine/scene/Layer.h"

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
    /// The first tile board (the only one outside the duel; the lower one in the duel), the
    /// second board (the duel's upper one), the parkour layer; null where the mode has none.
    moverbase* getBoard() const { return _board; }
    moverbase* getSecondBoard() const { return _board2; }
    engine::Layer* getParkour() const { return _parkour; }

private:
    // Desktop keys: the columns of the running board(s), start and retry, back, P to pause.
    bool onKey(engine::KeyCode key);

    // Owned by the node tree.
    moverbase* _board = nullptr;
    moverbase* _board2 = nullptr;
    engine::Layer* _parkour = nullptr;
};
