// The game's own command-line options: taken out of the arguments, checked, and the mode names.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/app/GameOptions.h"

namespace {

// Feeds lists of words to the option parser in the form main() receives them, then checks the
// parsed values, the words left over and the error text. The helper owns the words and hands out
// pointers into them; the parser edits the pointer array and the count in place, and what remains
// is read back from those two.
struct Args {
    std::vector<std::string> text;
    std::vector<char*> argv;
    int argc = 0;
    explicit Args(std::vector<std::string> words) : text(std::move(words)) {
        text.insert(text.begin(), "blockgrin");
        // Pointers are taken only once the program name is in, because the insertion moves the
        // strings.
        for (std::string& w : text) argv.push_back(w.data());
        // The closing null follows the convention for main() and is not counted in argc.
        argv.push_back(nullptr);
        argc = static_cast<int>(text.size());
    }
    std::vector<std::string> kept() const { return {argv.begin(), argv.begin() + argc}; }
};

TEST(GameOptions, AreTakenOutAndTheRestIsLeftForTheHost) {
    // Twelve words with the program name; four options with their values take out eight, which
    // leaves the four expected below.
    Args a({"--headless", "--seed", "42", "--mode", "wave", "--autoplay-miss", "30", "--frames", "9", "--record", "t.txt"});
    GameOptions o;
    std::string error;
    ASSERT_TRUE(GameOptions::strip(a.argc, a.argv.data(), o, error)) << error;
    EXPECT_EQ(a.kept(), (std::vector<std::string>{"blockgrin", "--headless", "--frames", "9"}));
    EXPECT_TRUE(o.hasSeed);
    EXPECT_EQ(o.seed, 42u);
    EXPECT_TRUE(o.hasMode);
    EXPECT_EQ(o.mode, gm_wave);
    EXPECT_TRUE(o.autoplay) << "skipping a tile needs the player";
    EXPECT_EQ(o.autoplayMiss, 30);
    EXPECT_EQ(o.recordFile, "t.txt");
}

TEST(GameOptions, WrongValuesAreRefusedWithAMessage) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    // 4294967296 is 2^32, one more than 32 unsigned bits hold. gm_demo is a real mode but still
    // refused as an option value, and the last case ends right after the option name.
    const Case cases[] = {
        {{"--seed", "-1"}, "--seed"},          {{"--seed", "4294967296"}, "--seed"}, {{"--seed", "12x"}, "--seed"},
        {{"--mode", "gm_pinball"}, "gm_race"}, {{"--mode", "gm_demo"}, "modes"},
        {{"--autoplay-miss", "0"}, "--autoplay-miss"}, {{"--record", ""}, "--record"}, {{"--mode"}, "needs a value"},
    };
    for (const Case& c : cases) {
        Args a(c.args);
        GameOptions o;
        std::string error;
        EXPECT_FALSE(GameOptions::strip(a.argc, a.argv.data(), o, error)) << c.args[0];
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

TEST(GameOptions, ModeNamesWithOrWithoutThePrefix) {
    // Starts at a mode the table does not expect, so a first lookup that succeeds without storing
    // its result fails.
    game_mode m = gm_demo;
    for (auto [name, mode] : {std::pair{"gm_race", gm_race}, std::pair{"race", gm_race}, std::pair{"gm_ice", gm_ice},
                              std::pair{"colours", gm_colours}, std::pair{"gm_duel", gm_duel},
                              std::pair{"parkour", gm_parkour}}) {
        ASSERT_TRUE(blockgrin_modeFromName(name, m)) << name;
        EXPECT_EQ(m, mode) << name;
    }
    // Refused are the empty name, the prefix with nothing after it, and a name in the wrong case.
    EXPECT_FALSE(blockgrin_modeFromName("", m));
    EXPECT_FALSE(blockgrin_modeFromName("gm_", m));
    EXPECT_FALSE(blockgrin_modeFromName("RACE", m));
}

}  // namespace
