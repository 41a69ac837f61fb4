// The play loop: construction, the private clock, the per-frame update with its clocks and speed
// effects, scrolling with the catch-up rule and the miss test, and touch input.

#include <algorithm>
#include <cmath>

#include "engine/actions/Actions.h"
#include "engine/runtime/ActionManager.h"
#include "engine/runtime/GLView.h"
#include "engine/runtime/SceneRunner.h"
#include "engine/runtime/Scheduler.h"
#include "engine/runtime/Touch.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Sprite.h"
#include "game/tiles/moverbase.h"
#include "kora/hNodeUtils.h"
#include "kora/hRand.h"
#include "kora/hTimer.h"
#include "zeb/ZebScreen.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Time scales and speed offsets are built up in float steps and by repeated factors of 0.8, so
// they seldom hit a value exactly. Differences under 0.002 count as equal.
bool near(float a, float b) { return std::fabs(a - b) < 0.002f; }

// This step does not come through the board's private clock, so slowing or speeding the board
// leaves it alone. Without a timer instance it is 0, and what depends on it stands still for the
// frame.
float timerDt() {
    const __kora__::hTimer* timer = __kora__::hTimer::peekInstance();
    return timer ? timer->_dt : 0.0f;
}

}  // namespace

// A board whose init() fails is deleted here and the caller gets null. On success the board is
// autoreleased, so a caller that wants to keep it has to retain it or add it to a parent.
moverbase* moverbase::create() {
    auto* board = new moverbase();
    if (!board->init()) {
        delete board;
        return nullptr;
    }
    board->autorelease();
    return board;
}

moverbase::moverbase() {
    music_id = 0;
    // For a non-negative draw the remainder is 0 to 18, so the result lies between 4 and 22.
    prop_selector = __kora__::h_rand() % 19 + 4;
    // create() takes no mode, so page_next_gm must hold the wanted one before the board is
    // constructed.
    setGameMode(page_next_gm);
}

moverbase::~moverbase() {
    // The preview is a child of this board and goes after it: it must not reach back into a board
    // that is already being torn down.
    if (overlay_preview && overlay_preview->parent_game == this) overlay_preview->parent_game = nullptr;
    if (released_preview && released_preview->parent_game == this) released_preview->parent_game = nullptr;
    // u_clear() hides the shown rows on tile_layer, so it has to run before that layer can be
    // released further down.
    if (tile_layer) u_clear();
    if (own_scheduler) {
        // The global scheduler's callback holds a bare pointer to the private clock. It must be
        // gone before own_scheduler is released, or the next tick would call into a dead object.
        if (global_scheduler) global_scheduler->unscheduleAllForTarget(own_scheduler);
        own_scheduler->unscheduleAllForTarget(own_actions);
        own_scheduler->unscheduleAllForTarget(this);
    }
    if (own_actions) own_actions->removeAllActions();
    // Detach from the private clock before it goes, so the node's own tear-down does not reach it.
    setScheduler(engine::SceneRunner::instance().getScheduler());
    setActionManager(engine::SceneRunner::instance().getActionManager());
    if (own_actions) own_actions->release();
    if (own_scheduler) own_scheduler->release();
    if (global_scheduler) global_scheduler->release();
    if (tile_layer_held && tile_layer) tile_layer->release();
    // The links back are cleared just when they still point here, so a partner that already has a
    // new opponent or preview keeps it.
    if (opponent && opponent->opponent == this) opponent->opponent = nullptr;
    if (parent_game && parent_game->overlay_preview == this) parent_game->overlay_preview = nullptr;
    if (parent_game && parent_game->released_preview == this) parent_game->released_preview = nullptr;
}

// Builds a chain: the global scheduler ticks the private clock, and the clock ticks the board's
// own action manager. A time scale set on the clock therefore changes the board's updates and
// actions together and leaves other scenes at their normal pace. The three retained objects are
// released in the destructor.
void moverbase::createClock() {
    own_scheduler = engine::Scheduler::create();
    own_scheduler->retain();
    own_actions = engine::ActionManager::create();
    own_actions->retain();
    global_scheduler = engine::SceneRunner::instance().getScheduler();
    global_scheduler->retain();
    engine::Scheduler* clock = own_scheduler;
    engine::ActionManager* actions = own_actions;
    global_scheduler->scheduleUpdate(clock, -2147483647, false, [clock](float dt) { clock->update(dt); });
    clock->scheduleUpdate(actions, engine::Scheduler::kPrioritySystem, false, [actions](float dt) { actions->update(dt); });
    setScheduler(clock);
    setActionManager(actions);
}

void moverbase::onEnter() {
    engine::Layer::onEnter();
    // The private clock is itself a target of the global scheduler, so resuming or pausing that
    // one target starts or stops the board's updates and actions together.
    if (global_scheduler && own_scheduler) global_scheduler->resumeTarget(own_scheduler);
}

void moverbase::onExit() {
    engine::Layer::onExit();
    if (global_scheduler && own_scheduler) global_scheduler->pauseTarget(own_scheduler);
}

float moverbase::timeScale() const { return own_scheduler ? own_scheduler->getTimeScale() : 1.0f; }

// ---- Frame ----------------------------------------------------------------------------------------

void moverbase::update(float dt) {
    if (preview && auto_flags != 0) return;
    // dt arrives through the private clock and carries its time scale, while realDt does not.
    // Which of the two a step below gets decides whether speed effects touch it.
    const float realDt = timerDt();
    if (running && !over) {
        // A freeze runs down in real time and holds elapsed and time_used meanwhile. It does not
        // stop the scrolling, since u_point() still runs below.
        if (freeze > 0) {
            freeze -= realDt;
        } else {
            const float scale = timeScale();
            // A sped-up board is charged real time, a slowed one its slowed time, so neither
            // effect costs the player extra seconds. For a real frame of 16 ms, scale 1.5 adds 16
            // ms instead of 24, and scale 0.5 adds 8 ms.
            const float clockDt = (near(scale, 1) || scale > 1) ? realDt : dt;
            elapsed += clockDt;
            time_used += clockDt;
        }
        if (has(sw_time_limit) && time_used >= time_allow) {
            if (timeup_rule) timeup_rule();
            result.time = time_total;
            if (clock_label) clock_label->setString("0.00\"");
            // over was 0 on entry to this block, so it is timeup_rule that decides whether running
            // out of time ends the game. If the rule leaves it at 0, the board plays on.
            if (over) OverLayer(of_timeup);
        }
    }
    if (speed_rule) speed_rule();
    // The new time scale takes effect with the clock's next tick, because the dt passed to
    // u_point() below was scaled before this call.
    u_uprop(dt);
    u_point(dt);
    if (mode == gm_blackout) u_darkness(realDt);
    u_refresh();
    fadeHudOverCaptions(realDt);
}

void moverbase::u_darkness(float realDt) {
    if (!darkness_layer) return;
    // The cycle is 17 whole seconds of elapsed, and seconds 7 to 11 of it are the dark window. At
    // elapsed 24.3 the remainder is 7, so a new window opens.
    const int k = static_cast<int>(elapsed) % 17;
    if (k >= 7 && k <= 11) {
        if (!dark_on) {
            dark_on = true;
            dark_progress = 0;
            dark_len = 5;
        }
        // dark_progress runs from 0 to 1 in five real seconds. Squaring f makes the dark come fast
        // and leave slowly: opacity starts at 0, peaks at progress 0.29 (about 1.5 seconds in,
        // where f * f is 0.5) and is back at 0 at progress 1. The clamp matters when a freeze
        // holds elapsed inside the window: progress then runs past 1 and the opacity stays at 0.
        const double f = std::clamp(1.0 - static_cast<double>(dark_progress), 0.0, 1.0);
        darkness_layer->setVisible(true);
        darkness_layer->setOpacity(static_cast<std::uint8_t>(std::clamp(static_cast<int>(std::sin(f * f * kPi) * 255), 0, 255)));
        dark_progress += realDt / dark_len;
    } else {
        dark_on = false;
        darkness_layer->setVisible(false);
    }
}

// Starting one effect cancels the other, and taking the same one again restarts its five seconds.
// fx_extra is left as it is, so u_uprop() eases from the current speed instead of jumping.
void moverbase::u_bprop(bool faster) {
    if (faster) {
        slow_on = 0;
        fast_on = 1;
        fast_len = 5;
    } else {
        fast_on = 0;
        slow_on = 1;
        slow_len = 5;
    }
    fx_t = 0;
}

// fx_extra is the offset from a time scale of 1: the slow effect heads for -0.5, the fast one for
// +0.5. Each holds its value until the last fifth of its length, then eases back towards 0.
void moverbase::u_uprop(float dt) {
    float s = fx_extra;
    const float realDt = timerDt();
    if (slow_on) {
        const float len = slow_len, q = len * 0.2f;
        // The slow effect is timed in board time, which it slows itself: three seconds of it at
        // scale 0.5 take six real ones.
        fx_t += dt;
        if (fx_t >= len) slow_on = 0;
        if (fx_t + q < len) {
            if (!near(s, -0.5f)) {
                // Below the goal the offset comes back up by at most 0.1 a frame. Up to 0.3 it
                // falls evenly, by 0.5 in q seconds. A larger rest of a fast effect first shrinks
                // by a fifth a frame.
                if (s < -0.5f)
                    s += std::min(-0.5f - s, 0.1f);
                else if (s < 0.3f)
                    s -= 0.5f * dt / q;
                else
                    s *= 0.8f;
            }
        } else if (fx_t < len) {
            // The last fifth of the effect: the offset climbs evenly towards 0, covering 0.5 in q
            // seconds. Values outside the expected range shrink by a fifth a frame.
            if (s < -0.5f)
                s *= 0.8f;
            else if (s < 0)
                s += 0.5f * dt / q;
            else
                s *= 0.8f;
        }
    } else if (fast_on) {
        const float len = fast_len, q = len * 0.2f;
        // The fast effect is timed in real seconds, so it does not shorten itself. With a length
        // of 5, q is 1 and the offset rises by 1 a second, so from 0 it reaches 0.5 after half a
        // second.
        fx_t += realDt;
        if (fx_t >= len) fast_on = 0;
        if (fx_t + q < len) {
            if (!near(s, 0.5f)) {
                if (s < 0.5f)
                    s += realDt / q;
                else
                    s -= std::min(s - 0.5f, 0.2f);
            }
        } else if (fx_t < len) {
            if (s > 0.5f)
                s *= 0.8f;
            else if (s > 0)
                s -= realDt / q;
            else
                s *= 0.8f;
        }
    } else if (!near(s, 0)) {
        // With no effect on, what is left of the offset fades by a fifth a frame.
        s *= 0.8f;
    }
    fx_extra = s;
    if (!near(s, 0) && own_scheduler) own_scheduler->setTimeScale(1 + s);
}

// ---- Scrolling ------------------------------------------------------------------------------------

void moverbase::setLayerY(float y) { tile_layer->setPosition(0, y); }

// scroll_offset is the time already spent on the bottom row. Each pass of the loop either places
// the layer part of the way up that row and stops, or uses up the row's time, moves to the next
// and goes on with the rest. A long frame can thus cross several rows without skipping the miss
// test on any of them.
void moverbase::u_point(float dt) {
    // Until play starts, the clock and the layer are held at zero, but rows are still shown so
    // that the board can be seen.
    if (!running) {
        elapsed = 0;
        setLayerY(0);
        u_showrows();
        return;
    }
    if (over) {
        glideOver(dt);
        return;
    }

    scroll_offset += dt;
    // Bounded: every pass moves the bottom row up by one, and the ring holds 512 rows.
    for (int guard = 0; guard < 1024 && !over; ++guard) {
        // The board has caught up, so no time is carried over. Without sw_tap_scroll the board
        // moves its own target on by one row, and the glide towards it begins with the next frame.
        if (bottom_row == target_row) {
            scroll_offset = 0;
            if (!has(sw_tap_scroll)) ++target_row;
            break;
        }
        line_type& b = rows[bottom_row];
        const std::uint32_t forward = target_row.distanceFrom(bottom_row);
        // Row positions wrap around, so the shorter way round the ring counts. After a rewind the
        // target lies behind the bottom row and the forward distance is close to 512, which comes
        // out here as a small number.
        const std::uint32_t n = std::min(forward, RowPos::kSize - forward);
        // Catch-up rule: each row of backlog cuts 5% off the time for a row. One row behind gives
        // 0.95 of row_time, four rows give 0.8, and at 20 rows the time is zero and the row passes
        // at once.
        const float g = (1 - 0.05f * static_cast<float>(n)) * row_time;
        if (scroll_offset < g) {
            setLayerY(-(b.y + scroll_offset / g * b.cell_h));
            break;
        }
        // Keeps coordinates small enough for float to place rows precisely. rebase() changes no
        // row position, so the loop then takes the same row again.
        if (b.y > 10000) {
            rebase();
            continue;
        }
        // A tap-driven board asks whether the row it is heading for is done. Other boards ask
        // about the row that is just leaving.
        line_type& tested = rows[has(sw_tap_scroll) ? target_row : bottom_row];
        if (tested.isPassable()) {
            passRow(g);
            continue;
        }
        if (!has(sw_tap_scroll)) {
            chessman_type* black = tested.blackCell();
            if (black) func_misss(*black);
            // The swap makes the missed row the target. With bottom 7 and target 8 it gives bottom
            // 8 and target 7, and if the miss ended the game, glideOver() then runs back from row
            // 8 to row 7.
            if (has(sw_rewind)) {
                scroll_offset = 0;
                std::swap(bottom_row, target_row);
                break;
            }
            passRow(g);
            // The time left after the pass goes on in the same frame, now as the glide of a
            // board that is over.
            if (over) glideOver(0);
            continue;
        }
        // A tap-driven board waits at a black tile: no miss, the backlog below it still passes.
        const float passedTop = b.y + b.cell_h;
        // Unlike passRow(), this leaves target_row where it is, so the backlog shrinks by one row
        // with each pass.
        ++bottom_row;
        setLayerY(-passedTop);
        if (bottom_row == target_row) {
            scroll_offset = 0;
            break;
        }
        scroll_offset -= g;
    }
    // A tile forgiven after it scrolled away (gm_lives, gm_blackout, the demo) no longer waits on
    // the board: the current row starts again from the bottom row.
    if (!over && !current_row.isInMiddle(bottom_row, shown_end)) current_row = bottom_row;
    // The current row moves over rows that are done or finish rows.
    while (current_row.isInMiddle(oldest_row, shown_end) && !(current_row == shown_end) && rows[current_row].isPassable())
        ++current_row;
    u_showrows();
    // Rows more than four below the bottom row lose their pictures.
    for (;;) {
        const std::uint32_t below = bottom_row.distanceFrom(oldest_row);
        // A distance of half the ring or more means that the bottom row lies behind the oldest
        // one: one row behind reads as 511. Nothing may be hidden then.
        if (below <= 4 || below >= RowPos::kSize / 2 || oldest_row == shown_end) break;
        u_ghide();
    }
}

// Moves a finished board to rest. While bottom and target differ, it glides between them in
// row_time, up or down. Once they are the same, it closes any remaining gap at the board's speed.
void moverbase::glideOver(float dt) {
    line_type& b = rows[bottom_row];
    if (bottom_row == target_row) {
        const float goal = -b.y;
        const float at = tile_layer->getPositionY();
        const float stepBy = speed * b.cell_h * dt;
        // A step that would reach or overshoot the goal lands on it, so the layer does not swing
        // around it.
        if (std::fabs(goal - at) <= std::max(stepBy, 0.002f))
            setLayerY(goal);
        else
            setLayerY(at + (goal > at ? stepBy : -stepBy));
        return;
    }
    const line_type& t = rows[target_row];
    scroll_offset += dt;
    if (scroll_offset >= row_time) {
        setLayerY(-t.y);
        // From the next call on, the first branch holds the layer at this row.
        bottom_row = target_row;
    } else {
        setLayerY(-(b.y + (t.y - b.y) * scroll_offset / row_time));
    }
}

void moverbase::passRow(float g) {
    const line_type& passed = rows[bottom_row];
    scroll_offset -= g;
    ++bottom_row;
    // The target moves along with the bottom row while it is among the shown rows, so the gap
    // between them, and with it the catch-up factor, stays the same.
    if (target_row.isInMiddle(oldest_row, shown_end) && !(target_row == shown_end)) ++target_row;
    setLayerY(-(passed.y + passed.cell_h));
}

void moverbase::rebase() {
    // Rows and pictures go down by 10000 and the layer goes up by the same amount, so nothing
    // moves on screen. The steps belong together: u_touch() compares row.y with points on the
    // layer, and taps would miss the pictures if one were left out.
    for (line_type& row : rows) {
        row.y -= 10000;
        row.mid_y -= 10000;
    }
    // Everything on the tile layer moves with the rows: pictures, marks, bursts, hints.
    for (engine::Node* child : tile_layer->getChildren()) child->setPositionY(child->getPositionY() - 10000);
    tile_layer->setPositionY(tile_layer->getPositionY() + 10000);
}

void moverbase::u_showrows() {
    chessman_type::the_call_pvoid = this;
    while (shown_end.isInMiddle(oldest_row, target_row + 13)) {
        chessman_type::the_call_pvoid = this;
        // The page size is static and shared by the boards, so it is set again before each row
        // rather than relying on what another board left there.
        Page::__pdx = cell_dw;
        Page::__pdy = cell_dh;
        const RowPos before = shown_end;
        u_gshow_old();
        // No row was added, so trying again would loop forever.
        if (shown_end == before) break;
    }
}

// Shows one more row, generating first when the generated rows are used up. shown_end thus never
// overtakes gen_end.
void moverbase::u_gshow_old() {
    if (shown_end == gen_end) {
        u_gdtop();
        if (shown_end == gen_end) return;  // nothing could be generated
    }
    drawing_row = shown_end;
    rows[shown_end].show(mode, tile_layer);
    ++shown_end;
}

void moverbase::u_ghide() {
    if (oldest_row == shown_end) return;
    rows[oldest_row].hide(tile_layer);
    ++oldest_row;
}

// The positions all jump to gen_end instead of back to zero. Equal positions mean an empty board,
// and rows generated but not yet shown are dropped as well.
void moverbase::u_clear() {
    for (RowPos p = oldest_row; !(p == shown_end); ++p) rows[p].hide(tile_layer);
    oldest_row = shown_end = current_row = target_row = bottom_row = gen_end;
    black_count = 0;
    scroll_offset = 0;
    colour_span_count = 0;
    colour_queue_filled = false;
}

// The order matters: rows must be generated before u_point(0) can show and place them, and the
// hint comes last, when the pictures exist.
void moverbase::u_cdata() {
    u_clear();
    u_gdtop();
    u_point(0);
    u_taphint();
}

// ---- Input ------------------------------------------------------------------------------------------

void moverbase::onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event*) {
    if (!running || over) return;
    for (engine::Touch* touch : touches) {
        if (!touch) continue;
        onTouches(touch);
        // The opponent gets the same touch and finds its own tile for it. Calling onTouches()
        // directly keeps it from handing the touch back to this board.
        if (opponent && opponent->running && !opponent->over) opponent->onTouches(touch);
    }
}

void moverbase::onTouches(engine::Touch* touch) {
    using namespace engine;
    if (markers[0]) {
        const std::size_t index = static_cast<std::size_t>(marker_index);
        Node* marker = markers[index].as<Node>();
        auto* hide = marker_hides[index].as<Action>();
        // Eight markers are used in turn, so quick taps each get their own. The ninth tap takes
        // the first marker again, which is why its hide action is stopped before it is run anew.
        marker_index = (marker_index + 1) % 8;
        const bool duel = mode == gm_duel;
        const float scale = preview ? (duel ? 0.4f : 0.6f) : (duel ? 0.6f : 1.0f);
        __kora__::__reset_scale_from_wrold(marker, scale, scale);
        if (Node* parent = marker->getParent()) marker->setPosition(parent->convertToNodeSpace(touch->getLocation()));
        marker->setVisible(true);
        marker->resume();
        marker->stopAction(hide);
        marker->runAction(hide);
    }
    if (!u_touch(touch)) return;
    chessman_type& cell = *touched_cells;
    // Speed tiles are handled before the strict-row test, so they work in any shown row. Marking
    // the tile done keeps the switch below from applying it twice.
    if (cell.kind == ct_faster || cell.kind == ct_slower) {
        if (cell.kind == ct_faster)
            func_propa(cell);
        else
            func_propd(cell);
        cell.kind = ct_done;
    }
    // When current_row equals shown_end, no shown row is current and the restriction is lifted.
    if (has(sw_strict_row) && !(touched_row == current_row) && !(current_row == shown_end)) return;
    switch (cell.kind) {
        case ct_black: func_black(cell); break;
        case ct_white: func_white(cell); break;
        case ct_ice: func_barrr(cell); break;
        case ct_faster: func_propa(cell); break;
        case ct_slower: func_propd(cell); break;
        default: break;
    }
}

// Finds the cell under a touch and leaves it in touched_cells, touched_column and touched_row.
// These are meaningful together just when it returns true.
bool moverbase::u_touch(engine::Touch* touch) {
    touched_cells = nullptr;
    touched_column = -1;
    if (!tile_layer) return false;
    const engine::Vec2 p = tile_layer->convertToNodeSpace(touch->getLocation());
    if (p.x < 0) return false;
    for (RowPos r = oldest_row; !(r == shown_end); ++r) {
        line_type& row = rows[r];
        // Rows are walked upwards, so once one starts above the point, no later row can contain
        // it.
        if (row.y > p.y) break;
        if (p.y > row.y + row.cell_h) continue;
        // A row has cells 0 to 5, so 6 stands for no cell when the width is zero. With cells 160
        // wide, x = 250 gives column 1.
        const int column = row.cell_w > 0 ? static_cast<int>(p.x / row.cell_w) : 6;
        if (column <= 5 && row.cells[static_cast<std::size_t>(column)].kind != ct_none) {
            touched_cells = &row.cells[static_cast<std::size_t>(column)];
            touched_column = column;
            touched_row = r;
            return true;
        }
        // The touch is level with a row but on none of its cells. The flag records that, while
        // touched_row keeps its old value.
        touched_column = column | kBesideCells;
        break;
    }
    return false;
}

engine::Vec2 moverbase::viewPointOf(const chessman_type& cell, float fy) const {
    const Page* page = cell.layer[0];
    engine::Vec2 world;
    if (page && page->getSprite()) {
        const engine::Sprite* s = page->getSprite();
        world = s->convertToWorldSpace(__kora__::ccp_by_ccs(s, 0.5f, fy));
    }
    const engine::GLView* view = engine::SceneRunner::instance().getGLView();
    return view ? view->convertDesignToView(world) : world;
}

namespace {

// Where "FAST" and "SLOW" stand in a speed tile's picture (content/generator/Art.cpp), as
// fractions of its width and of its height up from the bottom, with the text's outline.
constexpr float kCaptionLeft = 0.2f, kCaptionRight = 0.8f, kCaptionBottom = 0.18f, kCaptionTop = 0.29f;
// A HUD piece's opacity while a caption passes under it, and the time it takes to fade
// (a caption that comes this soon counts as under the piece already, so the piece is a ghost
// by the time it arrives, even on a fast board).
constexpr float kGhostOpacity = 56;
constexpr float kFadeSeconds = 0.06f;

// Taking the minimum and the absolute difference of two opposite corners keeps the size positive
// when a node is mirrored.
engine::Rect worldBoxOf(const engine::Node* node, const engine::Rect& local) {
    const engine::Vec2 a = node->convertToWorldSpace(local.origin);
    const engine::Vec2 b = node->convertToWorldSpace(engine::Vec2(local.maxX(), local.maxY()));
    return engine::Rect(std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y));
}

// Moves the node's opacity toward `target` by at most `step`.
void fadeToward(engine::Node* node, float target, float step) {
    const float now = node->getOpacity();
    if (now == target) return;
    const float next = now < target ? std::fmin(target, now + step) : std::fmax(target, now - step);
    node->setOpacity(static_cast<std::uint8_t>(std::lround(next)));
}

}  // namespace

// Returns a bit mask in which bit i stands for boxes[i]. Captions over boxes 0 and 2 give 5. Boxes
// whose bit is not set in live are not tested.
unsigned moverbase::captionsUnder(const HudBoxes& boxes, unsigned live, float aheadSeconds) const {
    unsigned under = 0;
    for (RowPos p = oldest_row; !(p == shown_end); ++p)
        for (const chessman_type& cell : rows[p].cells) {
            if (cell.kind != ct_faster && cell.kind != ct_slower) continue;
            const Page* page = cell.layer[0];
            const engine::Sprite* s = page ? page->getSprite() : nullptr;
            if (!s) continue;
            const engine::Size size = s->getContentSize();
            const engine::Rect tile = worldBoxOf(s, engine::Rect(0, 0, size.width, size.height));
            const engine::Rect caption = worldBoxOf(
                s, engine::Rect(kCaptionLeft * size.width, kCaptionBottom * size.height,
                                (kCaptionRight - kCaptionLeft) * size.width, (kCaptionTop - kCaptionBottom) * size.height));
            // Where it will have come within `aheadSeconds`, whichever way the board runs.
            const float ahead = aheadSeconds * speed * timeScale() * tile.size.height;
            // At speed 5, time scale 1 and a tile height of 200, 0.06 seconds ahead is 60 units,
            // added both below and above the caption.
            const engine::Rect reach(caption.minX(), caption.minY() - ahead, caption.size.width, caption.size.height + 2 * ahead);
            for (std::size_t i = 0; i < boxes.size(); ++i)
                if ((live >> i & 1u) != 0 && reach.intersectsRect(boxes[i])) under |= 1u << i;
        }
    return under;
}

void moverbase::fadeHudOverCaptions(float realDt) {
    if (preview || isDemo()) return;
    auto content = [](const engine::Node* n) { return n ? engine::Rect(engine::Vec2(), n->getContentSize()) : engine::Rect(); };
    const std::array<engine::Node*, 4> pieces = {score_label, lives_label, heart, hud_back};
    const HudBoxes local = {score_label ? score_label->getGlyphBox() : engine::Rect(),
                            lives_label ? lives_label->getGlyphBox() : engine::Rect(), content(heart), content(hud_back)};
    // Once the game is over the result layer takes the HUD whole, at once.
    HudBoxes boxes{};
    unsigned live = 0;
    for (std::size_t i = 0; i < pieces.size(); ++i)
        if (!over && pieces[i] && pieces[i]->isVisible()) {
            boxes[i] = worldBoxOf(pieces[i], local[i]);
            live |= 1u << i;
        }
    // A board that is not running does not scroll, so it needs no look ahead. With live at 0, as
    // after the end, each piece heads for full opacity.
    const unsigned under = live != 0 ? captionsUnder(boxes, live, running ? kFadeSeconds : 0.0f) : 0;
    // The way from 255 to 56 is 199 steps in 0.06 seconds, about 55 in a frame of 1/60 second, so
    // a piece is faded after four frames. A step of 255 completes the change in one.
    const float step = over ? 255.0f : (255 - kGhostOpacity) / kFadeSeconds * realDt;
    for (std::size_t i = 0; i < pieces.size(); ++i)
        if (pieces[i]) fadeToward(pieces[i], (under >> i & 1u) != 0 ? kGhostOpacity : 255.0f, step);
}

// Turns a column choice into a made-up touch in the middle of that cell of the current row. It
// goes through onTouchesBegan(), so the same rules hold as for a finger, and an opponent sees it
// too.
void moverbase::tapColumn(int c) {
    if (c < 0 || c >= columns || current_row == shown_end) return;
    line_type& row = rows[current_row];
    if (row.isSpecial()) return;
    chessman_type& cell = row.cells[static_cast<std::size_t>(c)];
    // Without a picture, viewPointOf() would return a point made from the origin, not from the
    // cell.
    if (!cell.layer[0]) return;
    if (!key_touch) key_touch = engine::Touch::create();
    auto* touch = key_touch.as<engine::Touch>();
    const engine::Vec2 at = viewPointOf(cell, 0.5f);
    touch->beginAt(0, at.x, at.y);
    std::vector<engine::Touch*>& list = key_touches;
    list.assign(1, touch);
    onTouchesBegan(list, nullptr);
}
