// The game as a person plays it, headless with scripted input: title, mode page, a game from its
// start button to its game-over layer, play again, back to the title, once by touches and once
// by keys alone; records and the sound switch kept from one run to the next; Escape on the title page
// ending the program; where the records live, and a data folder that cannot be written.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "e2e/support/Program.h"
#include "engine/io/SettingsStore.h"
#include "game/records/PageData.h"

namespace {

using e2e::Stop;

class Journey : public e2e::ProgramTest {
protected:
    // Screenshots at the given frames, as program options.
    struct Shot {
        long frame;
        Stop stop;
    };
    std::string shotOptions(const std::vector<Shot>& shots) const {
        std::string options;
        for (const Shot& s : shots) options += " --screenshot " + std::to_string(s.frame) + ":" + shotFile(s.frame);
        return options;
    }
    std::string shotFile(long frame) const { return dir + "shot-" + std::to_string(frame) + ".png"; }
    void expectShots(const std::vector<Shot>& shots) const {
        for (const Shot& s : shots) EXPECT_EQ(e2e::checkShows(shotFile(s.frame), s.stop), "") << "frame " << s.frame;
    }
    void script(const std::string& text) const { std::ofstream(dir + "input.txt") << text; }

    // The records of a data folder, as the next run of the game reads them. Read as a bystander:
    // a store that may save takes the folder's lock, and the next run would be a second copy.
    static PageData* recordsIn(const std::string& folder) {
        PageData::destroyInstance();
        engine::SettingsStore::instance().setSavingEnabled(false);
        engine::SettingsStore::instance().open(folder + "/settings.store");
        return PageData::getInstance();
    }
    void TearDown() override {
        PageData::destroyInstance();
        ProgramTest::TearDown();
    }
};

// A tap of touch `id` at (x, y) from frame `frame` to two frames later, as script lines.
std::string tapLines(long frame, int x, int y, int id = 0) {
    const std::string at = std::to_string(id) + " " + std::to_string(x) + " " + std::to_string(y) + "\n";
    return std::to_string(frame) + " down " + at + std::to_string(frame + 2) + " up " + at;
}
std::string tapLines(long frame, const e2e::Box& box) { return tapLines(frame, box.centreX(), box.centreY()); }

TEST_F(Journey, TitleToAGameAndBackByTouchesThenByKeys) {
    // Play, "30 Seconds" (in the container at 95 %), Start, the lowest row's four columns, Again,
    // the overlay's Back (where the board puts it), the mode page's Back.
    using e2e::boxOf;
    using e2e::piece;
    std::string input = tapLines(30, boxOf(piece("p1-08.png1"))) + tapLines(100, boxOf(piece("p2-03.png1"), 0.95f)) +
                        tapLines(160, boxOf(e2e::startButton()));
    for (int column = 0; column < 4; ++column) input += tapLines(200 + 10 * column, 90 + 180 * column, 1150, 1);
    input += tapLines(480, boxOf(piece("p5-04.png1"))) + tapLines(560, 108, 102) +
             tapLines(640, boxOf(piece("p2-12.png1"), 0.95f));
    // Once more by keys: Play, arrows to "30 Seconds", Start, the four columns, play again, back.
    input +=
        "720 key space\n"
        "785 key down\n787 key down\n790 key enter\n"
        "850 key enter\n"
        "890 key d\n900 key f\n910 key j\n920 key k\n"
        "1170 key space\n"
        "1240 key escape\n"
        "1310 key backspace\n"
        "1380 key escape\n";
    script(input);
    const std::vector<Shot> shots = {
        {25, Stop::Title},  {90, Stop::Modes},         {150, Stop::StartOverlay}, {470, Stop::GameOver},
        {550, Stop::StartOverlay}, {630, Stop::Modes}, {710, Stop::Title},        {780, Stop::Modes},
        {840, Stop::StartOverlay}, {1160, Stop::GameOver}, {1230, Stop::StartOverlay}, {1300, Stop::Modes},
        {1370, Stop::Title},
    };
    e2e::Result r = e2e::run("--headless --seed 7 --frames 1500 --input " + dir + "input.txt --data-dir " + dir +
                             "data" + shotOptions(shots) + " --screenshot 1450:" + dir + "after-quit.png");
    ASSERT_EQ(r.status, 0) << r.output;
    expectShots(shots);
    // Escape on the title page ended the program before frame 1450.
    EXPECT_FALSE(std::filesystem::exists(dir + "after-quit.png"));
    // The games of 30 Seconds were kept.
    EXPECT_GT(recordsIn(dir + "data")->getBest(gm_timed)[0].time, 0.0f);
}

TEST_F(Journey, RecordsAndTheSoundSwitchOutliveTheProgram) {
    // A race played by the built-in player to its end; M switches sound off on the result.
    script("1000 key m\n");
    e2e::Result first = e2e::run("--headless --seed 3 --mode race --autoplay --frames 1010 --input " + dir +
                                 "input.txt --data-dir " + dir + "data");
    ASSERT_EQ(first.status, 0) << first.output;
    saveXdata best = recordsIn(dir + "data")->getBest(gm_race)[0];
    EXPECT_EQ(best.value, 60);
    EXPECT_GT(best.time, 0.0f);
    EXPECT_EQ(recordsIn(dir + "data")->sound_on, 0);

    // The next run starts silent on the title page and still knows the record.
    e2e::Result second = e2e::run("--headless --frames 120 --data-dir " + dir + "data --audio-log " + dir + "audio.log");
    ASSERT_EQ(second.status, 0) << second.output;
    std::ifstream log(dir + "audio.log");
    std::string line, all;
    while (std::getline(log, line)) all += line + "\n";
    EXPECT_EQ(all.find("playBackgroundMusic"), std::string::npos) << all;
    EXPECT_EQ(recordsIn(dir + "data")->getBest(gm_race)[0].time, best.time);
}

TEST_F(Journey, RecordsLiveInTheUsersDataFolder) {
    struct Case {
        std::string env;
        std::string store;
    };
    const Case cases[] = {
        {"env XDG_DATA_HOME='" + dir + "xdg' HOME='" + dir + "home'", dir + "xdg/blockgrin/settings.store"},
        {"env -u XDG_DATA_HOME HOME='" + dir + "home'", dir + "home/.local/share/blockgrin/settings.store"},
    };
    script("10 key m\n");
    for (const Case& c : cases) {
        e2e::Result r = e2e::run("--headless --frames 20 --input " + dir + "input.txt", c.env);
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_TRUE(std::filesystem::exists(c.store)) << c.env << "\n" << r.output;
    }
}

TEST_F(Journey, AFolderThatCannotBeWrittenIsReportedOnceAndTheGameGoesOn) {
    std::ofstream(dir + "plain") << "a file, not a folder";
    script("10 key m\n20 key m\n30 key m\n");
    e2e::Result r = e2e::run("--headless --frames 60 --input " + dir + "input.txt --data-dir " + dir +
                             "plain/data --screenshot 59:" + dir + "shot.png");
    EXPECT_EQ(r.status, 0) << r.output;
    // Once in the window (headless, the message box's text goes to standard error instead).
    std::size_t mentions = 0;
    std::istringstream lines(r.output);
    for (std::string line; std::getline(lines, line);)
        mentions += line.rfind("blockgrin: Saved data: ", 0) == 0 && line.find("plain/data") != std::string::npos;
    EXPECT_EQ(mentions, 1u) << r.output;
    EXPECT_NE(r.output.find("without saving"), std::string::npos) << r.output;
    EXPECT_EQ(e2e::checkShows(dir + "shot.png", Stop::Title), "");
}

}  // namespace

namespace {

TEST_F(Journey, ModeOptionOpensTheGameSceneAtItsStartOverlay) {
    for (const char* mode : {"race", "gm_ice"}) {
        e2e::Result r = e2e::run(std::string("--headless --mode ") + mode + " --frames 40 --screenshot 39:" + dir +
                                 mode + ".png --data-dir " + dir + "data");
        ASSERT_EQ(r.status, 0) << mode << ": " << r.output;
        EXPECT_EQ(e2e::checkShows(dir + mode + ".png", Stop::StartOverlay), "") << mode;
    }
}

}  // namespace
