// Preview boards that play themselves: the auto circle (start step, auto player, the cycle's end
// with its fade-out, the clearing, the restart with its fade-in).

#include <algorithm>

#include "engine/actions/Actions.h"
#include "engine/runtime/Touch.h"
#include "engine/scene/Sprite.h"
#include "game/common/kept_action.h"
#include "game/tiles/moverbase.h"
#include "kora/hNodeUtils.h"
#include "kora/hRand.h"
#include "kora/hSNode.h"
#include "kora/hTimer.h"
#include "zeb/ZebScreen.h"
#include "zeb/scene/ZebScrollView.h"

// Runs boards that play themselves in a repeating cycle. begin_auto_circle resets a finished board
// and, a second later, autoStart registers u_autoplay with the sound node, which taps the black
// tile of the current row through the board's own touch handler. Once the board is over or past
// its limits, endCycle fades the tiles out, lets end_auto_circle clear them and calls
// begin_auto_circle again under a fade-in. Bits in auto_flags keep these stages from being entered
// twice. auto_wait and auto_limit are static, so the boards share them.
float moverbase::auto_wait = 0;
int moverbase::auto_limit = 27;

namespace {
constexpr int kAutoTag = 1993;
// Room for the tile sprites of every shown row (rows x cells x layers) of any preview.
constexpr std::size_t kFadeListRoom = 512;
}

moverbase* moverbase::create_auto_circle(engine::Node* layer, const engine::Size& size, const engine::Vec2& position) {
    if (!layer) return nullptr;
    ZebScrollView* view = ZebScrollView::create(size);
    if (!view) return nullptr;
    view->setPosition(position);
    view->setTouchEnabled(false);
    __kora__::setAp_mm(view);
    layer->addChild(view, 101);

    auto* board = new moverbase();
    board->preview = 1;
    // A failed board is deleted directly because it has not been handed to the autorelease pool
    // yet; after autorelease() a delete here would free it twice.
    if (!board->init()) {
        delete board;
        return nullptr;
    }
    board->autorelease();
    view->addChild(board);
    board->prepareEffects();
    board->begin_auto_circle();
    board->setPosition(__kora__::ccp_by_ccs(view, 0.5f));
    const engine::Size own = board->getContentSize();
    // The larger ratio makes the board cover the view, cropping the rest: a 600x1000 board in a
    // 300x400 view gets max(0.5, 0.4) = 0.5 and shows as 300x500.
    if (own.width > 0 && own.height > 0) board->setScale(std::max(size.width / own.width, size.height / own.height));
    return board;
}

void moverbase::begin_auto_circle() {
    using namespace engine;
    if (auto_flags & af_pending) return;
    auto_flags |= af_pending;
    if (over) {
        over = 0;
        setGameMode(mode);
        // setGameMode has just set the duel's target to 60; a restarted board plays to duel_target
        // instead.
        if (mode == gm_duel) target = step = duel_target;
    }
    u_cdata();
    if (!cycle_start_run) cycle_start_run = Sequence::create({DelayTime::create(1.0f), CallFunc::create([this] { autoStart(); })});
    rerunAction(this, cycle_start_run.as<Action>());
}

void moverbase::autoStart() {
    if (parent_game && parent_game->running) return;
    running = 1;
    auto_wait = 0;
    // A draw of 0.5 gives 34.5, cut to 34; the limit is never below 27.
    auto_limit = static_cast<int>(__kora__::h_rand_0_1() * 15 + 27);
    __kora__::hSNode::getInstance()->auto_func(this, [this](engine::Node*) {
        const __kora__::hTimer* timer = __kora__::hTimer::peekInstance();
        u_autoplay(timer ? timer->_dt : 0.0f);
    }, kAutoTag, __kora__::hSNode::kFlagKeep);
    // Keeps just the low four bits. A pending mark left set would make the next begin_auto_circle
    // return at once.
    auto_flags &= 0xF;
}

void moverbase::cleanup() {
    engine::Layer::cleanup();
    // A board that leaves the node tree for good (a preview whose overlay went when its game
    // started, any board of a replaced scene) lets its auto player go: the entry would otherwise
    // hold the board, and its tiles, for the rest of the run.
    if (__kora__::hSNode* sound = __kora__::hSNode::peekInstance()) sound->free_func(this, kAutoTag);
}

void moverbase::u_autoplay(float dt) {
    if ((auto_flags & af_paused) || !running || !isRunning()) return;
    if (!auto_touch) {
        auto_touch = engine::Touch::create();
        auto_touches.assign(1, auto_touch.as<engine::Touch>());
        auto_wait = 0;
        auto_touch_started = false;
    }
    // Counts the pause down by frame time: 0.30 s left and a frame of 0.02 s leave 0.28 s and no
    // tap.
    if (auto_wait > dt) {
        auto_wait -= dt;
        return;
    }
    auto_wait = 0;
    // A high score alone does not end the cycle; more than 12 s must have passed too. This branch
    // is reached again on later frames, so without the af_ending check endCycle would keep
    // restarting its sequence.
    if (over || (score > auto_limit && elapsed > 12)) {
        if (auto_flags & af_ending) return;
        endCycle();
        return;
    }
    if (oldest_row == shown_end) return;
    // Taps only when the current row is at most one row from bottom_row and among the shown rows;
    // shown_end itself is one past the last of them.
    const std::uint32_t ahead = current_row.distanceFrom(bottom_row);
    if (ahead > 1 || !current_row.isInMiddle(oldest_row, shown_end) || current_row == shown_end) return;
    line_type& row = rows[current_row];
    chessman_type* black = row.blackCell();
    if (!black || (black->kind != ct_black && black->kind != ct_ice) || !black->layer[0]) return;
    // At 2 rows per second row_time is 0.5 and the pause 0.375 s. Ice is halved after the clamp,
    // so its pause can drop to 0.095 s.
    float wait = std::clamp(0.75f * row_time, 0.19f, 0.5f);
    if (black->kind == ct_ice) wait *= 0.5f;
    auto_wait = wait;

    engine::Touch* touch = auto_touch.as<engine::Touch>();
    const engine::Vec2 at = viewPointOf(*black, 0.25f);
    if (!auto_touch_started) {
        touch->beginAt(0, at.x, at.y);
        auto_touch_started = true;
    } else {
        touch->setPreviousLocationInView(touch->getLocationInView());
        touch->setLocationInView(at);
    }
    onTouchesBegan(auto_touches, nullptr);
}

// Must run before runFade: it gathers the sprites to fade and sets fade_progress back to zero.
void moverbase::fillFadeList(bool clear) {
    fade_list.clear();
    fade_list.reserve(kFadeListRoom);  // once: a cycle's fade then never grows the list
    for (RowPos p = oldest_row; !(p == shown_end); ++p)
        for (chessman_type& cell : rows[p].cells)
            for (Page* page : cell.layer)
                if (page && page->getSprite()) {
                    fade_list.push_back(page->getSprite());
                    if (clear) page->getSprite()->setOpacity(0);
                }
    fade_progress = 0;
}

void moverbase::setFadeOpacity(std::uint8_t opacity) {
    for (engine::Node* n : fade_list) n->setOpacity(opacity);
    if (effects_layer)
        for (engine::Node* child : effects_layer->getChildren()) child->setOpacity(opacity);
}

void moverbase::runFade(bool out) {
    // The fade callback hangs on the first tile sprite, or on the board itself when there are no
    // tiles.
    engine::Node* anchor = fade_list.empty() ? static_cast<engine::Node*>(this) : fade_list.front();
    fade_anchor = anchor;
    __kora__::hSNode::getInstance()->auto_func(anchor, [this, out](engine::Node* n) {
        const __kora__::hTimer* timer = __kora__::hTimer::peekInstance();
        fade_progress += timer ? timer->_dt : 0.0f;
        if (fade_progress > 0.7f) {
            if (!out) setFadeOpacity(255);
            __kora__::hSNode::getInstance()->free_func(n);
            return;
        }
        // Progress stays at or below 0.7 here, so f lies within 0 and 1 and the cast cannot wrap;
        // 0.375 s gives 0.5 and opacity 127. A fade-in reaches about 238 this way, then the branch
        // above sets 255.
        const float f = out ? 1 - fade_progress / 0.75f : fade_progress / 0.75f;
        setFadeOpacity(static_cast<std::uint8_t>(static_cast<int>(f * 255) & 0xFF));
    }, -1, 0);
}

void moverbase::endCycle() {
    using namespace engine;
    auto_flags |= af_ending;
    fillFadeList(false);
    runFade(true);
    // The 0.8 s waits outlast the 0.7 s fades. The restart callback calls begin_auto_circle first,
    // so that fillFadeList gathers the rows of the restarted board. autoStart follows 1 s after
    // that restart, 0.2 s after the last callback here.
    if (!cycle_end_run) cycle_end_run = Sequence::create({
        DelayTime::create(0.8f),
        CallFunc::create([this] { end_auto_circle(); }),
        DelayTime::create(0.02f),
        CallFunc::create([this] {
            begin_auto_circle();
            auto_flags |= af_ending;
            setLayerY(0);
            running = 0;
            fillFadeList(true);
            setFadeOpacity(0);
            runFade(false);
        }),
        DelayTime::create(0.8f),
        CallFunc::create([this] {
            running = 1;
            auto_flags &= 0xF;
        }),
    });
    rerunAction(this, cycle_end_run.as<Action>());
}

void moverbase::end_auto_circle() {
    if (auto_flags & af_cleared) return;
    auto_flags |= af_cleared;
    // Makes the next begin_auto_circle take its reset branch.
    over = 1;
    u_clear();
    fade_list.clear();
    if (tile_layer) {
        tile_layer->removeAllChildrenWithCleanup(true);
        engine::Node* parent = tile_layer->getParent();
        if (parent) {
            const int z = tile_layer->getLocalZOrder();
            // Keeps the layer alive between leaving its parent and being added back at the same
            // z-order.
            tile_layer->retain();
            tile_layer->removeFromParentAndCleanup(true);
            parent->addChild(tile_layer, z);
            tile_layer->release();
        }
    }
    __kora__::hSNode::getInstance()->free_func(this, kAutoTag);
}
