/*
 * Checks how the player's records are loaded, ranked, saved and shown as text. The singleton holds
 * one block of 1208 bytes: three switches, twelve result tables and the picture numbers. Tests
 * either plant raw bytes in the settings store before the first `getInstance`, or change the live
 * record and compare it with the file. `save` only marks the record as pending; the write comes
 * with the next frame or when the instance is destroyed, so the order of saving, stepping frames
 * and destroying matters throughout.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/io/SettingsStore.h"
#include "engine/runtime/SceneRunner.h"
#include "game/records/PageData.h"
#include "support/FreshProcess.h"
#include "zeb/platform/ZebData.h"

namespace {

// A real settings file in a temporary folder, a headless scene runner to tick the deferred
// write, and a fresh singleton for every test.
class PageDataTest : public test_state::FreshProcess {
protected:
    // What the file on disk holds under "data".
    std::string savedOnDisk() { return engine::SettingsStore(settingsFile()).getStringForKey("data"); }
    // Goes past PageData, so a test can store a record of any length. It must run before
    // `getInstance` creates the instance that is to load it.
    void saveRaw(const std::vector<std::uint8_t>& bytes) {
        zeb_dataSave("data", bytes.data(), static_cast<int>(bytes.size()));
    }
    static std::vector<int> values(const saveXdata* table) {
        std::vector<int> out;
        for (int i = 0; i < kPageDataTableSize; ++i) out.push_back(table[i].value);
        return out;
    }

};

void expectDefaults(PageData* data) {
    EXPECT_EQ(data->music_on, 1);
    EXPECT_EQ(data->sound_on, 1);
    EXPECT_EQ(data->title_lock, 1);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&data->record());
    // The range starts after the three switch bytes and ends at 1160, where the picture numbers
    // begin.
    EXPECT_TRUE(std::all_of(bytes + 3, bytes + 1160, [](std::uint8_t b) { return b == 0; }))
        << "reserved bytes and every table are zero";
    for (int i = 0; i < 6; ++i) EXPECT_EQ(data->face_index[i], i + 1) << "fixed picture of mode " << i - 1;
    // The order is random, so the numbers are sorted first: any permutation of 1 to 6 passes, a
    // repeated or absent number does not.
    std::vector<int> shuffled(data->face_index + 6, data->face_index + 12);
    std::sort(shuffled.begin(), shuffled.end());
    EXPECT_EQ(shuffled, (std::vector<int>{1, 2, 3, 4, 5, 6})) << "the other six modes share 1..6";
}

TEST_F(PageDataTest, RecordOfAnyOtherLengthIsReplacedByDefaults) {
    for (std::size_t length : {std::size_t(0), std::size_t(1207), std::size_t(1209), std::size_t(5000)}) {
        SCOPED_TRACE(length);
        // Destroying comes before removing the key, because a save still pending is written at
        // that moment and would put the key back. Length 0 stands for no stored record at all.
        PageData::destroyInstance();
        engine::SettingsStore::instance().removeKey("data");
        // The filler 0x07 differs from every default switch, so a record that was loaded by
        // mistake would show up as 7 instead of 1.
        if (length > 0) saveRaw(std::vector<std::uint8_t>(length, 0x07));
        expectDefaults(PageData::getInstance());
    }
}

TEST_F(PageDataTest, RecordOfExactlyTheRightLengthLoadsByteForByte) {
    std::vector<std::uint8_t> bytes(1208);
    // Since 7 is odd, the pattern takes 256 different values before it repeats, so bytes moved by
    // a small offset would not match.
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
    // Twelve tables lie 96 bytes apart, each with twelve entries of 8 bytes: 8 + 12 * 96 = 1160,
    // where the picture numbers start. The unknown mode 42 shares the table of gm_demo.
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

    data->insert({12.5f, 33}, gm_lives);
    std::int32_t value = 0;
    float time = 0;
    // The first result in an empty table lands in entry 0, with its time in the first four bytes
    // and its value in the next four.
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
    // `savedOnDisk` opens a store of its own on the file, so it sees only what has been flushed,
    // not what the shared store holds in memory.
    EXPECT_EQ(savedOnDisk(), "") << "nothing is written before the next tick";

    runner().stepFrames(1);
    EXPECT_FALSE(data->isSavePending());
    const std::string written = savedOnDisk();
    ASSERT_EQ(written, zeb_base64EncodePlain(&data->record(), 1208)) << "written and flushed";

    // Nothing writes again until the next request.
    engine::SettingsStore::instance().setStringForKey("data", "marker");
    // A write that repeated on every frame would replace the marker.
    runner().stepFrames(3);
    EXPECT_EQ(engine::SettingsStore::instance().getStringForKey("data"), "marker");

    data->music_on = 0;
    data->save();
    runner().stepFrames(1);
    EXPECT_EQ(savedOnDisk(), zeb_base64EncodePlain(&data->record(), 1208));

    // The next start loads what was saved.
    PageData::destroyInstance();
    // The store is opened on the file again, so the new instance depends on what was written
    // there.
    engine::SettingsStore::instance().open(settingsFile());
    EXPECT_EQ(PageData::getInstance()->music_on, 0);
    EXPECT_EQ(PageData::getInstance()->sound_on, 0);
}

TEST_F(PageDataTest, PendingSaveIsNotLostWhenTheSchedulerIsCleared) {
    PageData* data = PageData::getInstance();
    data->save();
    runner().reset();  // drops every scheduled timer
    data->title_lock = 0;
    // The first request's timer is gone, but the record may still count as pending. This second
    // request has to schedule a write anyway, and that write must carry the changed `title_lock`.
    data->save();
    runner().stepFrames(1);
    EXPECT_EQ(savedOnDisk(), zeb_base64EncodePlain(&data->record(), 1208));

    // A save still pending when the instance goes is written then.
    data->music_on = 0;
    data->save();
    // The expected text is taken now because the record disappears with the instance.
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
    // Race shows the tile count below 60 tiles and the time from 60 on. Times are cut, not
    // rounded: 12.345 gives 12.34. The floats 18.4 and 2.3 are stored slightly below those values,
    // yet must not drop to 18.39 and 2.29.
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
    // `rfind` with position 0 tests for a prefix, here the largest 32-bit integer; the decimals
    // are left open.
    EXPECT_EQ(saveXdata::TimerFloatToString(1e30f).rfind("2147483647.", 0), 0u) << "out of range stays defined";
}

TEST_F(PageDataTest, RaceRanksMoreTilesThenLessTime) {
    PageData* data = PageData::getInstance();
    EXPECT_TRUE(data->insert({15.0f, 59}, gm_race));
    EXPECT_TRUE(data->insert({21.0f, 60}, gm_race));
    EXPECT_TRUE(data->insert({20.0f, 60}, gm_race));
    // False means only that the result is no new best; it is still stored, as entry 2 shows. The
    // 59-tile result ranks last although it is the fastest.
    EXPECT_FALSE(data->insert({25.0f, 60}, gm_race));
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
    EXPECT_TRUE(data->insert({19.99f, 60}, gm_race));
}

TEST_F(PageDataTest, EqualResultIsKeptTwiceButIsNoNewRecord) {
    PageData* data = PageData::getInstance();
    EXPECT_TRUE(data->insert({10.0f, 40}, gm_wave));
    EXPECT_FALSE(data->insert({10.0f, 40}, gm_wave));
    EXPECT_EQ(values(data->getBest(gm_wave)), (std::vector<int>{40, 40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_FALSE(data->insert({5.0f, 0}, gm_levels)) << "a first result of 0 is no record";
}

TEST_F(PageDataTest, ThirteenResultsKeepTheTwelveBest) {
    PageData* data = PageData::getInstance();
    const int order[] = {7, 3, 12, 1, 9, 13, 5, 2, 11, 4, 10, 6, 8};
    int best = 0;
    for (int v : order) {
        // Only 7, 12 and 13 beat everything before them, so only these three report a record. The
        // thirteenth insertion pushes out the value 1.
        EXPECT_EQ(data->insert({1.0f, v}, gm_colours), v > best) << v;
        best = std::max(best, v);
    }
    EXPECT_EQ(values(data->getBest(gm_colours)), (std::vector<int>{13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2}));
    EXPECT_FALSE(data->insert({0.5f, 1}, gm_colours));
    EXPECT_EQ(data->getBest(gm_colours)[11].value, 2) << "a result worse than all twelve falls out";
}

TEST_F(PageDataTest, EmptyEntriesAreDroppedAndTheTailKeepsItsContents) {
    PageData* data = PageData::getInstance();
    saveXdata* table = data->getSavePdata(gm_blackout);
    // A value of 0 marks an entry as empty, whatever its time. The insertion closes the gap and
    // writes 9, 5, 3 into the first three entries; those behind are not cleared, so entry 5 keeps
    // its time of 8.0.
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
    EXPECT_FALSE(data->insert({10.0f, 120}, gm_parkour)) << "a faster 120 m is no better";
    const saveXdata* table = data->getBest(gm_parkour);
    EXPECT_EQ(values(table), (std::vector<int>{120, 120, 100, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(table[0].time, 10.0f) << "the newer of two equal results comes first";
}

TEST_F(PageDataTest, DuelAndDemoKeepNothing) {
    PageData* data = PageData::getInstance();
    for (game_mode mode : {gm_duel, gm_demo}) {
        // The whole record is compared, not just one table, so a result stored under the wrong
        // mode would be noticed too.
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
    // The two mode globals lie outside the record, so `expectDefaults` does not cover them.
    EXPECT_EQ(page_next_gm, gm_demo);
    EXPECT_EQ(page_gm, gm_demo);
}

}  // namespace
