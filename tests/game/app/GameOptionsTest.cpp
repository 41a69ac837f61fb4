// The game's own command-line options: read through the program's option table beside the host's,
// checked, and the mode names.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/host/HostOptions.h"
#include "engine/host/OptionTable.h"
#include "game/app/GameOptions.h"

namespace {

// The game's and the host's options in one table, as the program has them.
struct Parsed {
    bool ok = false;
    GameOptions game;
    engine::HostOptions host;
    std::string error;
};
// Takes the words by value so that the program name can go in front, where argv expects it. The
// table is given p.host and p.game before it parses, so one command line fills both structs and a
// failure leaves its text in p.error.
Parsed parse(std::vector<std::string> words) {
    words.insert(words.begin(), "blockgrin");
    std::vector<const char*> argv;
    // These pointers borrow the strings in words, so words must not grow or change between this
    // loop and the parse.
    for (const std::string& w : words) argv.push_back(w.c_str());
    Parsed p;
    engine::OptionTable table("blockgrin");
    engine::HostOptions::declare(table, p.host);
    GameOptions::declare(table, p.game);
    p.ok = table.parse(static_cast<int>(argv.size()), argv.data(), p.error);
    return p;
}

TEST(GameOptions, AreReadBesideTheHostsOptions) {
    const Parsed p = parse({"--headless", "--seed", "42", "--mode", "wave", "--autoplay-miss", "30", "--frames", "9",
                            "--record", "t.txt"});
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_TRUE(p.host.headless);
    EXPECT_EQ(p.host.frames, 9);
    const GameOptions& o = p.game;
    EXPECT_TRUE(o.hasSeed);
    EXPECT_EQ(o.seed, 42u);
    EXPECT_TRUE(o.hasMode);
    EXPECT_EQ(o.mode, gm_wave);
    // No autoplay option is among the words above. The flag is switched on by --autoplay-miss
    // alone.
    EXPECT_TRUE(o.autoplay) << "skipping a tile needs the player";
    EXPECT_EQ(o.autoplayMiss, 30);
    EXPECT_EQ(o.recordFile, "t.txt");
}

TEST(GameOptions, WrongValuesAreRefusedWithAMessage) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    // Each message is a fragment that the error must contain, not its full text. 4294967296 is
    // 2^32, one more than a 32-bit unsigned seed can hold. The gm_pinball row looks for gm_race,
    // which was not typed, so the refusal has to name a real mode.
    const Case cases[] = {
        {{"--seed", "-1"}, "--seed"},          {{"--seed", "4294967296"}, "--seed"}, {{"--seed", "12x"}, "--seed"},
        {{"--mode", "gm_pinball"}, "gm_race"}, {{"--mode", "gm_demo"}, "modes"},
        {{"--autoplay-miss", "0"}, "--autoplay-miss"}, {{"--record", ""}, "--record"}, {{"--mode"}, "needs a value"},
    };
    for (const Case& c : cases) {
        const Parsed p = parse(c.args);
        EXPECT_FALSE(p.ok) << c.args[0];
        EXPECT_NE(p.error.find(c.message), std::string::npos) << p.error;
    }
}

TEST(GameOptions, ModeNamesWithOrWithoutThePrefix) {
    // Every mode's short name leads back to it.
    for (int mode = gm_race; mode <= gm_ice; ++mode) {
        // gm_demo has no name, as checked below, so a lookup that reports success without writing
        // its result fails the comparison.
        game_mode back = gm_demo;
        ASSERT_TRUE(blockgrin_modeFromName(blockgrin_modeName(game_mode(mode)), back)) << mode;
        EXPECT_EQ(back, mode);
    }
    EXPECT_STREQ(blockgrin_modeName(gm_demo), "");
    game_mode m = gm_demo;
    for (auto [name, mode] : {std::pair{"gm_race", gm_race}, std::pair{"race", gm_race}, std::pair{"gm_ice", gm_ice},
                              std::pair{"colours", gm_colours}, std::pair{"gm_duel", gm_duel},
                              std::pair{"parkour", gm_parkour}}) {
        ASSERT_TRUE(blockgrin_modeFromName(name, m)) << name;
        EXPECT_EQ(m, mode) << name;
    }
    // An empty name, the prefix with nothing after it and a name in capitals are all refused:
    // matching is case-sensitive.
    EXPECT_FALSE(blockgrin_modeFromName("", m));
    EXPECT_FALSE(blockgrin_modeFromName("gm_", m));
    EXPECT_FALSE(blockgrin_modeFromName("RACE", m));
}

}  // namespace
