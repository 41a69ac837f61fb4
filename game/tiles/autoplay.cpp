#include "game/tiles/autoplay.h"

#include <memory>

#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/GLView.h"
#include "engine/runtime/SceneRunner.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "game/common/button_tags.h"
#include "game/tiles/moverbase.h"

namespace {

std::unique_ptr<tile_autoplayer> g_player;
int g_hook = -1;
bool g_delivering = false;

// Frames after which a tap that left its tile waiting is tried again.
constexpr int kRetryFrames = 30;

// Touch ids of the player's fingers start here, away from the mouse (0) and real fingers.
constexpr int kFirstTouchId = 40;

void send(bool begin, int id, float x, float y) {
    engine::EventDispatcher* dispatcher = engine::SceneRunner::instance().getEventDispatcher();
    if (!dispatcher) return;
    if (begin)
        dispatcher->handleTouchesBegin(1, &id, &x, &y);
    else
        dispatcher->handleTouchesEnd(1, &id, &x, &y);
}

void findBoards(engine::Node* node, moverbase** out, int& count, int capacity) {
    for (engine::Node* child : node->getChildren()) {
        if (count >= capacity) return;
        if (auto* board = dynamic_cast<moverbase*>(child)) {
            if (!board->preview) out[count++] = board;
            continue;  // a board's own children hold only its previews
        }
        findBoards(child, out, count, capacity);
    }
}

}  // namespace

void tile_autoplayer::install(const Settings& settings) {
    uninstall();
    g_player = std::make_unique<tile_autoplayer>(settings);
    g_hook = engine::SceneRunner::instance().addFrameHook([] {
        if (!g_player) return;
        g_delivering = true;
        g_player->step();
        g_delivering = false;
    });
}

void tile_autoplayer::uninstall() {
    if (g_hook >= 0) engine::SceneRunner::instance().removeFrameHook(g_hook);
    g_hook = -1;
    // A finger left down would stay down on the dispatcher for good, taking one of the touches
    // the device allows.
    if (g_player) {
        g_delivering = true;
        g_player->release();
        g_delivering = false;
    }
    g_player.reset();
}

tile_autoplayer* tile_autoplayer::instance() { return g_player.get(); }

bool tile_autoplayer::delivering() { return g_delivering; }

void tile_autoplayer::collect() {
    moverbase* found[kMaxBoards] = {};
    int n = 0;
    if (engine::Scene* scene = engine::SceneRunner::instance().getRunningScene()) findBoards(scene, found, n, kMaxBoards);
    // Keep the tracks of boards that are still there, in the order found.
    Track next[kMaxBoards];
    for (int i = 0; i < n; ++i) {
        next[i].board = found[i];
        for (int j = 0; j < count_; ++j)
            if (tracks_[j].board == found[i]) next[i] = tracks_[j];
    }
    // A touch left down on a board that went still has to end.
    for (int j = 0; j < count_; ++j) {
        bool kept = false;
        for (int i = 0; i < n; ++i) kept = kept || next[i].board == tracks_[j].board;
        if (!kept && tracks_[j].down) send(false, kFirstTouchId + j, tracks_[j].x, tracks_[j].y);
    }
    for (int i = 0; i < kMaxBoards; ++i) tracks_[i] = next[i];
    count_ = n;
}

bool tile_autoplayer::tappable(const moverbase& board) {
    return board.running && !board.over && !(board.current_row == board.shown_end);
}

void tile_autoplayer::release() {
    for (int i = 0; i < count_; ++i)
        if (tracks_[i].down) {
            send(false, kFirstTouchId + i, tracks_[i].x, tracks_[i].y);
            tracks_[i].down = false;
        }
}

void tile_autoplayer::step() {
    release();
    collect();
    for (int i = 0; i < count_; ++i) play(tracks_[i], kFirstTouchId + i);
}

void tile_autoplayer::play(Track& t, int id) {
    moverbase& board = *t.board;
    if (board.over) return;
    if (!board.running) {
        if (!board.has(moverbase::sw_play) || ++t.waiting < settings_.start_after) return;
        // Press the start button with a touch, as a player does (so a recorded run replays).
        engine::Node* start = board.overlay_layer ? board.overlay_layer->getChildByTag(kOverlayStartTag) : nullptr;
        if (!start || !start->isRunning() || t.waiting > settings_.start_after + 30) {
            board.startGame();
            return;
        }
        if (t.waiting != settings_.start_after) return;
        const engine::Size size = start->getContentSize();
        const engine::Vec2 centre = start->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2));
        const engine::GLView* view = engine::SceneRunner::instance().getGLView();
        const engine::Vec2 point = view ? view->convertDesignToView(centre) : centre;
        t.x = point.x;
        t.y = point.y;
        t.down = true;
        send(true, id, point.x, point.y);
        return;
    }
    if (!tappable(board)) return;
    // The lowest waiting row still on the board: a tile forgiven after it scrolled away stays the
    // board's current row, but nobody can tap it any more.
    moverbase::RowPos at = board.current_row;
    if (!at.isInMiddle(board.bottom_row, board.shown_end)) at = board.bottom_row;
    while (!(at == board.shown_end) && board.rows[at].isPassable()) ++at;
    if (at == board.shown_end) return;
    if (at.get() != t.row) {
        t.row = at.get();
        t.seen = 0;
        t.handled = false;
        t.leftAlone = false;
        t.sinceTap = 0;
    }
    if (t.leftAlone) return;
    // A tap that did not take (a finger too many for the device, a touch the page kept) is
    // tried again after a while.
    if (t.handled && ++t.sinceTap < kRetryFrames) return;
    t.handled = false;
    t.sinceTap = 0;
    line_type& row = board.rows[at];
    chessman_type* black = row.blackCell();
    if (!black || !black->layer[0] || (black->kind != ct_black && black->kind != ct_ice)) return;
    // Tappable once the tile's centre is in the lower 70 % of the board, measured along its scroll
    // (so also on a turned board): a player does not tap tiles under the top buttons.
    engine::Sprite* tile = black->layer[0]->getSprite();
    const engine::Vec2 world = tile->convertToWorldSpace(engine::Vec2(tile->getContentSize().width / 2, tile->getContentSize().height / 2));
    const engine::Node* along = board.board_layer ? static_cast<const engine::Node*>(board.board_layer) : &board;
    const engine::Vec2 local = along->convertToNodeSpace(world);
    const engine::Size size = along->getContentSize();
    if (local.x < 0 || local.x > size.width || local.y < 0 || local.y > size.height * 0.7f) return;
    if (++t.seen < settings_.tap_delay) return;

    chessman_type* cell = black;
    if (black->kind == ct_black) {
        ++t.decided;
        if (settings_.miss_every > 0 && t.decided % settings_.miss_every == 0) {
            ++skipped_;
            t.handled = true;
            if (!board.has(moverbase::sw_tap_scroll)) {
                t.leftAlone = true;  // let it scroll away
                return;
            }
            cell = nullptr;
            for (chessman_type& c : row.cells)
                if (c.kind == ct_white && c.layer[0]) {
                    cell = &c;
                    break;
                }
            if (!cell) return;
        } else {
            ++tapped_;
        }
    } else {
        t.seen = 0;  // ice: tapped again once it has turned black
    }
    engine::Sprite* s = cell->layer[0]->getSprite();
    // A quarter up the tile, as the preview's player taps: on the turned board of gm_reverse the
    // lowest row sits under the back button, and this point keeps clear of it.
    const engine::Vec2 centre = s->convertToWorldSpace(engine::Vec2(s->getContentSize().width / 2, s->getContentSize().height / 4));
    const engine::GLView* view = engine::SceneRunner::instance().getGLView();
    const engine::Vec2 point = view ? view->convertDesignToView(centre) : centre;
    t.x = point.x;
    t.y = point.y;
    t.down = true;
    if (cell == black && black->kind == ct_black) t.handled = true;
    send(true, id, point.x, point.y);
}
