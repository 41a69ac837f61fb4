/*
 * Stops a running game behind a two-button card and leads out of it through a countdown or to the
 * mode page. Requests go through page_pauseGame, which shows the card only when a game is in play
 * and no dialog is up. A watcher node on the page joins the same path: lost focus asks for the
 * pause, and regained focus gives the Resume answer, so both ways of resuming end in the same
 * countdown.
 */
#include "game/pages/PagePause.h"

#include "engine/runtime/Application.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/SceneRunner.h"
#include "game/pages/PageMover.h"
#include "game/parkour/parkourbase.h"
#include "game/tiles/moverbase.h"
#include "zeb/scene/ZebDialog.h"

namespace {

bool inPlay(const moverbase* board) { return board && board->running && !board->over; }

void countDown() { zeb_dialogCountdown(3, kPauseCountdownStep, {}); }

void showCard() {
    // Answers are positions in the button list: 1 leaves, any other counts down. The focus handler
    // answers with 0, so reordering the buttons means changing both places.
    zeb_dialogAsk(kPauseTitle, "", {kPauseResume, kPauseModes}, 0, [](int button) {
        if (button == 1) {
            PageMover::leaveGame();
            return;
        }
        countDown();
    });
}

bool pauseCardShows() { return zeb_dialogShownTitle() == kPauseTitle; }

// Listens for the window's focus while the page runs: losing it pauses the game, getting it back
// counts down when the loss was what paused it (a card the player opened stays).
class FocusWatch : public engine::Node {
public:
    explicit FocusWatch(PageMover& page) : page_(page) {}

    void onEnter() override {
        engine::Node::onEnter();
        engine::EventDispatcher* dispatcher = engine::SceneRunner::instance().getEventDispatcher();
        lost_ = dispatcher->addCustomEventListener(engine::Application::kEventBackground, [this](engine::EventCustom*) {
            // Stays false when a dialog was already up, because page_pauseGame then refuses.
            pausedByLoss_ = page_pauseGame(page_);
        });
        // The watch holds its own reference to each listener, so both pointers stay valid until
        // onExit.
        lost_->retain();
        back_ = dispatcher->addCustomEventListener(engine::Application::kEventForeground, [this](engine::EventCustom*) {
            if (pausedByLoss_ && pauseCardShows()) zeb_dialogAnswer(0);
            pausedByLoss_ = false;
        });
        back_->retain();
    }
    void onExit() override {
        // This can be null; then only the removal is skipped, and the references are still
        // released.
        engine::EventDispatcher* dispatcher = engine::SceneRunner::existingDispatcher();
        for (engine::EventListenerCustom** listener : {&lost_, &back_}) {
            if (!*listener) continue;
            if (dispatcher) dispatcher->removeEventListener(*listener);
            (*listener)->release();
            *listener = nullptr;
        }
        engine::Node::onExit();
    }

private:
    PageMover& page_;  // the parent, which outlives its children
    engine::EventListenerCustom* lost_ = nullptr;
    engine::EventListenerCustom* back_ = nullptr;
    bool pausedByLoss_ = false;
};

}  // namespace

bool page_gameInPlay(const PageMover& page) {
    if (inPlay(page.getBoard()) || inPlay(page.getSecondBoard())) return true;
    const auto* parkour = dynamic_cast<const parkourbase*>(page.getParkour());
    return parkour && !parkour->demo && parkour->running && !parkour->over;
}

bool page_pauseGame(PageMover& page) {
    if (!page_gameInPlay(page) || zeb_dialogIsShowing()) return false;
    showCard();
    return true;
}

void page_pauseOnFocusLoss(PageMover& page) {
    auto* watch = new FocusWatch(page);
    // The watch is not in the autorelease pool yet, so a failed one is deleted directly.
    if (!watch->init()) {
        delete watch;
        return;
    }
    watch->autorelease();
    page.addChild(watch);
}
