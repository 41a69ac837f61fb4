/*
 * Plays the game one frame at a time by feeding synthetic input to the engine's event dispatcher.
 * The frame hook calls step(), which looks the game up afresh in the running scene and then acts
 * on state kept between frames: still waiting, finger down, dragged, held. touch() turns board
 * positions into view pixels and remembers the last one, which is what release() lifts the finger
 * at. install() clears the previous player and hook before setting new ones.
 */
#include "game/parkour/parkour_autoplay.h"

#include <memory>

#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/GLView.h"
#include "engine/runtime/SceneRunner.h"
#include "engine/scene/Scene.h"
#include "game/parkour/parkourbase.h"

namespace {

std::unique_ptr<parkour_autoplayer> g_player;
int g_hook = -1;

// Depth-first search for the first game whose demo flag is off; a demo game is skipped together
// with its subtree. Depth counts levels below the direct children, so the 3 passed by step()
// reaches four levels under the scene.
parkourbase* find_game(engine::Node* node, int depth) {
    for (engine::Node* child : node->getChildren()) {
        if (auto* game = dynamic_cast<parkourbase*>(child)) {
            if (!game->demo) return game;
            continue;
        }
        if (depth > 0)
            if (parkourbase* game = find_game(child, depth - 1)) return game;
    }
    return nullptr;
}

enum { kDown, kMove, kUp };

}  // namespace

void parkour_autoplayer::install(bool keys) {
    uninstall();
    g_player = std::make_unique<parkour_autoplayer>(keys);
    g_hook = engine::SceneRunner::instance().addFrameHook([] {
        if (g_player) g_player->step();
    });
}

void parkour_autoplayer::uninstall() {
    // The hook goes before the player, and the finger is lifted while the player still holds its
    // position.
    if (g_hook >= 0) engine::SceneRunner::instance().removeFrameHook(g_hook);
    g_hook = -1;
    if (g_player) g_player->release();
    g_player.reset();
}

void parkour_autoplayer::release() {
    if (!down_) return;
    down_ = false;
    if (engine::EventDispatcher* dispatcher = engine::SceneRunner::instance().getEventDispatcher()) {
        int id = kTouchId;
        float x = viewX_, y = viewY_;
        dispatcher->handleTouchesEnd(1, &id, &x, &y);
    }
}

parkour_autoplayer* parkour_autoplayer::instance() { return g_player.get(); }

void parkour_autoplayer::touch(int phase, float canvasX, float canvasY) {
    engine::SceneRunner& runner = engine::SceneRunner::instance();
    engine::EventDispatcher* dispatcher = runner.getEventDispatcher();
    engine::GLView* view = runner.getGLView();
    if (!dispatcher || !view) return;
    // Needs game_ set: the point goes from the game's own space through world space to view
    // pixels.
    const engine::Vec2 at = view->convertDesignToView(game_->convertToWorldSpace(engine::Vec2(canvasX, canvasY)));
    int id = kTouchId;
    float x = at.x, y = at.y;
    viewX_ = x;
    viewY_ = y;
    if (phase == kDown) dispatcher->handleTouchesBegin(1, &id, &x, &y);
    else if (phase == kMove) dispatcher->handleTouchesMove(1, &id, &x, &y);
    else dispatcher->handleTouchesEnd(1, &id, &x, &y);
}

void parkour_autoplayer::step() {
    engine::Scene* scene = engine::SceneRunner::instance().getRunningScene();
    parkourbase* game = scene ? find_game(scene, 3) : nullptr;
    if (game != game_) {
        release();  // a finger left on a game that went would stay down for good
        game_ = game;
        waiting_ = 0;
        moved_ = false;
    }
    if (!game_ || game_->over) {
        if (game_ && down_) touch(kUp, 0, 0);
        down_ = false;
        return;
    }
    // The equality test lets the press happen once, on the 30th waiting frame; waiting_ restarts
    // only when the found game changes.
    if (!game_->running) {
        // The start button, pressed as a finger would.
        if (++waiting_ == kStartAfter) {
            if (engine::Node* overlay = game_->overlay())
                if (engine::Node* start = overlay->getChildByTag(parkourbase::kStartTag)) {
                    const engine::Vec2 p = game_->convertToNodeSpace(start->convertToWorldSpace(
                        engine::Vec2(start->getContentSize().width / 2, start->getContentSize().height / 2)));
                    touch(kDown, p.x, p.y);
                    touch(kUp, p.x, p.y);
                }
        }
        return;
    }
    constexpr float kLowY = 150;  // low on the board, where a drag steers
    if (down_) {
        // A drag spans several frames: from lane 1 to 2 the finger goes down at lane_x[1], moves
        // to lane_x[2] on the next step and is lifted there later.
        if (!moved_) {
            touch(kMove, game_->lane_x[target_], kLowY);
            moved_ = true;
            return;
        }
        // Held until the runner stands in the chosen lane (the game walks it there).
        if ((game_->lane == target_ && !game_->lane_changing()) || ++held_ > 60) {
            // held_ grows only while the runner has not arrived, so the finger is lifted on the
            // 61st such check at the latest.
            touch(kUp, game_->lane_x[target_], kLowY);
            down_ = false;
        }
        return;
    }
    const engine::Rect screen(game_->convertToWorldSpace(engine::Vec2(0, 0)),
                              engine::Size(parkourbase::kWidth * game_->getScaleX(), parkourbase::kHeight * game_->getScaleY()));
    const int to = game_->steer_choice(screen);
    if (to == game_->lane || game_->lane_changing()) return;
    ++drags_;
    if (keys_) {
        if (engine::EventDispatcher* dispatcher = engine::SceneRunner::instance().getEventDispatcher()) {
            // Press and release go out in the same frame and leave down_ false, so the next step
            // chooses afresh.
            const engine::KeyCode key = to < game_->lane ? engine::KeyCode::Left : engine::KeyCode::Right;
            dispatcher->dispatchKeyboardEvent(key, true);
            dispatcher->dispatchKeyboardEvent(key, false);
        }
        return;
    }
    target_ = to;
    held_ = 0;
    touch(kDown, game_->lane_x[game_->lane], kLowY);
    down_ = true;
    moved_ = false;
}
