#pragma once
// The desktop host's options (window, headless runs, scripted input, screenshots), declared in a
// program's option table, and the scripted touches of --input.

#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/runtime/EventKeyboard.h"

namespace engine {

class OptionTable;

struct HostOptions {
    bool headless = false;          ///< offscreen drawing, SDL's dummy audio, fixed steps
    long frames = -1;               ///< run this many frames, then quit (-1: until closed)
    bool fixedStep = false;         ///< every frame advances 1/60 s whatever the clock says
    struct Screenshot {
        long frame;
        std::string file;
    };
    std::vector<Screenshot> screenshots;  ///< frames saved as PNG (frames count from 0)
    std::string inputFile;          ///< scripted touches
    Size frameSize;                 ///< zero: fit the screen (720 x 1280 headless)
    std::string dataDir;            ///< where the settings store and saved files live
    std::string audioLog;           ///< every audio call, one line each
    bool help = false;              ///< --help: show the usage and run nothing

    /// The group "host": these options (read into `out`, which must outlive the table), --help,
    /// the check that every --screenshot frame comes before a --frames limit, and the environment
    /// variables the engine and the host read.
    static void declare(OptionTable& table, HostOptions& out);
};

/// One scripted event, delivered before that frame: a touch "FRAME down|move|up ID X Y" (view
/// pixels), a key pressed and released "FRAME key NAME" (names as engine::keyName writes them),
/// the mouse wheel turned "FRAME wheel DX DY" (notches in x and y, see engine::EventMouse), or
/// the window resized "FRAME size W H" (pixels, as a player drags it to).
struct ScriptedTouch {
    enum class Kind { Down, Move, Up, Key, Wheel, Size };
    long frame = 0;
    Kind kind = Kind::Down;
    int id = 0;
    float x = 0, y = 0;  // view pixels, the wheel's notches, or the window's width and height
    KeyCode key = KeyCode::None;
};

/// Reads an input script: one event a line; blank lines and lines starting with '#' are skipped.
/// False with a message naming the line in `error` when a line is wrong, or naming the file when
/// it cannot be read or is a folder.
bool readTouchScript(const std::string& path, std::vector<ScriptedTouch>& out, std::string& error);
/// The same on text (for tests).
bool parseTouchScript(const std::string& text, std::vector<ScriptedTouch>& out, std::string& error);

}  // namespace engine
