// Every tile mode played by the program itself: `--mode NAME --autoplay` from the start overlay to
// the game-over layer, and the record stored afterwards.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/base/AutoreleasePool.h"
#include "engine/io/SettingsStore.h"
#include "game/records/PageData.h"

namespace {

// The path is worked out from the running test binary, not from the working directory: the
// binary's folder is left for its parent, and app/blockgrin is looked up there. This relies on
// Linux's /proc and on the build keeping both folders side by side.
std::string program() {
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
    return (self.parent_path().parent_path() / "app" / "blockgrin").string();
}

// Runs the program through the shell and appends its stdout and stderr, merged, to `output`.
// `args` goes into the command line as it is, so callers quote paths themselves. A result of -1
// means the pipe could not be opened or the program did not exit normally, for example because a
// signal ended it.
int runProgram(const std::string& args, std::string& output) {
    const std::string suppressions = (std::filesystem::path(BLOCKGRIN_TEST_DATA_DIR).parent_path() / "lsan.supp").string();
    const std::string command =
        "LSAN_OPTIONS=suppressions='" + suppressions + "':print_suppressions=0 '" + program() + "' " + args + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return -1;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
    // pclose waits for the shell and returns a raw wait status, in which exit status 2 appears as
    // 512, hence the macros on the next line.
    const int raw = pclose(pipe);
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// A file that cannot be opened gives an empty string, so the searches in its text then fail.
std::string readAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// `name` is at once the value for --mode, a part of the temporary folder's name and the test's
// suffix, so it has to stay within letters, digits and underscores.
struct ModeCase {
    const char* name;
    game_mode mode;
};

class TileModes : public ::testing::TestWithParam<ModeCase> {
protected:
    void SetUp() override {
        dir = (std::filesystem::temp_directory_path() /
               ("blockgrin-tiles-" + std::string(GetParam().name) + "-" + std::to_string(::getpid())))
                  .string();
        // A folder left over under the same name could hold an older record, which would pass for
        // this run's result.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        // The records object lives as long as the test process, so it is dropped here to keep one
        // mode's records out of the next case.
        PageData::destroyInstance();
        std::filesystem::remove_all(dir);
        engine::AutoreleasePool::instance().drain();
    }
    std::string dir;
};

TEST_P(TileModes, AutoplayReachesTheGameOverLayerAndTheRecordIsStored) {
    const ModeCase c = GetParam();
    std::string output;
    const std::string args = std::string("--headless --size 180x320 --frames 2400 --seed 1 --autoplay --autoplay-miss 10 --mode ") +
                             c.name + " --data-dir '" + dir + "' --audio-log '" + dir + "/audio.log'";
    ASSERT_EQ(runProgram(args, output), 0) << output;
    const std::string audio = readAll(dir + "/audio.log");
    EXPECT_NE(audio.find("game_begin.wav"), std::string::npos) << "started from its start overlay";
    EXPECT_NE(audio.find("music/over_bg.mp3"), std::string::npos) << "the game-over layer's music";

    // The store is opened before getInstance, and any earlier instance is dropped in between, so
    // the records come from the file this run has just written.
    engine::SettingsStore::instance().open(dir + "/settings.store");
    PageData::destroyInstance();
    const saveXdata best = PageData::getInstance()->getBest(c.mode)[0];
    if (c.mode == gm_duel) {
        EXPECT_EQ(best.value, 0) << "a duel keeps no record";
    } else {
        // The accepted range is 1 to 9, or 1 to 69 with lives: misses at tiles 10, 20 and so on up
        // to 60 are forgiven, and the one at tile 70 ends the game.
        EXPECT_GT(best.value, 0);
        // The player skipped its tenth tile; six lives forgive six of those.
        EXPECT_LT(best.value, c.mode == gm_lives ? 70 : 10);
        EXPECT_GT(best.time, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryTileMode, TileModes,
                         ::testing::Values(ModeCase{"gm_race", gm_race}, ModeCase{"gm_wave", gm_wave},
                                           ModeCase{"gm_timed", gm_timed}, ModeCase{"lives", gm_lives},
                                           ModeCase{"gm_levels", gm_levels}, ModeCase{"gm_duel", gm_duel},
                                           ModeCase{"reverse", gm_reverse}, ModeCase{"gm_blackout", gm_blackout},
                                           ModeCase{"gm_colours", gm_colours}, ModeCase{"gm_ice", gm_ice}),
                         [](const ::testing::TestParamInfo<ModeCase>& info) { return std::string(info.param.name); });

TEST(TileModeOption, AnUnknownModeExitsWithStatus2AndListsTheModes) {
    std::string output;
    EXPECT_EQ(runProgram("--headless --frames 1 --mode gm_pinball", output), 2);
    EXPECT_NE(output.find("gm_race"), std::string::npos) << output;
    EXPECT_NE(output.find("gm_ice"), std::string::npos) << output;
}

TEST(TileModeOption, TheSameSeedAndTouchesGiveTheSameRunAndARecordedRunReplays) {
    const std::string dir = (std::filesystem::temp_directory_path() / ("blockgrin-replay-" + std::to_string(::getpid()))).string();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir + "/a");
    std::filesystem::create_directories(dir + "/b");
    std::string out1, out2;
    // A played run, recorded...
    ASSERT_EQ(runProgram("--headless --size 180x320 --frames 500 --mode gm_wave --autoplay --record '" + dir + "/touches.txt'" +
                             " --data-dir '" + dir + "/a' --audio-log '" + dir + "/a.log' --screenshot 499:'" + dir + "/a.png'",
                         out1),
              0)
        << out1;
    const std::size_t at = out1.find("seed ");
    ASSERT_NE(at, std::string::npos) << out1;
    // Skips the five characters of "seed " and stops at the line's end: for "seed 42" at position
    // 0 the newline is at 7, and 7 - 0 - 5 leaves the two digits.
    const std::string seed = out1.substr(at + 5, out1.find('\n', at) - at - 5);
    // ...and replayed from its touches and seed, with the start pressed by a touch of the script.
    ASSERT_EQ(runProgram("--headless --size 180x320 --frames 500 --mode gm_wave --seed " + seed + " --input '" + dir +
                             "/touches.txt' --data-dir '" + dir + "/b' --audio-log '" + dir + "/b.log' --screenshot 499:'" +
                             dir + "/b.png'",
                         out2),
              0)
        << out2;
    const std::string a = readAll(dir + "/a.log"), b = readAll(dir + "/b.log");
    // Two empty logs would also compare equal, so the first must be shown to hold music.
    EXPECT_NE(a.find("music/"), std::string::npos);
    EXPECT_EQ(a, b) << "the same notes in the same order";
    // Compared inside EXPECT_TRUE so that a mismatch does not print the bytes of both images.
    EXPECT_TRUE(readAll(dir + "/a.png") == readAll(dir + "/b.png")) << "the same last frame";
    std::filesystem::remove_all(dir);
}

}  // namespace
