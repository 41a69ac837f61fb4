/*
 * Checks how PageData loads, ranks, formats and saves the player's results, against a real
 * settings file. The record is a fixed 1208-byte block, stored as base64 text under the key
 * "data". A change travels from insert or a field through save(), which marks it pending, to the
 * next runner tick, which writes the file; destroying the instance writes whatever is still
 * pending. Tests that imitate a restart therefore destroy the instance first, reopen the store
 * from disk, and then ask for the instance again. The second half damages the stored value or the
 * file itself and counts the results that survive a start.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/io/SettingsStore.h"
#include "engine/runtime/SceneRunner.h"
#include "game/records/PageData.h"
#include "support/Files.h"
#include "support/FreshProcess.h"
#include "zeb/platform/ZebData.h"
#include "zeb/zebos/desktop/ZebOsDesktop.h"

namespace {

// A real settings file in a temporary folder, a headless scene runner to tick the deferred
// write, and a fresh singleton for every test.
class PageDataTest : public test_state::FreshProcess {
protected:
    // What the file on disk holds under "data".
    std::string savedOnDisk() { return engine::SettingsStore(settingsFile()).getStringForKey("data"); }
    // Writes straight to the "data" key without going through PageData, so a test can plant a
    // record of a chosen length or content. The bytes are read when the next instance is created,
    // so plant them before getInstance.
    void saveRaw(const std::vector<std::uint8_t>& bytes) {
        zeb_dataSave("data", bytes.data(), static_cast<int>(bytes.size()));
    }
    // Returns just the value column, so one comparison shows both the ranking and the empty tail,
    // where a value of 0 means no result. Times have to be checked separately.
    static std::vector<int> values(const saveXdata* table) {
        std::vector<int> out;
        for (int i = 0; i < kPageDataTableSize; ++i) out.push_back(table[i].value);
        return out;
    }

};

// Covers the 1208 bytes in three spans: the three flags in bytes 0 to 2, the zero span up to 1160,
// and the twelve picture indices from there on.
void expectDefaults(PageData* data) {
    EXPECT_EQ(data->music_on, 1);
    EXPECT_EQ(data->sound_on, 1);
    EXPECT_EQ(data->title_lock, 1);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&data->record());
    EXPECT_TRUE(std::all_of(bytes + 3, bytes + 1160, [](std::uint8_t b) { return b == 0; }))
        << "reserved bytes and every table are zero";
    // The slot is one ahead of the mode number, so face_index[0] belongs to mode -1 and holds 1.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(data->face_index[i], i + 1) << "fixed picture of mode " << i - 1;
    // The order of these six is not fixed, so they are sorted first; the comparison then proves
    // that 1 to 6 each occur once.
    std::vector<int> shuffled(data->face_index + 6, data->face_index + 12);
    std::sort(shuffled.begin(), shuffled.end());
    EXPECT_EQ(shuffled, (std::vector<int>{1, 2, 3, 4, 5, 6})) << "the other six modes share 1..6";
}

TEST_F(PageDataTest, RecordOfAnyOtherLengthIsReplacedByDefaults) {
    // 0 stands for no stored value, 1207 and 1209 lie one byte either side of the accepted 1208,
    // and 5000 is far beyond it.
    for (std::size_t length : {std::size_t(0), std::size_t(1207), std::size_t(1209), std::size_t(5000)}) {
        SCOPED_TRACE(length);
        // The instance goes before the key is touched, because destroying it writes a pending
        // save, which would put a value back under "data".
        PageData::destroyInstance();
        engine::SettingsStore::instance().removeKey("data");
        // The filler is not zero, so a byte carried over from the rejected record would fail the
        // zero and flag checks.
        if (length > 0) saveRaw(std::vector<std::uint8_t>(length, 0x07));
        expectDefaults(PageData::getInstance());
    }
}

TEST_F(PageDataTest, RecordOfExactlyTheRightLengthLoadsByteForByte) {
    std::vector<std::uint8_t> bytes(1208);
    // Neighbouring bytes differ and the pattern repeats after 256 bytes, so a small shift in
    // loading shows up: byte 36 is 255 and byte 37 wraps to 6. The flags get odd values too (the
    // first byte is 3), so loading must not normalise them.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
    saveRaw(bytes);
    PageData* data = PageData::getInstance();
    EXPECT_EQ(std::memcmp(&data->record(), bytes.data(), bytes.size()), 0);
    EXPECT_EQ(PageData::getInstance(), data) << "one instance";
}

TEST_F(PageDataTest, TablesLieAtTheirFixedOffsets) {
    struct Case {
        game_mode mode;
        std::size_t offset;
    };
    // A table is 12 entries of 8 bytes, or 96 bytes, and the first starts at 8. Twelve tables end
    // at 8 + 12 * 96 = 1160, where face_index begins. Moving one would make existing saves load
    // into the wrong mode. An unknown mode such as 42 falls back to the table of gm_demo.
    const Case cases[] = {{gm_race, 8},      {gm_timed, 104},  {gm_reverse, 296}, {gm_blackout, 392},
                          {gm_colours, 488}, {gm_wave, 584},   {gm_lives, 680},   {gm_levels, 776},
                          {gm_parkour, 872}, {gm_ice, 968},    {gm_duel, 200},    {gm_demo, 1064},
                          {static_cast<game_mode>(42), 1064}};
    PageData* data = PageData::getInstance();
    const auto* base = reinterpret_cast<const std::uint8_t*>(&data->record());
    for (const Case& c : cases) {
        EXPECT_EQ(reinterpret_cast<const std::uint8_t*>(data->getSavePdata(c.mode)) - base,
                  static_cast<std::ptrdiff_t>(c.offset))
            << "mode " << c.mode;
        EXPECT_EQ(data->getBest(c.mode), data->getSavePdata(c.mode));
    }

    // Pins the layout inside an entry: the time is a 4-byte float at 680, followed by the 4-byte
    // value at 684.
    data->insert({12.5f, 33}, gm_lives);
    std::int32_t value = 0;
    float time = 0;
    std::memcpy(&time, base + 680, 4);
    std::memcpy(&value, base + 684, 4);
    EXPECT_EQ(time, 12.5f);
    EXPECT_EQ(value, 33);
    EXPECT_EQ(reinterpret_cast<const std::uint8_t*>(&data->face_index[0]) - base, 1160);
}

TEST_F(PageDataTest, TenSavesInOneFrameWriteOnce) {
    PageData* data = PageData::getInstance();
    data->sound_on = 0;
    for (int i = 0; i < 10; ++i) data->save();
    EXPECT_TRUE(data->isSavePending());
    EXPECT_EQ(savedOnDisk(), "") << "nothing is written before the next tick";

    runner().stepFrames(1);
    EXPECT_FALSE(data->isSavePending());
    const std::string written = savedOnDisk();
    ASSERT_EQ(written, zeb_base64EncodePlain(&data->record(), 1208)) << "written and flushed";

    // Nothing writes again until the next request.
    engine::SettingsStore::instance().setStringForKey("data", "marker");
    runner().stepFrames(3);
    EXPECT_EQ(engine::SettingsStore::instance().getStringForKey("data"), "marker");

    // A request made after a completed write must schedule a new one, so the pending state has to
    // be cleared by the tick.
    data->music_on = 0;
    data->save();
    runner().stepFrames(1);
    EXPECT_EQ(savedOnDisk(), zeb_base64EncodePlain(&data->record(), 1208));

    // The next start loads what was saved.
    PageData::destroyInstance();
    // Reopening reads the file again, so the two flags below come from disk and not from the
    // store's memory.
    engine::SettingsStore::instance().open(settingsFile());
    EXPECT_EQ(PageData::getInstance()->music_on, 0);
    EXPECT_EQ(PageData::getInstance()->sound_on, 0);
}

TEST_F(PageDataTest, PendingSaveIsNotLostWhenTheSchedulerIsCleared) {
    PageData* data = PageData::getInstance();
    data->save();
    runner().reset();  // drops every scheduled timer
    data->title_lock = 0;
    // The first request is still pending but its timer is gone. This call must schedule again even
    // so; skipping it because a save is already pending would leave the change unwritten.
    data->save();
    runner().stepFrames(1);
    EXPECT_EQ(savedOnDisk(), zeb_base64EncodePlain(&data->record(), 1208));

    // A save still pending when the instance goes is written then.
    data->music_on = 0;
    data->save();
    // Taken before the instance is destroyed, since data dangles afterwards.
    const std::string expected = zeb_base64EncodePlain(&data->record(), 1208);
    PageData::destroyInstance();
    EXPECT_EQ(savedOnDisk(), expected);
}

TEST_F(PageDataTest, ResultTexts) {
    struct Case {
        saveXdata result;
        game_mode mode;
        const char* text;
    };
    // A race shows its tile count below 60 and its time from 60 on. Decimals are cut, not rounded:
    // 12.345 gives 12.34. The floats for 18.4 and 2.3 lie slightly below those numbers, and must
    // still give 18.40 and 2.30 rather than 18.39 and 2.29.
    const Case cases[] = {
        {{30.0f, 45}, gm_race, "45"},           {{21.5f, 60}, gm_race, "21.50\""},
        {{12.345f, 60}, gm_race, "12.34\""},    {{9.0f, 61}, gm_race, "9.00\""},
        {{18.4f, 60}, gm_race, "18.40\""},     {{2.3f, 60}, gm_race, "2.30\""},
        {{0.0f, 60}, gm_race, "0.00\""},        {{3.0f, 120}, gm_parkour, "120 m"},
        {{3.0f, 77}, gm_timed, "77"},           {{3.0f, 77}, gm_ice, "77"},
        {{3.0f, 77}, gm_duel, ""},              {{3.0f, 77}, gm_demo, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(saveXdata::autoToString(c.result, c.mode), c.text) << c.result.value << " in mode " << c.mode;
    EXPECT_EQ(saveXdata::BlackIntToString(-3), "-3");
    // Converting a float beyond the int range is undefined in C++, so the whole seconds must stop
    // at 2147483647, the largest 32-bit value.
    EXPECT_EQ(saveXdata::TimerFloatToString(1e30f).rfind("2147483647.", 0), 0u) << "out of range stays defined";
}

TEST_F(PageDataTest, RaceRanksMoreTilesThenLessTime) {
    PageData* data = PageData::getInstance();
    EXPECT_TRUE(data->insert({15.0f, 59}, gm_race));
    EXPECT_TRUE(data->insert({21.0f, 60}, gm_race));
    EXPECT_TRUE(data->insert({20.0f, 60}, gm_race));
    EXPECT_FALSE(data->insert({25.0f, 60}, gm_race));
    // The pointer looks into the live record, so the checks after later inserts see the updated
    // ranking without fetching it again.
    const saveXdata* table = data->getBest(gm_race);
    EXPECT_EQ(table[0].time, 20.0f);
    EXPECT_EQ(table[1].time, 21.0f);
    EXPECT_EQ(table[2].time, 25.0f);
    EXPECT_EQ(table[3].value, 59);
    EXPECT_EQ(table[4].value, 0);

    // Times closer than 0.002 s are equal: no new record, and the new one comes first.
    EXPECT_FALSE(data->insert({20.001f, 60}, gm_race));
    EXPECT_EQ(table[0].time, 20.001f);
    EXPECT_EQ(table[1].time, 20.0f);
    // 19.99 is 0.011 below the leading 20.001, well over the 0.002 tolerance, so it counts as a
    // record.
    EXPECT_TRUE(data->insert({19.99f, 60}, gm_race));
}

TEST_F(PageDataTest, EqualResultIsKeptTwiceButIsNoNewRecord) {
    PageData* data = PageData::getInstance();
    EXPECT_TRUE(data->insert({10.0f, 40}, gm_wave));
    EXPECT_FALSE(data->insert({10.0f, 40}, gm_wave));
    EXPECT_EQ(values(data->getBest(gm_wave)), (std::vector<int>{40, 40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    // A value of 0 marks an empty entry, so such a result cannot beat even an empty table.
    EXPECT_FALSE(data->insert({5.0f, 0}, gm_levels)) << "a first result of 0 is no record";
}

TEST_F(PageDataTest, ThirteenResultsKeepTheTwelveBest) {
    PageData* data = PageData::getInstance();
    // A mixed order of 1 to 13 with equal times, so the value alone decides. Just 7, 12 and 13 are
    // records when they arrive, and the final 8 pushes the 1 out of the full table.
    const int order[] = {7, 3, 12, 1, 9, 13, 5, 2, 11, 4, 10, 6, 8};
    int best = 0;
    for (int v : order) {
        EXPECT_EQ(data->insert({1.0f, v}, gm_colours), v > best) << v;
        best = std::max(best, v);
    }
    EXPECT_EQ(values(data->getBest(gm_colours)), (std::vector<int>{13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2}));
    EXPECT_FALSE(data->insert({0.5f, 1}, gm_colours));
    EXPECT_EQ(data->getBest(gm_colours)[11].value, 2) << "a result worse than all twelve falls out";
}

TEST_F(PageDataTest, EmptyEntriesAreDroppedAndTheTailKeepsItsContents) {
    PageData* data = PageData::getInstance();
    // Writes the table directly to build gaps. Entries with value 0 count as empty whatever their
    // time, so the insert packs 9, 5 and 3 to the front. Entry 5 lies past the packed results and
    // is not rewritten, which is why its time of 8 survives.
    saveXdata* table = data->getSavePdata(gm_blackout);
    table[0] = {1.0f, 9};
    table[1] = {4.0f, 0};  // an empty entry in the middle
    table[2] = {2.0f, 3};
    table[5] = {8.0f, 0};
    EXPECT_FALSE(data->insert({1.0f, 5}, gm_blackout));
    EXPECT_EQ(values(table), (std::vector<int>{9, 5, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(table[5].time, 8.0f);
}

TEST_F(PageDataTest, ParkourComparesMetresOnly) {
    PageData* data = PageData::getInstance();
    EXPECT_TRUE(data->insert({50.0f, 100}, gm_parkour));
    EXPECT_TRUE(data->insert({90.0f, 120}, gm_parkour));
    // In a race the shorter time would win here. In parkour it is a tie, so insert returns false
    // but still stores the result ahead of the older one.
    EXPECT_FALSE(data->insert({10.0f, 120}, gm_parkour)) << "a faster 120 m is no better";
    const saveXdata* table = data->getBest(gm_parkour);
    EXPECT_EQ(values(table), (std::vector<int>{120, 120, 100, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(table[0].time, 10.0f) << "the newer of two equal results comes first";
}

TEST_F(PageDataTest, DuelAndDemoKeepNothing) {
    PageData* data = PageData::getInstance();
    for (game_mode mode : {gm_duel, gm_demo}) {
        // A copy is needed because record() refers to live memory. Comparing the whole block also
        // shows that the tables reserved for these two modes stay untouched.
        const std::vector<std::uint8_t> before(reinterpret_cast<const std::uint8_t*>(&data->record()),
                                               reinterpret_cast<const std::uint8_t*>(&data->record()) + 1208);
        EXPECT_FALSE(data->insert({3.0f, 99}, mode));
        EXPECT_EQ(std::memcmp(&data->record(), before.data(), 1208), 0) << "mode " << mode;
    }
}

TEST_F(PageDataTest, ResetRestoresTheDefaults) {
    PageData* data = PageData::getInstance();
    data->insert({1.0f, 5}, gm_ice);
    data->sound_on = 0;
    data->reset();
    expectDefaults(data);
    // These two globals lie outside the record, so comparing its bytes would not show whether
    // reset() handled them.
    EXPECT_EQ(page_next_gm, gm_demo);
    EXPECT_EQ(page_gm, gm_demo);
}

}  // namespace

namespace {

// Walks the tables of the whole record and counts entries with a nonzero value, the same mark of a
// filled entry that ranking uses.
int countRecords(PageData& data) {
    int count = 0;
    for (const auto& table : data.record().best_tables)
        for (const saveXdata& entry : table) count += entry.value != 0 ? 1 : 0;
    return count;
}

// Fills every kept mode's table: 10 modes x 12 results, less `missing` from the last mode.
void playEveryMode(PageData& data, int missing) {
    const game_mode kept[] = {gm_race, gm_wave, gm_timed, gm_lives, gm_levels, gm_reverse, gm_blackout, gm_colours,
                              gm_parkour, gm_ice};
    // Values within a mode rise by 3, so the results are distinct and nonzero, and twelve fill a
    // table without pushing one out. With `missing` at 1, gm_ice gets 11 and the total is 119.
    for (game_mode mode : kept)
        for (int i = 0; i < kPageDataTableSize - (mode == gm_ice ? missing : 0); ++i)
            data.insert(saveXdata{10.0f + static_cast<float>(i), 20 + i * 3 + mode}, mode);
}

class DamagedRecordsTest : public PageDataTest {
protected:
    // A start of the game on the settings file as it is now.
    PageData& start() {
        // The order matters: destroying the instance first lets a pending save reach the store,
        // reopening then reads the file, and clearing the boxes last leaves just the notices
        // raised while the instance loads.
        PageData::destroyInstance();
        engine::SettingsStore::instance().open(settingsFile());
        zeb_osClearRecordedMsgBoxes();
        return *PageData::getInstance();
    }
    std::vector<std::wstring> noticeTitles() const {
        std::vector<std::wstring> titles;
        for (const auto& box : zeb_osRecordedMsgBoxes()) titles.push_back(box.title);
        return titles;
    }
};

TEST_F(DamagedRecordsTest, DamagedRecordsValueTakesThePreviousSave) {
    PageData* data = PageData::getInstance();
    playEveryMode(*data, 0);
    data->save();
    runner().stepFrames(1);
    // A copy by value, because start() destroys the instance that data points to.
    const PageRecord saved = data->record();
    // A records value of the wrong size inside an intact store, saved over the good one.
    saveRaw(std::vector<std::uint8_t>(1207, 0x07));
    ASSERT_TRUE(zeb_dataFlush());

    // The good save was already written by the tick, so nothing is pending that could replace the
    // planted value when start() destroys the instance.
    PageData& loaded = start();
    EXPECT_EQ(std::memcmp(&loaded.record(), &saved, sizeof saved), 0) << "the previous save's records";
    EXPECT_EQ(noticeTitles(), std::vector<std::wstring>{L"Records"});
    // Saving puts a record of the right length back under "data", so the next start has nothing to
    // report.
    loaded.save();
    runner().stepFrames(1);
    start();
    EXPECT_TRUE(noticeTitles().empty()) << "reported once";
}

TEST_F(DamagedRecordsTest, DamagedRecordsValueWithoutAGoodPreviousSaveIsKeptAside) {
    // Valid base64 that decodes to 1209 bytes, one too many, so the length check rejects it and
    // not the decoding. No save precedes it in this test, so there is no earlier record to fall
    // back on.
    const std::string damaged = zeb_base64EncodePlain(std::string(1209, 'x').data(), 1209);
    engine::SettingsStore::instance().setStringForKey("data", damaged);
    ASSERT_TRUE(zeb_dataFlush());

    expectDefaults(&start());
    EXPECT_EQ(noticeTitles(), std::vector<std::wstring>{L"Records"});
    ASSERT_FALSE(zeb_osRecordedMsgBoxes().empty());
    EXPECT_NE(zeb_osRecordedMsgBoxes()[0].text.find(L"data.damaged-1"), std::wstring::npos);
    // A separate store object reads the file itself, which proves that the set-aside copy and the
    // removal of "data" were flushed without a save or a tick.
    engine::SettingsStore reader(settingsFile());
    EXPECT_EQ(reader.getStringForKey("data.damaged-1"), damaged) << "kept on disk at once, where no save reaches it";
    EXPECT_FALSE(reader.hasKey("data"));
    start();
    EXPECT_TRUE(noticeTitles().empty()) << "reported once";
}

// A store holding 120 records whose previous save held 119: whatever one cut or one changed
// byte does to the file, a start keeps the 120 when the records' bytes are intact and never
// fewer than the 119 of the previous save. Prints the share of records kept.
TEST_F(DamagedRecordsTest, DamagedStoreNeverKeepsFewerRecordsThanThePreviousSave) {
    PageData* data = PageData::getInstance();
    playEveryMode(*data, 1);
    data->save();
    runner().stepFrames(1);
    ASSERT_EQ(countRecords(*data), 119);
    // Fills the last free place of gm_ice and saves a second time, so the current save holds 120
    // results and the one before it 119.
    data->insert(saveXdata{5.0f, 500}, gm_ice);
    data->save();
    runner().stepFrames(1);
    ASSERT_EQ(countRecords(*data), 120);
    PageData::destroyInstance();
    const std::string good = test_files::readAll(settingsFile());
    engine::SettingsStore::instance().setSavingEnabled(false);  // every start reads the same damage

    auto keptAfter = [&](const std::string& bytes) {
        test_files::writeAll(settingsFile(), bytes);
        return countRecords(start());
    };
    long truncationKept = 0, truncations = 0;
    // Starts at length 0, an empty file, which must still yield 119. The previous save therefore
    // has to be found outside the bytes being cut.
    for (std::size_t length = 0; length < good.size(); ++length, ++truncations) {
        const int kept = keptAfter(good.substr(0, length));
        ASSERT_GE(kept, 119) << "cut to " << length;
        truncationKept += kept;
    }
    // The fixed seed gives the same damage on each run, so a reported byte position can be
    // reproduced.
    std::mt19937 random(1208);
    long flipKept = 0;
    const int flips = 3000;
    for (int trial = 0; trial < flips; ++trial) {
        std::string damaged = good;
        const std::size_t at = random() % damaged.size();
        // The mask runs from 1 to 255 and is never 0, so the chosen byte is certain to change.
        damaged[at] = static_cast<char>(damaged[at] ^ static_cast<char>(1 + random() % 255));
        const int kept = keptAfter(damaged);
        ASSERT_GE(kept, 119) << "byte " << at;
        flipKept += kept;
    }
    // The share is results kept divided by 120 per trial: falling back to the previous save each
    // time would print 119 / 120 = 0.9917.
    std::printf("records kept: %.4f over %ld truncations, %.4f over %d byte flips (of 120 each)\n",
                static_cast<double>(truncationKept) / (120.0 * static_cast<double>(truncations)), truncations,
                static_cast<double>(flipKept) / (120.0 * flips), flips);
    // The undamaged file comes last, which also shows that the damaged starts left nothing behind
    // that spoils a good load.
    EXPECT_EQ(keptAfter(good), 120);
}

}  // namespace
