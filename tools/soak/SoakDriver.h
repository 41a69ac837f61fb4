#pragma once
// The soak run: drives the whole program, as a player would, through every mode in turn for a
// given time and watches its memory.
//
// Round after round, for each mode: title page -> play -> mode page -> the mode's button -> the
// game, played to its end by a built-in player -> play again -> the second game to its end ->
// back to the mode page -> back to the title. Every button is pressed by a touch at its centre,
// delivered through the engine's touch dispatch as the host delivers a finger. The built-in
// players (tiles and parkour) play only while a game page runs: on the other pages they would tap
// the attract demo through the buttons in front of it. The tile player skips every N-th tile
// (--autoplay-miss, default 12), so that endless modes end.
//
// After each game it samples the resident memory and the engine's count of live objects (apart
// from the tile sprites the pools keep for the whole run, counted on their own); at each return
// to the title page it samples them again, with the board of the last game gone.
//
// The first round is the warm-up (caches fill, pools grow to what the modes need). The run fails
// when, after it, the live objects at the title page pass their warm-up level, or the resident
// memory passes its warm-up peak by more than a small bound; also when a page does not answer a
// press, a game page is left before its result, or a game does not end; and when the run stops
// before the soak's time is up (a --frames limit, the window closed), whatever it saw until then.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace engine {
class OptionTable;
class Scene;
}  // namespace engine

class SoakDriver {
public:
    struct Settings {
        double minutes = 60;  ///< wall-clock minutes; the run ends at the first title page after that
        std::string logPath;  ///< one line per sample (empty: standard output only)
    };
    /// The group "soak" of `table`: "--minutes M" and "--log FILE", read into `out` (which must
    /// outlive the table).
    static void declare(engine::OptionTable& table, Settings& out);

    /// Watches every frame of the scene runner from now on (a frame hook) and ends the runner
    /// when done.
    explicit SoakDriver(const Settings& settings);
    ~SoakDriver();
    SoakDriver(const SoakDriver&) = delete;
    SoakDriver& operator=(const SoakDriver&) = delete;

    /// Once the host has stopped running (its exit status `hostStatus`): the program's exit
    /// status, 0 when the soak ran its time and held its bounds. A run that stopped before the
    /// soak was done fails, with the verdict on what it saw or the word that no game finished.
    int conclude(int hostStatus);

private:
    // One frame: looks at the running page and presses the next button.
    void onFrame(long frame);

    struct Sample {
        long game;           // games finished so far
        int round;           // 0 is the warm-up
        int mode;            // index in the round's modes
        bool atTitle;        // taken at the title page (else at a game's result)
        std::int64_t rssKb;
        std::int64_t live;    // live engine objects, the pools' tile sprites not counted
        std::int64_t pooled;  // tile sprites the pools have made
    };
    void fail(const std::string& why);
    // Ends the runner (while it still runs) and judges the samples.
    void finish();
    // The verdict on the samples so far: the summary line, then a failure when a bound broke.
    void judge();
    void sample(bool atTitle);
    // Presses the visible button with `tag` on the running page; false when there is none.
    bool press(int tag);
    // The built-in players play while a game runs, and only then.
    void playOnlyIn(bool game);
    // The next step of the plan, once the page it needs is there.
    void advance(long frame);

    double minutes_;
    int hook_ = -1;
    std::FILE* log_ = nullptr;
    std::chrono::steady_clock::time_point start_;
    std::vector<Sample> samples_;
    bool failed_ = false, done_ = false;
    bool hostStopped_ = false;  // the host's frame loop is over: nothing to end
    long lastFrame_ = 0;

    // Where the plan stands: the round, the mode of this round, the step of its visit.
    int round_ = 0, modeIndex_ = 0, step_ = 0;
    long games_ = 0;
    engine::Scene* pressedOn_ = nullptr;  // the page the last press was made on
    int pressedTag_ = 0;
    long pressedAt_ = -1;                 // frame of the last press
    int presses_ = 0;                     // presses of the same button so far
    long stepStarted_ = 0;                // frame the step began waiting for its page
    long since_ = -1;                     // frame the awaited page appeared
    long resultSince_ = -1;               // frame the game's result appeared
    long upAt_ = -1;                      // frame on which the pressing finger lifts
    float upX_ = 0, upY_ = 0;
};
