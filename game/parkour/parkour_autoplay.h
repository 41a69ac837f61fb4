#pragma once
// The built-in parkour player: it presses the start button of a waiting parkour game, then
// steers the runner through the real touch path. Whenever the demo's steering would change lanes
// (parkourbase::steer_choice over the whole screen), it puts a finger down at the runner, drags
// it to the chosen lane and lifts it once the runner is there. Demo layers are left to their
// own steering. With `keys` it presses Left and Right instead, as a desktop player would. Main
// thread only; a frame allocates nothing once the game is found.

class parkourbase;

class parkour_autoplayer {
public:
    /// Registers the player as a frame hook of the scene runner (replacing an earlier one).
    static void install(bool keys = false);
    /// Lifts a finger still down and removes the frame hook.
    static void uninstall();
    /// The installed player, or null.
    static parkour_autoplayer* instance();

    explicit parkour_autoplayer(bool keys) : keys_(keys) {}

    /// One frame: start, or move, lift or put down the finger (or press a key).
    void step();

    /// Lane changes asked for so far (drags or key presses).
    int drags() const { return drags_; }

private:
    static constexpr int kTouchId = 60;
    static constexpr int kStartAfter = 30;  // frames the start overlay shows first

    void touch(int phase, float canvasX, float canvasY);
    /// Lifts the finger where it last was, when it is down (without looking at the game, which
    /// may be gone).
    void release();

    bool keys_ = false;
    parkourbase* game_ = nullptr;
    int waiting_ = 0;
    bool down_ = false;
    bool moved_ = false;
    float viewX_ = 0, viewY_ = 0;  // where the finger last was (view pixels)
    int target_ = -1;
    int held_ = 0;
    int drags_ = 0;
};
