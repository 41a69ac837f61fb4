#pragma once
// The built-in player: taps the black tiles of every tile board in the running scene through the
// real touch path (a touch begins a quarter up the tile, on its middle line, a few frames after
// the tile becomes tappable, and ends one frame later), so long games need no input file. It taps
// the start button of a waiting board, plays both boards of a duel and the attract demo, and
// leaves preview boards to their own auto player.
//
// `miss_every` N > 0 makes it skip its N-th tile and every N-th after it: on a free-scrolling board
// the tile scrolls away untapped (a miss), on a tap-driven board (where a tile cannot be missed)
// it taps a white tile of that row instead. Main thread only; once its boards are found a frame
// allocates nothing.

#include <cstdint>

class moverbase;

class tile_autoplayer {
public:
    struct Settings {
        int miss_every = 0;    ///< skip the N-th tile and every N-th after it (0: never)
        int start_after = 30;  ///< frames a waiting board shows its start overlay before it starts
        int tap_delay = 3;     ///< frames between a tile becoming tappable and its touch
    };

    /// Registers the player as a frame hook of the scene runner (replacing an earlier one).
    static void install(const Settings& settings);
    /// Lifts the fingers still down and removes the frame hook.
    static void uninstall();
    /// The installed player, or null.
    static tile_autoplayer* instance();

    explicit tile_autoplayer(const Settings& settings) : settings_(settings) {}

    /// One frame: ends last frame's touches, then starts, taps or skips on every board.
    void step();

    /// True while the player's touches are being delivered: they go out at the start of a frame,
    /// after the scene runner counted it, where a host's touches come before it.
    static bool delivering();

    /// Tiles tapped and tiles skipped so far, over all boards.
    int tapped() const { return tapped_; }
    int skipped() const { return skipped_; }

private:
    static constexpr int kMaxBoards = 4;
    struct Track {
        moverbase* board = nullptr;
        std::uint32_t row = 0xFFFFFFFF;  // the current row last seen
        int seen = 0;                    // frames the row has been tappable
        bool handled = false;            // the row was tapped or skipped
        int sinceTap = 0;                // frames since, while the row still waits
        bool leftAlone = false;          // the row is skipped: it scrolls away untapped
        int waiting = 0;                 // frames the board has waited for its start
        int decided = 0;                 // tiles decided on (tapped or skipped)
        bool down = false;               // a touch is down and ends next frame
        float x = 0, y = 0;              // where it is down (view pixels)
    };

    void collect();
    void release();
    void play(Track& track, int id);
    static bool tappable(const moverbase& board);

    Settings settings_;
    Track tracks_[kMaxBoards];
    int count_ = 0;
    int tapped_ = 0;
    int skipped_ = 0;
};
