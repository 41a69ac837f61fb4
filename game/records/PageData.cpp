#include "game/records/PageData.h"

#include <bit>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

#include "engine/runtime/SceneRunner.h"
#include "engine/runtime/Scheduler.h"
#include "kora/hPermutation.h"
#include "zeb/platform/ZebData.h"
#include "zeb/platform/ZebText.h"

static_assert(std::endian::native == std::endian::little, "the record is stored as it lies in memory");

game_mode page_next_gm = gm_demo;
game_mode page_gm = gm_demo;

namespace {

// Times closer than this are the same time.
constexpr float kTimeTolerance = 0.002f;

// Truncation toward zero that stays defined for values no int holds.
int truncatedInt(float v) {
    if (!(v == v)) return 0;
    if (v >= 2147483647.0f) return 2147483647;
    if (v <= -2147483648.0f) return -2147483647 - 1;
    return static_cast<int>(v);
}

bool timesDiffer(float a, float b) { return std::fabs(a - b) >= kTimeTolerance; }

// The ranking insert builds its set with; replaced by the mode's rule before every use.
PageDataRanking s_ranking = pageDataRankingFor(gm_race);

// Offset of each mode's table in the record, by mode + 1 (gm_demo first).
constexpr int kTableOfMode[12] = {
    11,  // gm_demo: the table of every other value
    0,   // gm_race
    6,   // gm_wave
    1,   // gm_timed
    7,   // gm_lives
    8,   // gm_levels
    2,   // gm_duel
    3,   // gm_reverse
    4,   // gm_blackout
    5,   // gm_colours
    9,   // gm_parkour
    10,  // gm_ice
};

engine::RefPtr<PageData>& instanceHolder() {
    static engine::RefPtr<PageData> holder;
    return holder;
}

}  // namespace

// ---- saveXdata -----------------------------------------------------------------------------

std::string saveXdata::TimerFloatToString(float time) {
    const int whole = truncatedInt(time);
    // Hundredths truncated from the float's exact value, give or take 10 microseconds: 18.4
    // is stored a hair below 18.40 and must not read 18.39. Out of range (or not a number) the
    // hundredths read 00.
    const double fraction = std::fabs(static_cast<double>(time) - static_cast<double>(whole)) * 100.0 + 1e-3;
    const int hundredths = fraction < 100.0 ? static_cast<int>(fraction) : (fraction < 101.0 ? 99 : 0);
    return zeb_format("%d.%02d\"", whole, hundredths);
}

std::string saveXdata::BlackIntToString(int value) { return zeb_format("%d", value); }

std::string saveXdata::autoToString(const saveXdata& result, game_mode mode) {
    switch (mode) {
        case gm_demo:
        case gm_duel: return std::string();
        case gm_race: return result.value < tblack ? BlackIntToString(result.value) : TimerFloatToString(result.time);
        case gm_parkour: return zeb_format("%d m", result.value);
        default: return BlackIntToString(result.value);
    }
}

// ---- Ranking -------------------------------------------------------------------------------

PageDataRanking pageDataRankingFor(game_mode mode) {
    switch (mode) {
        case gm_parkour: return [](const saveXdata& a, const saveXdata& b) { return a.value < b.value; };
        case gm_demo:
        case gm_duel: return [](const saveXdata&, const saveXdata&) { return false; };
        default:
            return [](const saveXdata& a, const saveXdata& b) {
                if (a.value != b.value) return a.value < b.value;
                return timesDiffer(a.time, b.time) && a.time > b.time;
            };
    }
}

bool less_tmp::operator()(const saveXdata& a, const saveXdata& b) const { return s_ranking(a, b); }

// ---- PageData ------------------------------------------------------------------------------

PageData* PageData::getInstance() {
    engine::RefPtr<PageData>& holder = instanceHolder();
    if (!holder) {
        PageData* data = new PageData();
        holder.reset(data);
        data->release();  // the holder's reference is the only one
        data->load();
    }
    return holder.get();
}

void PageData::destroyInstance() { instanceHolder().reset(); }

PageData::~PageData() {
    if (save_pending) writeNow();
    if (saveScheduler_) saveScheduler_->unschedule(kSaveTimerKey, this);
}

void PageData::load() {
    constexpr int kSize = static_cast<int>(sizeof(PageRecord));
    if (zeb_dataLoad(kSaveKey, &record(), kSize) == kSize) return;
    if (!zeb_dataIsStored(kSaveKey)) {
        reset();  // no records yet
        return;
    }
    // A stored record of the wrong size is damaged: the last good generation's one when it is
    // whole, else the defaults, with the damaged one kept where the next save cannot reach it.
    if (zeb_dataLoadBackup(kSaveKey, &record(), kSize) == kSize) {
        zeb_msgBoxUTF8("Records", "The saved records were damaged; the records of the previous save are restored.");
        return;
    }
    reset();
    const std::string aside = zeb_dataKeepAside(kSaveKey);
    zeb_msgBoxUTF8("Records", "The saved records were damaged and are reset; the damaged ones are kept under \"%s\".",
                   aside.c_str());
}

void PageData::reset() {
    std::memset(&record(), 0, sizeof(PageRecord));
    music_on = 1;
    sound_on = 1;
    title_lock = 1;
    // gm_demo, gm_race, gm_wave, gm_timed, gm_lives, gm_levels have fixed pictures; the other six
    // modes share the six numbers in a new shuffled order.
    for (int i = 0; i < 6; ++i) face_index[i] = i + 1;
    auto& permutation = __kora__::hPermutation<1, 6>::getInstance();
    permutation.rerand();
    for (int i = 0; i < 6; ++i) face_index[6 + i] = permutation[static_cast<std::size_t>(i)];
}

saveXdata* PageData::getSavePdata(game_mode mode) {
    const int index = mode >= gm_demo && mode <= gm_ice ? kTableOfMode[mode + 1] : kPageDataTableCount - 1;
    return best_tables[index];
}

bool PageData::insert(const saveXdata& result, game_mode mode) {
    if (mode == gm_demo || mode == gm_duel) return false;
    s_ranking = pageDataRankingFor(mode);
    saveXdata* table = getSavePdata(mode);

    // Ascending (worst first); a result that ranks equal to kept ones goes after them, so read
    // best-first it comes before them.
    std::multiset<saveXdata, less_tmp> results;
    for (int i = 0; i < kPageDataTableSize; ++i)
        if (table[i].value != 0) results.insert(table[i]);
    results.insert(result);

    int written = 0;
    for (auto it = results.rbegin(); it != results.rend() && written < kPageDataTableSize; ++it) table[written++] = *it;

    const less_tmp less;
    return table[0].value == result.value && !timesDiffer(table[0].time, result.time) && less(table[1], result);
}

void PageData::save() {
    engine::Scheduler* scheduler = engine::SceneRunner::instance().getScheduler();
    // A pending write whose timer went away (the scheduler was replaced or cleared) is scheduled
    // again, so the record is never left unwritten.
    if (save_pending && saveScheduler_.get() == scheduler && scheduler && scheduler->isScheduled(kSaveTimerKey, this))
        return;
    if (!scheduler) {
        writeNow();
        return;
    }
    if (saveScheduler_ && saveScheduler_.get() != scheduler) saveScheduler_->unschedule(kSaveTimerKey, this);
    save_pending = 1;
    saveScheduler_.reset(scheduler);
    scheduler->schedule([this](float) { writeNow(); }, this, 0.0f, 0u, 0.0f, false, kSaveTimerKey);
}

void PageData::writeNow() {
    zeb_dataSave(kSaveKey, &record(), static_cast<int>(sizeof(PageRecord)));
    zeb_dataFlush();
    save_pending = 0;
}
