/*
 * Turns command-line options into the state of a game run. GameOptions::declare registers the
 * options with callbacks that check each value and store it in a GameOptions object; the
 * blockgrin_apply functions later read the shared GameOptions::current() and pass the settings on
 * to the random generator, the touch recorder, the built-in players and the heartbeat. Launch
 * calls blockgrin_applyGameOptions before blockgrin_gameFirstScene, so the seed is in force when
 * the first scene is made. The recorder reads that seed back, so that its file tells how to replay
 * the run.
 */
#include "game/app/GameOptions.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/host/OptionTable.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/EventListenerTouchOneByOne.h"
#include "engine/runtime/SceneRunner.h"
#include "engine/runtime/Touch.h"
#include "game/app/AppDelegate.h"
#include "game/common/Page.h"
#include "game/pages/PageMover.h"
#include "game/parkour/parkour_autoplay.h"
#include "game/tiles/autoplay.h"
#include "game/tiles/moverbase.h"
#include "kora/hRand.h"
#include "zeb/ZebScreen.h"
#include "zeb/publish/ZebHeartBeat.h"
#include "zeb/zebos/ZebOs.h"
#include "zeb/scene/ZebScene.h"

namespace {

struct ModeName {
    // Has to start with the three characters "gm_": the look-ups below skip them with name + 3 to
    // get the short form.
    const char* name;
    game_mode mode;
};
const ModeName kModes[] = {
    {"gm_race", gm_race},       {"gm_wave", gm_wave},         {"gm_timed", gm_timed},     {"gm_lives", gm_lives},
    {"gm_levels", gm_levels},   {"gm_duel", gm_duel},         {"gm_reverse", gm_reverse}, {"gm_blackout", gm_blackout},
    {"gm_colours", gm_colours}, {"gm_ice", gm_ice},         {"gm_parkour", gm_parkour},
};

// Reads a decimal number from low to high, both included. Empty or null text, trailing characters
// ("12x") and overflow give false, and out then keeps its old value.
bool parseCount(const char* text, long low, long high, long& out) {
    if (!text || !*text) return false;
    // strtoll reports overflow through errno but never clears it, so an earlier error would
    // otherwise reject a good number.
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text, &end, 10);
    if (errno != 0 || *end != '\0' || v < low || v > high) return false;
    out = static_cast<long>(v);
    return true;
}

// Writes every touch the scene runner's dispatcher receives in the --input format.
class TouchRecorder {
public:
    // Replaces an existing file at the path. The header line prints h_seed(), so the seed must be
    // set before this call. On failure file_ stays null and attach() does nothing.
    bool open(const std::string& path) {
        file_ = std::fopen(path.c_str(), "w");
        if (!file_) return false;
        std::fprintf(file_, "# blockgrin touches; replay with --seed %u --input %s\n", h_seed(), path.c_str());
        std::fflush(file_);
        return true;
    }
    void attach() {
        engine::EventDispatcher* dispatcher = engine::SceneRunner::instance().getEventDispatcher();
        if (!dispatcher || !file_) return;
        // One touch at a time, claiming without swallowing, ahead of every other listener: it
        // sees each touch as it arrives, also those a button then claims for itself.
        auto* listener = engine::EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(false);
        // Returning true here is what makes the later move, end and cancel of the same touch reach
        // this listener.
        listener->onTouchBegan = [this](engine::Touch* t, engine::Event*) {
            write("down", t);
            return true;
        };
        listener->onTouchMoved = [this](engine::Touch* t, engine::Event*) { write("move", t); };
        listener->onTouchEnded = [this](engine::Touch* t, engine::Event*) { write("up", t); };
        // A cancelled touch is written as a release, so that a replay doesn't leave the finger
        // down.
        listener->onTouchCancelled = [this](engine::Touch* t, engine::Event*) { write("up", t); };
        dispatcher->addEventListenerWithFixedPriority(listener, -1000000);
    }
    static std::uint32_t& h_seed() {
        static std::uint32_t seed = 0;
        return seed;
    }

private:
    void write(const char* kind, const engine::Touch* t) {
        // A script's touch goes in before its frame; the built-in player's go out inside the
        // frame, which the runner has counted already.
        unsigned long long frame = engine::SceneRunner::instance().getFrameCount();
        // With the count at 121, a touch from the built-in player is written as frame 120. The
        // test for zero keeps the unsigned count from wrapping round.
        if (tile_autoplayer::delivering() && frame > 0) --frame;
        const engine::Vec2 at = t->getLocationInView();
        // Gives lines such as "120 down 0 360.000 640.000": frame, kind, touch id, then x and y in
        // view coordinates.
        std::fprintf(file_, "%llu %s %d %.3f %.3f\n", frame, kind, t->getId(), static_cast<double>(at.x), static_cast<double>(at.y));
        // Flushed after each touch, so that a run that crashes still leaves its touches in the
        // file.
        std::fflush(file_);
    }
    std::FILE* file_ = nullptr;
};

// The listener's callbacks hold this object's address, so it is a static that outlives the scenes.
TouchRecorder& recorder() {
    static TouchRecorder r;
    return r;
}

}  // namespace

// The apply functions read this one object, so parsed options take effect only if declare was
// given it as out.
GameOptions& GameOptions::current() {
    static GameOptions options;
    return options;
}

// Accepts both "gm_race" and "race", in exactly this case. An unknown name leaves out as it was.
bool blockgrin_modeFromName(const std::string& name, game_mode& out) {
    for (const ModeName& m : kModes) {
        if (name == m.name || name == m.name + 3) {
            out = m.mode;
            return true;
        }
    }
    return false;
}

std::string blockgrin_modeNames() {
    std::string names;
    for (const ModeName& m : kModes) {
        if (!names.empty()) names += ", ";
        names += m.name;
    }
    return names;
}

// The short name, "race" for gm_race, pointing into a string literal that needs no freeing. A mode
// that isn't in kModes, such as gm_demo, gives an empty string.
const char* blockgrin_modeName(game_mode mode) {
    for (const ModeName& m : kModes)
        if (m.mode == mode) return m.name + 3;
    return "";
}

// The callbacks keep a reference to out, so it must live as long as the table may call them. A
// refused value sets the error text and leaves out unchanged.
void GameOptions::declare(engine::OptionTable& table, GameOptions& out) {
    table.addGroup("game", "Game");
    table.addOption("game", "--seed", "N", "the random state before the first scene (replays a run)",
                    [&out](const char* value, std::string& error) {
                        long n = 0;
                        if (!parseCount(value, 0, 4294967295L, n)) {
                            error = "--seed wants a whole number from 0 to 4294967295, not \"" + std::string(value) + "\"";
                            return false;
                        }
                        out.hasSeed = true;
                        // The range check above ends at the largest 32-bit value, so this cast
                        // loses nothing.
                        out.seed = static_cast<std::uint32_t>(n);
                        return true;
                    });
    table.addOption("game", "--mode", "NAME", "open a mode's board: " + blockgrin_modeNames() + " (gm_ optional)",
                    [&out](const char* value, std::string& error) {
                        if (!blockgrin_modeFromName(value, out.mode)) {
                            error = "unknown mode \"" + std::string(value) + "\"; the modes are: " + blockgrin_modeNames();
                            return false;
                        }
                        out.hasMode = true;
                        return true;
                    });
    table.addSwitch("game", "--autoplay",
                    "a built-in player starts the game and taps the black tiles (in parkour it steers the runner by "
                    "dragging)",
                    [&out] { out.autoplay = true; });
    table.addOption("game", "--autoplay-miss", "N", "the player skips its N-th tile and every N-th after it",
                    [&out](const char* value, std::string& error) {
                        long n = 0;
                        if (!parseCount(value, 1, 1000000, n)) {
                            error = "--autoplay-miss wants a whole number from 1, not \"" + std::string(value) + "\"";
                            return false;
                        }
                        out.autoplayMiss = static_cast<int>(n);
                        // Giving a miss interval switches the player on by itself; --autoplay
                        // isn't needed as well.
                        out.autoplay = true;
                        return true;
                    });
    table.addText("game", "--record", "FILE", "write the run's touches in the --input format (the seed is printed)",
                  out.recordFile, "a file name");
    table.addOption("game", "--heartbeat-url", "URL", "send the heartbeat to this http(s) endpoint instead of the build's",
                    [&out](const char* value, std::string& error) {
                        if (!zeb_osIsWebURL(value)) {
                            error = "--heartbeat-url wants an http:// or https:// link, not \"" + std::string(value) + "\"";
                            return false;
                        }
                        out.heartbeatUrl = value;
                        return true;
                    });
    table.addSwitch("game", "--no-network", "send no heartbeat", [&out] { out.noNetwork = true; });
}

void blockgrin_setSeed(std::uint32_t seed) {
    __kora__::h_rand_set_state(seed);
    __rpage_color_reset();
}

void blockgrin_applyGameOptions() {
    const GameOptions& options = GameOptions::current();
    if (options.hasSeed) blockgrin_setSeed(options.seed);
    // Read back even without --seed, so that a recording of an unseeded run can be replayed too.
    // It comes after the seeding and before open(), which writes it into the file.
    TouchRecorder::h_seed() = __kora__::h_rand_get_state();
    if (!options.recordFile.empty()) {
        std::fprintf(stderr, "blockgrin: seed %u\n", TouchRecorder::h_seed());
        if (recorder().open(options.recordFile))
            recorder().attach();
        else
            std::fprintf(stderr, "blockgrin: --record \"%s\" cannot be written; the run is not recorded\n", options.recordFile.c_str());
    }
    if (options.autoplay) {
        tile_autoplayer::Settings settings;
        settings.miss_every = options.autoplayMiss;
        tile_autoplayer::install(settings);
        // Both players are installed whatever the mode, but the miss interval goes to the tile
        // player only.
        parkour_autoplayer::install();
    }
}

// blockgrin_applyGameOptions doesn't call this, so start-up code has to run it separately. An
// empty URL leaves the build's endpoint in place.
void blockgrin_applyNetworkOptions() {
    const GameOptions& options = GameOptions::current();
    if (!options.heartbeatUrl.empty()) zeb_httpSetHeartBeatURL(options.heartbeatUrl);
    if (options.noNetwork) zeb_httpSetHeartBeatEnabled(false);
}

engine::Scene* blockgrin_openMode(game_mode mode) {
    // createScene takes no argument: the mode travels in this global, which must be set first.
    page_next_gm = mode;
    return PageMover::createScene();
}

// A mode from --mode goes straight to its board; otherwise the run opens on the title page.
engine::Scene* blockgrin_gameFirstScene() {
    const GameOptions& options = GameOptions::current();
    if (options.hasMode) return blockgrin_openMode(options.mode);
    return blockgrin_createFirstScene();
}
