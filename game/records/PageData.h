#pragma once
// The game modes, the result of one game, and the saved settings and best results.
//
// The record is kept in the settings store under "data" through zeb_dataSave / zeb_dataLoad:
// 1208 bytes, little-endian, no header (layout in PageRecord). Main thread only.

#include <cstdint>
#include <functional>
#include <string>

#include "engine/base/Ref.h"

namespace engine {
class Scheduler;
}

// The game modes. The value picks the rules, the record table and the result format.
enum game_mode : std::int32_t {
    gm_demo = -1,     // the self-playing board behind the title and mode pages; keeps nothing
    gm_race = 0,      // 60 black tiles as fast as possible
    gm_wave = 1,      // endless, speed in waves
    gm_timed = 2,     // as many tiles as possible in 30 seconds
    gm_lives = 3,     // endless, six wrong taps forgiven
    gm_levels = 4,    // levels of growing length, 10 seconds each
    gm_duel = 5,      // two players on one screen; keeps nothing
    gm_reverse = 6,   // endless, board upside down
    gm_blackout = 7,  // endless, the screen darkens at intervals
    gm_colours = 8,   // endless, rows of coloured tiles
    gm_parkour = 9,   // the parkour game; metres, time ignored
    gm_ice = 10,      // endless, frozen tiles need two taps
};

// The mode the next game scene starts (set by the mode page) and the mode of the running game;
// both start as gm_demo.
extern game_mode page_next_gm;
extern game_mode page_gm;

// The result of one game. 8 bytes, part of the saved record.
struct saveXdata {
    float time;           // seconds played (gm_race: the time taken)
    std::int32_t value;   // tiles tapped, or metres in gm_parkour; 0 marks an empty table entry

    // From this many tiles a gm_race result is shown as its time.
    static const int tblack = 60;

    // "<seconds>.<hundredths>" and a double quote (the seconds mark), both parts truncated:
    // 12.345 gives 12.34".
    static std::string TimerFloatToString(float time);
    // The count in decimal.
    static std::string BlackIntToString(int value);
    // The result as the game-over layer shows it: "" for gm_demo and gm_duel; gm_race the count
    // below tblack tiles, else the time; gm_parkour "<metres> m"; every other mode the count.
    static std::string autoToString(const saveXdata& result, game_mode mode);
};
static_assert(sizeof(saveXdata) == 8, "saveXdata is part of the saved record");

// Number of results kept per mode, and of tables in the record.
constexpr int kPageDataTableSize = 12;
constexpr int kPageDataTableCount = 12;

// The saved record, byte for byte.
struct PageRecord {
    std::uint8_t music_on;    // 1: background music allowed
    std::uint8_t sound_on;    // 1: sound allowed (melody, effects)
    std::uint8_t title_lock;  // non-zero: the title page shows one of its buttons disabled
    std::uint8_t reserved[5];
    // One table per mode, best first, in the order gm_race, gm_timed, gm_duel, gm_reverse,
    // gm_blackout, gm_colours, gm_wave, gm_lives, gm_levels, gm_parkour, gm_ice, any other value.
    saveXdata best_tables[kPageDataTableCount][kPageDataTableSize];
    // Per mode, in mode order gm_demo, gm_race, ..., gm_ice: the number 1..6 of the picture
    // "p7-%02d.png" behind that mode's game-over layer.
    std::int32_t face_index[12];
};
static_assert(sizeof(PageRecord) == 1208, "the saved record is 1208 bytes");

// The order of results: true when `a` ranks below `b`.
using PageDataRanking = std::function<bool(const saveXdata& a, const saveXdata& b)>;
// The rule of a mode: gm_parkour compares values only; gm_demo and gm_duel rank nothing below
// anything; every other mode compares values, then (when the times differ by 0.002 s or more)
// ranks the slower result below.
PageDataRanking pageDataRankingFor(game_mode mode);

// The comparator of the result set: calls the process-wide ranking that insert installs.
struct less_tmp {
    bool operator()(const saveXdata& a, const saveXdata& b) const;
};

// The saved settings and best results. A singleton that lives for the whole process.
class PageData : public engine::Ref, public PageRecord {
public:
    static constexpr const char* kSaveKey = "data";
    static constexpr const char* kSaveTimerKey = "__zeb_data_save";

    // The singleton, made on first use and loaded from the settings store; a missing record, a
    // record of another length or a failed load gives the defaults of reset().
    static PageData* getInstance();

    // Music, sound and title lock on, every table empty, new face numbers. Does not save.
    void reset();

    // The mode's table of kPageDataTableSize results, best first (the last table for a value
    // outside the modes).
    saveXdata* getSavePdata(game_mode mode);
    saveXdata* getBest(game_mode mode) { return getSavePdata(mode); }

    // Enters a finished game's result; true when it is a new record (it is now first, and what
    // is second ranks strictly below it). gm_demo and gm_duel keep nothing and return false.
    bool insert(const saveXdata& result, game_mode mode);

    // Requests a write of the record: it is written once, on the next tick of the scene runner's
    // scheduler, however often it was requested in between; the settings store is then flushed.
    void save();
    bool isSavePending() const { return save_pending != 0; }

    // The 1208 bytes of the record.
    PageRecord& record() { return *this; }

    // For tests: drops the singleton (a pending write is done first), so the next getInstance
    // loads again.
    static void destroyInstance();

    ~PageData() override;

private:
    PageData() = default;
    void load();
    void writeNow();

    std::uint8_t save_pending = 0;
    engine::RefPtr<engine::Scheduler> saveScheduler_;  // where the pending write is scheduled
};
