#pragma once
// The tile board: one `moverbase` plays every tile mode (the attract demo, the preview boards and
// both boards of the duel included).
//
// A board is a ring of 512 rows stacked upward. Each row has up to six cells; a cell has a kind
// (`chess_type`) and up to four pictures (`Page`s from the pools of game/common). The mode
// installs the parameters and five rule functions (setGameMode); the board's private scheduler
// runs `update` every frame at the speed effect's time scale; touches reach the tap handlers
// through the hit test of the current row. Main thread only.
//
// Files: moverbase_modes.cpp (modes, rules, speeds), moverbase_rows.cpp (rows, tile factories,
// tap handlers), moverbase_play.cpp (clock, scrolling, input), moverbase_setup.cpp (init, HUD,
// start overlay, display refresh), moverbase_reaction.cpp (the reaction to a finished game),
// moverbase_over.cpp (the result layer), moverbase_demo.cpp (previews and their auto player),
// melody.cpp (the tune); game_over.h holds what a finished game hands the board's host.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/scene/Layer.h"
#include "game/records/PageData.h"
#include "game/common/Page.h"
#include "game/tiles/game_over.h"
#include "kora/hArray.h"
#include "kora/hQueue.h"
#include "kora/hSaveRef.h"

namespace engine {
class ActionManager;
class Event;
class Label;
class LayerColor;
class ProgressTimer;
class Scheduler;
class Sprite;
class Touch;
}  // namespace engine

class moverbase;

// The kind of a cell.
enum chess_type : std::int32_t {
    ct_black = 0,       // the tile to tap
    ct_white = 1,       // a tile not to tap
    ct_done = 2,        // a tapped black tile, or a used speed tile
    ct_red = 3,         // a tapped white tile
    ct_ice = 4,         // a black tile under ice (two taps)
    ct_faster = 5,      // speed-up tile
    ct_slower = 6,      // slow-down tile
    ct_none = 4096,     // no cell (columns beyond the mode's column count)
    ct_finish = 16384,  // cell of a finish row
};

// Outcome flags passed from the rules to OverLayer, on to the host's game_over_hook and to
// _overLayer.
enum : unsigned {
    of_target = 0x1,     // target reached
    of_timeup = 0x2,     // clock ran out
    of_wrong = 0x4,      // wrong tap
    of_miss = 0x8,       // missed tile
    of_duel_end = 0x100, // end a duel board at once, no reaction
    of_failure = 0x8000, // the game was lost
};

// One cell of a row.
struct chessman_type {
    /// A tile factory: the page to draw for a kind in picture layer 0..3, or null.
    using PageFunc = std::function<Page*(chess_type kind, int layer)>;

    /// Pictures of the cell, drawn at z-order 0..3 in the tile layer; null where none.
    __kora__::hArray<Page*, 4> layer{};
    chess_type kind = ct_none;
    /// 0..5, fixed at construction.
    int column = 0;

    /// True when the cell no longer waits for a tap (its kind without the ice bit is not 0).
    bool isDone() const { return (static_cast<int>(kind) & ~4) != 0; }

    /// Per mode (index mode + 1) the factory that turns a kind into pictures.
    static __kora__::hArray<PageFunc, 12> func_page;
    /// The board whose row is being drawn (read by the colour-tile factory).
    static moverbase* the_call_pvoid;
    /// Stores `func` for `mode` (an empty one stores default_func).
    static void _setFunc(game_mode mode, PageFunc func);
    /// The default tile pictures (white, black, tapped, red, ice, speed tiles, finish).
    static Page* default_func(chess_type kind, int layer);
};

// One row of the ring.
struct line_type {
    __kora__::hArray<chessman_type, 6> cells{};
    /// For a normal row the column of its black tile (0..5); 16384 for a finish row.
    int key = 0;
    /// y + cell_h / 2.
    float mid_y = 0;
    /// Bottom edge in the tile layer, design units.
    float y = 0;
    /// The cell size when the row was generated.
    float cell_w = 0;
    float cell_h = 0;

    line_type();
    /// A finish row (bits 8..15 of key not all zero).
    bool isSpecial() const { return (key & 0xFF00) != 0; }
    /// The black cell of a normal row (null for a finish row).
    chessman_type* blackCell() { return isSpecial() || key < 0 || key > 5 ? nullptr : &cells[static_cast<std::size_t>(key)]; }
    /// True for a finish row or a row whose black cell is done.
    bool isPassable() const;
    /// Creates the pictures of the row in `layer` through the mode's factory (null: frees them).
    void show(game_mode mode, engine::Node* layer);
    /// Frees the pictures of the row that belong to `owner` (all of them when owner is null).
    void hide(const engine::Node* owner);
};

// The melody position shared by every board.
struct moverdata {
    /// Position in the tune (0..302); reset to 0 whenever a board is constructed.
    static unsigned music_id;
    /// The tune, one note per character (303 characters).
    static const char* const kTune;
    static constexpr unsigned kTuneLength = 303;
    /// Plays the next note of the tune when the records' sound switch is on (else nothing moves).
    static void play_black_music(moverbase* board);
};

/// Plays note file "music/NN.mp3" with NN = index % 14 + 21, once, as a sound effect.
void playblackmusic(int index);
/// Decodes the note files of the tune ahead (a game's scene does it as it starts), so that no
/// tap waits for a decode.
void preloadblackmusic();

class moverbase : public engine::Layer, public moverdata {
public:
    // Rule switches (bits of `switches`).
    enum : unsigned {
        sw_play = 0x1,          // a real game: waits for the start button
        sw_strict_row = 0x2,    // taps count only in the current row
        sw_tap_scroll = 0x4,    // the board advances only on a tapped black tile
        sw_rewind = 0x8,        // after a miss the board scrolls back to the missed tile
        sw_countdown = 0x10,    // the clock label shows the time left
        sw_count_target = 0x20, // a tile target closed by finish rows
        sw_time_limit = 0x40,   // the clock runs out at time_allow
        sw_duel = 0x80,         // one of two boards on one screen
    };
    // Bits of `auto_flags`.
    enum : unsigned {
        af_paused = 0x1,     // paused by a help page
        af_pending = 0x10,   // a start is pending
        af_ending = 0x40,    // the cycle is ending or restarting
        af_cleared = 0x80,   // the board has been cleared
    };
    using Rule = std::function<void()>;
    using Rows = __kora__::hQueue<line_type, 9>;
    using RowPos = Rows::iterator_base;

    struct hmcolor_data {
        RowPos first;
        RowPos last;
        page_color color = pc_colour1;
    };

    /// A board of page_next_gm, initialised and autoreleased (null when init fails). A duel's two
    /// boards are made first, set as each other's `opponent` and then initialised in turn, so
    /// the second shares the first one's target and touches.
    static moverbase* create();

    moverbase();
    ~moverbase() override;

    // ---- Set-up and display (moverbase_setup.cpp) ------------------------------------------------
    /// Layers, HUD, markers, start overlay with its preview, per-mode extras, first rows, the
    /// update on the private scheduler and touch input. Returns the layer's own success.
    bool init() override;
    /// The start button's work: play "game_begin.wav", set running, remove the overlay (and the
    /// same on a duel opponent). Nothing when already running or over.
    void startGame();
    /// The back button on the HUD: ends a running duel for both players, else leaves the game
    /// through the host's hook unless the game is over.
    void pressBack();
    /// What the host does with a finished game and where the back and result buttons lead (set
    /// by the game scene host; empty on demos and previews: nothing is kept, the buttons do
    /// nothing).
    game_over_hook game_over;
    /// Taps column `c` of the current row through the ordinary touch path (desktop keys).
    /// Nothing when the column is outside the board or no row waits.
    void tapColumn(int c);
    /// The last step of update: time warning, bars, labels, heart, clock.
    void u_refresh();
    /// The colour banner and its preview strip (gm_colours, every frame).
    void u_banner();
    /// The blinking "Tap" hint on the current row's black tile.
    void u_taphint();

    // ---- Modes (moverbase_modes.cpp) -------------------------------------------------------------
    /// Installs a mode: parameters, rule switches, rule functions, tile factory; clears the rows.
    void setGameMode(game_mode m);
    /// The speed in rows per second for mode `m` at t seconds played and s tiles tapped (the pure
    /// part of each mode's speed rule; gm_levels returns step * 0.125 without the stage check).
    static float speedFor(game_mode m, float t, int s, int step);
    /// The duel target shared by both boards of a duel (30 at start).
    static int duel_target;

    // ---- Rows and tiles (moverbase_rows.cpp) -----------------------------------------------------
    void u_nline(line_type& row, float y, chess_type k);
    void u_gdtop();
    void u_cprop();
    Page* colorful_chessfun(chess_type kind, int layer);
    virtual Page* __NewPage(page_color c);
    void func_black(chessman_type& cell);
    void func_white(chessman_type& cell);
    void func_misss(chessman_type& cell);
    void func_propa(chessman_type& cell);
    void func_propd(chessman_type& cell);
    void func_barrr(chessman_type& cell);

    // ---- Play loop (moverbase_play.cpp) ----------------------------------------------------------
    void onEnter() override;
    void onExit() override;
    /// The engine's clean-up, and the auto player let go: the sound node holds its board until it
    /// is freed, so a preview that leaves with its page while it plays would otherwise live on.
    void cleanup() override;
    void update(float dt) override;
    void u_bprop(bool faster);
    void u_uprop(float dt);
    void u_point(float dt);
    void u_gshow_old();
    void u_ghide();
    void u_clear();
    void u_cdata();
    void onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    virtual void onTouches(engine::Touch* touch);
    /// Hit test: records touched_cells / touched_column / touched_row; true on a cell.
    bool u_touch(engine::Touch* touch);
    /// The ring position of a row (for tests and the auto player).
    RowPos posOf(const line_type& row) const { return RowPos(static_cast<std::uint32_t>(&row - rows.data())); }

    // ---- End of a game (moverbase_reaction.cpp, moverbase_over.cpp) ------------------------------
    /// The reaction to a finished game (shake, duel fireworks, button lock) and the slide to the
    /// result layer. A preview only sets over.
    virtual void OverLayer(unsigned flags);
    /// Builds the result layer of `result` in `parent`: `entry` is where the host entered it in
    /// the records (the new-record badge), `host` gives the play-again and back buttons their
    /// work. It only draws; usable without a board (the parkour game calls it).
    static void _overLayer(game_mode mode, const saveXdata& result, engine::Layer* parent, unsigned flags,
                           const game_entry& entry, const game_over_hook& host);

    // ---- Previews and the auto player (moverbase_demo.cpp) ---------------------------------------
    /// A preview board of page_next_gm in a clipped view of `size` centred at `position` on
    /// `layer`, already playing itself. Owned by the view.
    static moverbase* create_auto_circle(engine::Node* layer, const engine::Size& size, const engine::Vec2& position);
    /// Makes the effects a board shows only at some moments (stage cleared, the fail badge, the
    /// halves of every heart), hidden, so that a preview that meets one for the first time late
    /// in its cycles does not allocate then.
    void prepareEffects();
    void begin_auto_circle();
    void end_auto_circle();
    /// One step of the auto player (registered with the sound node by the start step).
    void u_autoplay(float dt);

    // ---- Rule parameters ---------------------------------------------------------------------------
    int columns = 3;
    game_mode mode = gm_demo;
    unsigned switches = 0;
    int target = 0;
    int step = 0;
    float time_total = 0;
    float time_allow = 0;
    int lives = 0;
    int lives_used = 0;
    // Values of `orientation`.
    static constexpr int kUpright = 29;
    static constexpr int kTurned = 28;  // turned by 180 degrees (gm_reverse)
    int orientation = kUpright;
    float speed = 1;       // rows per second
    float row_time = 1;    // seconds, 1 / speed
    Rule speed_rule, wrong_rule, miss_rule, target_rule, timeup_rule;

    bool has(unsigned sw) const { return (switches & sw) != 0; }
    bool isDemo() const { return mode == gm_demo; }
    /// Sound cues and melody are skipped on demo and preview boards.
    bool isQuiet() const { return mode == gm_demo || preview; }

    // ---- Board state -------------------------------------------------------------------------------
    Rows rows;
    RowPos gen_end, shown_end, current_row, target_row, bottom_row, oldest_row;
    float scroll_offset = 0;  // seconds spent on the bottom row's passage
    std::uint8_t running = 0;
    std::uint8_t over = 0;
    std::uint8_t preview = 0;
    moverbase* parent_game = nullptr;
    moverbase* opponent = nullptr;
    int score = 0;
    int stage_count = 0;
    float elapsed = 0;    // seconds played
    float time_used = 0;  // seconds used in the current stage
    float freeze = 0;     // while above 0 the clocks stand still
    std::uint8_t fast_on = 0, slow_on = 0;
    float fast_len = 5, slow_len = 5;
    float fx_t = 0;
    float fx_extra = 0;  // the time scale is 1 + fx_extra
    saveXdata result{0, 0};
    int black_count = 0;   // black tiles generated since the last clear
    int prop_selector = 4; // h_rand() % 19 + 4, drawn at construction
    float cell_dw = 192;   // the board's cell size, for page requests
    float cell_dh = 320;

    // gm_colours
    page_color colour_queue[16]{};  // white-cell colours of the row being drawn
    unsigned colour_queue_count = 0;
    RowPos colour_queue_row;
    bool colour_queue_filled = false;
    __kora__::hArray<hmcolor_data, 8> colour_spans{};  // the last spans, a ring
    unsigned colour_span_count = 0;
    RowPos drawing_row;  // the row line_type::show is drawing

    // gm_blackout darkness
    bool dark_on = false;
    float dark_progress = 0;
    float dark_len = 5;

    // Hit test
    /// Marks a touched_column beside the cells of the row it lay in (a column past the mode's).
    static constexpr int kBesideCells = 0x8000;
    chessman_type* touched_cells = nullptr;
    int touched_column = -1;
    RowPos touched_row;

    // Private clock
    engine::Scheduler* own_scheduler = nullptr;
    engine::ActionManager* own_actions = nullptr;
    engine::Scheduler* global_scheduler = nullptr;  // where the private clock is registered
    /// The private clock's time scale (1 + the speed effect).
    float timeScale() const;

    // Nodes (owned by the node tree)
    engine::Layer* root_layer = nullptr;
    engine::Layer* board_layer = nullptr;
    engine::Layer* tile_layer = nullptr;
    bool tile_layer_held = false;  // retained by the board until init places it
    engine::LayerColor* darkness_layer = nullptr;
    engine::Layer* effects_layer = nullptr;
    engine::Layer* overlay_layer = nullptr;
    __kora__::hArray<__kora__::hSaveRef, 8> markers{};
    __kora__::hArray<__kora__::hSaveRef, 8> marker_hides{};  // each marker's wait-hide-pause, reused
    int marker_index = 0;

    // HUD
    engine::Label* score_label = nullptr;
    engine::Node* hud_back = nullptr;  // the back button over the board
    engine::Label* clock_label = nullptr;
    engine::Label* lives_label = nullptr;
    int lives_shown = 6;
    engine::ProgressTimer* count_bar = nullptr;
    engine::ProgressTimer* time_bar = nullptr;
    engine::Sprite* time_flash = nullptr;
    engine::Sprite* heart = nullptr;
    engine::Node* digit_row = nullptr;
    __kora__::hArray<engine::Label*, 5> digits{};
    float last_warning = -1;  // timer _time of the last time warning
    float stage_cleared_at = 0; // elapsed when a stage was cleared (score label's pause)
    float hud_y0 = 0;           // the HUD line: visible height - the score label's height
    std::string digit_text;     // scratch text of the digit row
    int banner_colour = 0;
    int strip_colour = 0;
    // The ice breaks: each one a burst and two shard showers with the delayed start of the
    // showers, made on first use and replayed in turn (a break is over long before its turn
    // comes again).
    struct IceBreak {
        __kora__::hSaveRef burst, shards[2], resume;
    };
    std::array<IceBreak, 4> ice_breaks{};
    unsigned next_ice_break = 0;
    // The colour stripes of the banner and of the strip ahead, one per colour, made on first use.
    std::array<__kora__::hSaveRef, 8> banner_stripes{};
    // The broken heart's two halves and their shakes, one set per life (a game has at most six),
    // made on first use and replayed in turn.
    struct HeartBreak {
        __kora__::hSaveRef halves[2], shakes[2];
    };
    std::array<HeartBreak, 6> heart_breaks{};
    unsigned next_heart_break = 0;
    std::array<__kora__::hSaveRef, 8> strip_stripes{};
    __kora__::hSaveRef tap_hint;      // the "Tap" label, made once and shown at every start
    __kora__::hSaveRef tap_hint_run;  // its blinking loop
    moverbase* overlay_preview = nullptr;
    // The start overlay's preview once the game has started, while it waits to be removed: it
    // still names this board as its game, so each of the two forgets the other when it goes.
    moverbase* released_preview = nullptr;
    engine::Node* duel_preview_view = nullptr;

    // Auto play
    unsigned auto_flags = 0;
    __kora__::hSaveRef auto_touch;
    std::vector<engine::Touch*> auto_touches;
    std::vector<engine::Node*> fade_list;
    // The cycle's start and end sequences, built on first use and re-run at every cycle.
    __kora__::hSaveRef cycle_start_run;
    __kora__::hSaveRef cycle_end_run;
    float fade_progress = 0;
    engine::Node* fade_anchor = nullptr;  // the node the running fade is registered on
    bool auto_touch_started = false;
    engine::Layer* result_holder = nullptr;  // the layer the result slides in on
    static float auto_wait;
    static int auto_limit;

    // Keys (tapColumn) use their own touch.
    __kora__::hSaveRef key_touch;
    std::vector<engine::Touch*> key_touches;

private:
    line_type& rowOf(chessman_type& cell);
    Page* addOverlay(chessman_type& cell, page_color c);
    void takeProp(chessman_type& cell, bool faster);
    void installRules(game_mode m);
    void createClock();
    void passRow(float passage);
    /// The scroll of a board that is over: on to the target row over a row time, or (standing
    /// at it) back to the bottom row's edge at the board's speed.
    void glideOver(float dt);
    void rebase();
    void setLayerY(float y);
    void u_showrows();
    void u_darkness(float realDt);
    /// The view point (pixels, y down) at (0.5, fy) of the content of the cell's base picture.
    engine::Vec2 viewPointOf(const chessman_type& cell, float fy) const;
    /// Lets a speed tile's caption show through the score label, the lives counter and the back
    /// button while it passes under them: each fades to a ghost and comes back once the caption
    /// has gone by (real games only).
    void fadeHudOverCaptions(float realDt);
    using HudBoxes = std::array<engine::Rect, 4>;
    /// A bit for each of the `live` boxes (bits of `live`, world space) that the caption of a
    /// speed tile waiting for a tap overlaps, or will within `aheadSeconds` at the board's speed.
    unsigned captionsUnder(const HudBoxes& boxes, unsigned live, float aheadSeconds) const;
    void fillFadeList(bool clear);
    void setFadeOpacity(std::uint8_t opacity);
    void buildHud();
    void buildStartOverlay();
    void buildPreview(float bandBottom, float bandTop);
    void buildModeHud();
    void buildDuelFinish();
    void showTimeWarning();
    void breakHeart();
    void makeHeartBreak(HeartBreak& set);
    void slideToResult(unsigned flags, float delay);
    void showResult(engine::Layer* holder, unsigned flags);
    void autoStart();
    void endCycle();
    void runFade(bool out);
    void fireworks();
};
