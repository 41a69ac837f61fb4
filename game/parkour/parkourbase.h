#pragma once
// The parkour game: a runner (a black tile) runs up a four-lane board of generated obstacles
// that scrolls down ever faster; the player drags sideways to change lanes (on the desktop the
// scene host also passes Left/Right and A/D to steer_key). Touching an obstacle ends the run, and so does passing 10 000 m. The result (the
// metres run, with the time) goes to the shared game-over layer and the records.
//
// The layer's design canvas is 768 x 1280 board units, anchored at its middle and stretched to
// the visible area (scale X visible width / 768, scale Y visible height / 1280). The same class
// serves as the self-playing demo in the start overlay (create_auto_mover).
//
// Node tree: background layer (z -10: side strips and four lane-decoration layers), board layer
// (z -9: four lane layers holding the obstacle sprites), top layer (z 8: runner, labels, touch
// ring, effects, buttons, start overlay), and the game-over layer (z 999) once the run ends.
// Main thread only. Once warmed up a running frame allocates nothing: obstacle sprites are
// reused, and the lane change is one retained action started again for each move.

#include <cstdint>
#include <memory_resource>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/scene/Layer.h"
#include "game/common/button_tags.h"
#include "game/parkour/parkou_chessboard.h"
#include "game/parkour/parkour_chess.h"
#include "game/tiles/game_over.h"
#include "kora/hSaveRef.h"

namespace engine {
class Label;
class Sprite;
class Touch;
class Event;
}  // namespace engine
class ZebScene;
class ZebScrollView;
class parkour_lane_move;

/// The plain state of a parkour run (all zero at construction).
struct parkourdata {
    bool demo = false;           ///< the self-playing demo of a start screen
    bool running = false;        ///< the run has started
    bool over = false;           ///< the run ended (crash or finish); freezes the loop
    bool finger_down = false;    ///< a touch is in progress
    bool can_steer = false;      ///< the current touch may move the runner
    int lane = 0;                ///< the runner's lane, 0 to 3
    float speed = 0;             ///< board units per second
    float move_time = 0;         ///< seconds of one lane change: 48 / speed
    float speed_from = 0;        ///< the start of a speed change
    float speed_target = 0;      ///< the end of a speed change
    bool speed_changing = false;
    float speed_change_time = 0; ///< seconds since the speed change started
    float distance = 0;          ///< board units run
    int metres = 0;              ///< distance / 28.35, truncated
    float time = 0;              ///< seconds of running
    int best = 0;                ///< best distance of the records (m), 32767 once passed
    unsigned sway = 0;           ///< 0 to 1023, advanced per frame after 3000 m
    engine::Vec2 touch_point;    ///< world space
    engine::Vec2 drag_start;     ///< world space
    engine::Vec2 runner_start;   ///< the runner's position when the drag started
    float lane_x[4] = {};        ///< lane centres
    float lane_lo[4] = {};       ///< lane left bounds (centre - 84)
    float lane_hi[4] = {};       ///< lane right bounds (centre + 84)
    engine::Vec2 lane_target[4]; ///< where the runner stands in each lane
    __kora__::hSaveRef move_action;  ///< the lane change running on the runner
};

class parkourbase : public engine::Layer, public parkourdata {
public:
    static constexpr float kWidth = 768;
    static constexpr float kHeight = 1280;
    static constexpr float kRunnerY = 100;
    static constexpr float kRunnerW = 156;
    static constexpr float kRunnerH = 256;
    static constexpr int kFinishMetres = 10000;
    /// Tags.
    static constexpr int kBackTag = kOverlayBackTag;
    static constexpr int kStartTag = kOverlayStartTag;
    static constexpr int kOverlayTag = 1993;
    static constexpr int kDistanceTag = 1010;
    static constexpr int kSpeedSignTag = 4386;
    static constexpr int kMoveTag = 0x70A4;
    /// Z-orders in the top layer (the start overlay, the back buttons just above it) and in the
    /// overlay (its shade below everything, the start button above).
    static constexpr int kOverlayZ = 300;
    static constexpr int kBackZ = kOverlayZ + 1;
    static constexpr int kShadeZ = -301;
    static constexpr int kStartZ = 909;

    /// A real game (`demo` false) or a start screen's demo; constructed, initialised and
    /// autoreleased (null when initialisation fails).
    static parkourbase* create(bool demo);

    bool init() override;
    void onEnter() override;
    void update(float dt) override;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    void onTouchCancelled(engine::Touch* touch, engine::Event* event) override;

    /// The scene that holds the layer, or null.
    ZebScene* getZebScene() const;

    /// What the host does with a finished run and where the back and result buttons lead (set
    /// by the game scene host; empty on demos: nothing is kept, the buttons do nothing).
    game_over_hook game_over;

    // The run's steps.
    void u_cdata();            ///< generates the board into the obstacle set
    void u_gshow();            ///< gives obstacles near the screen their sprites
    void u_ghide();            ///< drops obstacles that left the screen below
    void u_point(float dt);    ///< scrolls, counts metres, finishes, wraps decorations, sways
    bool uimpact();            ///< the collision test; true on a crash
    void uaction(bool left);   ///< one lane left or right, when the touch may steer
    void u_cused();            ///< whether the current touch may steer
    void u_gover();            ///< slides the game-over layer in (not on a demo)
    void auto_mover(float dt); ///< the demo's steering

    /// Desktop keys: one lane left or right, as a drag of one lane would. A press during a lane
    /// change is kept and made when the change ends.
    void steer_key(bool left);

    /// The lane the demo's steering would move to now (the runner's own lane when it would stay).
    /// `window` is the part of the world it looks at (the whole screen for a real game).
    int steer_choice(const engine::Rect& window) const;

    /// Starts the run at once, as the start button does (sound included).
    void start_run();

    /// The start screen's demo window: a touch-disabled scroll view of `size` at `centre` (z 101
    /// in `layer`, or `layer` itself when it is a scroll view) with a demo layer that fades out
    /// and restarts whenever it crashes or passes its target distance. Returns the window.
    static engine::Node* create_auto_mover(engine::Node* layer, const engine::Size& size, const engine::Vec2& centre);

    // What tests and the built-in player look at.
    const parkour_chess_set& obstacles() const { return _obstacles; }
    parkour_chess_set& obstacles() { return _obstacles; }
    engine::Sprite* runner() const { return _runner; }
    engine::Node* board_layer() const { return _board; }
    engine::Node* background_layer() const { return _background; }
    engine::Node* lane_layer(int i) const { return _laneLayer[i]; }
    engine::Node* lane_decoration(int i) const { return _laneDeco[i]; }
    engine::Node* top_layer() const { return _top; }
    engine::Node* overlay() const;
    engine::Node* game_over_layer() const { return _overLayer; }
    engine::Label* distance_label() const { return _distanceLabel; }
    engine::Label* best_label() const { return _bestLabel; }
    engine::Node* touch_ring() const { return _ring; }
    engine::Node* drag_indicator() const { return _indicator; }
    bool lane_changing() const { return _moving; }
    /// A demo's new run in place, faded in from nothing: a new board, the runner in a middle lane,
    /// distance, speed, decorations and label back at their start, the effects of the last run
    /// gone. It runs after the start delay. Once the layer has run a few boards this allocates
    /// nothing: sprites, actions and the board's memory are reused.
    void restart_demo();
    /// Metres a demo runs before it restarts (negative: it never restarts); set by the demo window.
    void set_demo_target(float metres) { _demoTarget = metres; }

    /// Puts the run at `units` of distance (tests and benchmarks skip ahead with it): the board
    /// and decorations move there, obstacles below it go, the speed is the one of that distance.
    void skip_to(float units);

protected:
    explicit parkourbase(bool demo_);
    ~parkourbase() override;

private:
    friend class parkour_lane_move;
    void build_layers();
    void build_buttons();
    void build_overlay();
    void build_labels();
    void build_decorations();
    void build_runner();
    void place_decorations();
    void step_demo(float dt);
    void step_speed(float dt);
    void show_speed_sign();
    void best_passed();
    void finish();
    void crash(const parkour_chess& hit);
    void stop_run();
    void stop_blink();
    void after_move(bool left);
    engine::Vec2 in_layer(const engine::Vec2& world) const;
    void place_ring(const engine::Vec2& world);
    void freeze_ring(bool frozen);

    engine::Node* _background = nullptr;
    engine::Node* _board = nullptr;
    engine::Node* _top = nullptr;
    engine::Node* _laneDeco[4] = {};
    engine::Node* _laneLayer[4] = {};
    engine::Node* _laneDecoSprite[4][3] = {};
    engine::Node* _sideSprite[2][4] = {};
    engine::Sprite* _runner = nullptr;
    engine::Node* _indicator = nullptr;
    engine::Node* _ring = nullptr;
    engine::Label* _distanceLabel = nullptr;
    engine::Label* _bestLabel = nullptr;
    engine::Node* _bestBar = nullptr;
    engine::Node* _speedSign = nullptr;
    engine::Node* _overLayer = nullptr;
    std::pmr::unsynchronized_pool_resource _obstaclePool;  // before the set it serves
    parkour_chess_set _obstacles{&_obstaclePool};
    parkou_chessboard _generator;
    std::vector<__kora__::hSaveRef> _spareSprites;  // obstacle sprites to reuse
    __kora__::hSaveRef _moves[2];                  // the two lane-change actions, used in turn
    int _nextMove = 0;
    bool _moving = false;
    int _pendingKey = 0;  // -1 left, +1 right: a key pressed during a lane change
    char _text[24] = {};
    // A demo's cycle: the start delay, the run, the fade out at its end, the fade in of the next.
    enum class DemoPhase { starting, running, fading_out, fading_in };
    DemoPhase _demoPhase = DemoPhase::starting;
    float _demoClock = 0;
    float _demoTarget = -1;
    // The crash's blink on the obstacle it hit, kept for the next crash.
    __kora__::hSaveRef _blink;
    engine::Node* _blinking = nullptr;
};
