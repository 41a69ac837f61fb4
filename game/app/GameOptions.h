#pragma once
// The game's own command-line options, declared in the program's option table (group "game"):
//   --seed N            the kit's random state before the first scene (replays a run exactly)
//   --mode NAME         open that mode's board directly (gm_race .. gm_ice, gm_parkour; "gm_" optional)
//   --autoplay          a built-in player taps the tiles or steers the runner (and starts the game)
//   --autoplay-miss N   the player skips its N-th tile and every N-th after it
//   --record FILE       write the touches of the run in the --input format; the seed is printed
//   --heartbeat-url URL the publishing server's heartbeat endpoint instead of the build's
//   --no-network        send no heartbeat at all

#include <cstdint>
#include <string>

#include "game/records/PageData.h"

namespace engine {
class OptionTable;
class Scene;
}

struct GameOptions {
    bool hasSeed = false;
    std::uint32_t seed = 0;
    bool hasMode = false;
    game_mode mode = gm_demo;
    bool autoplay = false;
    int autoplayMiss = 0;
    std::string recordFile;
    std::string heartbeatUrl;  ///< "" : the build's endpoint
    bool noNetwork = false;

    /// The group "game" of `table`: these options, read into `out` (which must outlive the
    /// table). A wrong value is refused with a message; an unknown mode's lists the names.
    static void declare(engine::OptionTable& table, GameOptions& out);

    /// The options of this run (set by main before the host starts).
    static GameOptions& current();
};

/// The mode named `name` ("gm_race" or "race" ... "gm_ice", "gm_parkour"); false for any other
/// name (gm_demo is not a mode of its own).
bool blockgrin_modeFromName(const std::string& name, game_mode& out);
/// The accepted names, comma separated.
std::string blockgrin_modeNames();
/// The short name of `mode` ("race" ... "ice", "parkour"); "" for gm_demo or a value out of range.
const char* blockgrin_modeName(game_mode mode);

/// Sets the kit's random state (and drops what was drawn ahead from it), as --seed does.
void blockgrin_setSeed(std::uint32_t seed);

/// Applies the current options at launch, before the first scene: the seed (or prints the one in
/// use when recording), the touch recorder and the built-in player.
void blockgrin_applyGameOptions();

/// Applies --heartbeat-url and --no-network to the heartbeat; before the framework starts, so that
/// even the first heartbeat follows them.
void blockgrin_applyNetworkOptions();

/// The first scene: the mode's board when --mode was given, else the start scene.
engine::Scene* blockgrin_gameFirstScene();

/// The game scene of `mode` (page_next_gm becomes `mode`), with its start overlay.
engine::Scene* blockgrin_openMode(game_mode mode);
