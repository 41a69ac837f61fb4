#include "game/pages/PageMover.h"

#include "engine/runtime/SceneRunner.h"
#include "game/pages/PageKit.h"
#include "game/pages/PageMode.h"
#include "game/parkour/parkourbase.h"
#include "game/records/PageData.h"
#include "game/tiles/moverbase.h"
#include "kora/hNodeUtils.h"
#include "kora/hSNode.h"
#include "zeb/ZebInit.h"
#include "zeb/ZebScreen.h"
#include "zeb/platform/ZebText.h"
#include "zeb/publish/ZebAd.h"
#include "zeb/scene/ZebScene.h"
#include "zeb/scene/ZebScrollView.h"

namespace {

// A clipping frame of `size` with its touch off, anchored in its middle at `position`.
ZebScrollView* addFrame(engine::Layer* page, const engine::Size& size, const engine::Vec2& position) {
    ZebScrollView* view = ZebScrollView::create(size);
    view->setTouchEnabled(false);
    __kora__::setAp_mm(view);
    view->setPosition(position);
    page->addChild(view);
    return view;
}

}  // namespace

ZebScene* PageMover::createScene() {
    ZebScene* scene = page_createScene<PageMover>("PageMover", &PageMover::createScene);
    // A resized window never restarts a game, not even one still on its start overlay: a fresh
    // copy would count as another entry for the ad policy and draw new rows. The game keeps the
    // places it was built with until it leaves for another page.
    if (scene) scene->setKeptOnResize(true);
    return scene;
}

bool PageMover::init() {
    if (!engine::Layer::init()) return false;
    if (page_next_gm == gm_demo)
        __kora__::hSNode::PlayBack("music/sbgmusic.mp3");
    else
        __kora__::hSNode::StopBack();

    const engine::Size visible = zeb_vsSize();
    if (page_next_gm == gm_duel) {
        ZebScrollView* lower = addFrame(this, engine::Size(visible.width, visible.height / 2), zeb_vsAt(0.5f, 0.2495f));
        ZebScrollView* upper = addFrame(this, engine::Size(visible.width, visible.height / 2), zeb_vsAt(0.5f, 0.7505f));
        // Both boards exist before either is set up: each draws its prop selector when it is
        // made, the first one's set-up then draws the shared target and its rows. Each carries
        // its scale into set-up, where its buttons take their screen scale against it.
        moverbase* boards[2] = {new moverbase(), new moverbase()};
        boards[0]->autorelease();
        boards[1]->autorelease();
        boards[0]->opponent = boards[1];
        boards[1]->opponent = boards[0];
        for (moverbase* board : boards) {
            board->setScaleX(visible.height / (2 * visible.width));
            board->setScaleY(visible.width / visible.height);
        }
        // A board that cannot be set up is left to the autorelease pool, and the other with it.
        if (boards[0]->init()) {
            lower->addChild(boards[0], 1);
            boards[0]->setPosition(__kora__::ccp_by_ccs(lower, 0.5f));
            boards[0]->setRotation(-90);
            if (boards[1]->init()) {
                upper->addChild(boards[1], 1);
                boards[1]->setPosition(__kora__::ccp_by_ccs(upper, 0.5f));
                boards[1]->setRotation(90);
                _board = boards[0];
                _board2 = boards[1];
            } else {
                lower->removeChild(boards[0], true);
            }
        }
    } else if (page_next_gm == gm_parkour) {
        // The parkour layer, centred on the visible area; nothing when it cannot start.
        if (parkourbase* parkour = parkourbase::create(false)) {
            addChild(parkour);
            parkour->setPosition(zeb_vsAt(0.5f, 0.5f));
            _parkour = parkour;
        }
    } else {
        ZebScrollView* frame = addFrame(this, visible, zeb_vsAt(0.5f, 0.5f));
        _board = moverbase::create();
        if (_board) {
            frame->addChild(_board);
            _board->setPosition(visible.width / 2, visible.height / 2);
        }
    }
    installGameOverHook();
    page_listenKeys(this, [this](engine::KeyCode key) { return onKey(key); });
    return true;
}

// ---- From a finished game to its record and the next page ----------------------------------------

void PageMover::installGameOverHook() {
    const game_over_hook hook = gameOverHook();
    for (moverbase* board : {_board, _board2})
        if (board) board->game_over = hook;
    if (auto* parkour = dynamic_cast<parkourbase*>(_parkour)) parkour->game_over = hook;
}

game_over_hook PageMover::gameOverHook() {
    game_over_hook hook;
    hook.finished = [](game_mode mode, const saveXdata& result, unsigned) { return enterResult(mode, result); };
    hook.play_again = &PageMover::playAgain;
    hook.leave = &PageMover::leaveGame;
    return hook;
}

game_entry PageMover::enterResult(game_mode mode, const saveXdata& result) {
    PageData* records = PageData::getInstance();
    game_entry entry;
    entry.new_record = records->insert(result, mode);
    records->save();
    if (mode == gm_demo || mode == gm_duel || result.value == 0) return entry;
    // The result goes before every kept one that ranks level with it, so its place is the first
    // of those; when none is left in the list, it fell off the end.
    const PageDataRanking below = pageDataRankingFor(mode);
    const saveXdata* table = records->getSavePdata(mode);
    for (int i = 0; i < kPageDataTableSize; ++i) {
        if (table[i].value != 0 && !below(table[i], result) && !below(result, table[i])) {
            entry.rank = i;
            break;
        }
    }
    return entry;
}

void PageMover::playAgain() { zeb_sceneReplace(PageMover::createScene(), true); }

void PageMover::leaveGame() { zeb_sceneReplace(PageMode::createScene(), true); }

// ---- Keys ----------------------------------------------------------------------------------------

bool PageMover::onKey(engine::KeyCode key) {
    if (page_isGoKey(key))
        return page_press(page_findButton(this, kOverlayStartTag)) || page_press(page_findButton(this, kOverAgainTag));
    if (page_isBackKey(key)) {
        if (page_press(page_findButton(this, kOverBackTag)) || page_press(page_findButton(this, kOverlayBackTag)))
            return true;
        // During play: the first board's own back button (in the duel, the right player's).
        if (_board) {
            if (__kora__::hSNode::lock(true)) _board->pressBack();
            return true;
        }
        if (__kora__::hSNode::lock(true)) leaveGame();
        return true;
    }
    // Parkour: Left and Right (or A and D) move the runner one lane, as a drag of one lane does.
    if (auto* parkour = dynamic_cast<parkourbase*>(_parkour)) {
        using engine::KeyCode;
        if (key == KeyCode::Left || key == KeyCode::A || key == KeyCode::Right || key == KeyCode::D) {
            parkour->steer_key(key == KeyCode::Left || key == KeyCode::A);
            return true;
        }
        return false;
    }
    // In the duel the upper board is turned towards the left end of the screen, the lower one
    // towards the right.
    struct Player {
        moverbase* board;
        page_keyset keys;
    };
    const Player players[] = {{_board2, page_keyset::duel_left}, {_board, _board2 ? page_keyset::duel_right : page_keyset::single}};
    for (const Player& player : players) {
        if (!player.board) continue;
        const int column = page_columnForKey(key, player.board->columns, player.keys);
        if (column < 0) continue;
        player.board->tapColumn(column);
        return true;
    }
    return false;
}

void PageMover::onEnter() {
    engine::Layer::onEnter();
    zeb_adShowAd();
}

void PageMover::onExit() { engine::Layer::onExit(); }

ZebScene* PageMover::getZebScene() const { return dynamic_cast<ZebScene*>(getParent()); }
