/*
 * Turns the command line and the lines of an input script into checked values, stopping at the
 * first fault with a message for the user. HostOptions::parse walks the arguments once and
 * compares screenshots with the frame limit only afterwards, because the two options may come in
 * either order. readTouchScript loads a file and passes its text to parseTouchScript, which builds
 * one event per line. Both parsers send their numbers through the same strict helpers, so a number
 * with trailing characters is refused whole. After a failure the output can still hold what was
 * read before the fault, so the returned bool decides whether to use it.
 */
#include "engine/host/HostOptions.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace engine {

namespace {
// Accepts text only if strtol consumes it to the end and the value lies within low to high, both
// included. "12x" fails because end stops at the x, and "-1" fails where low is 0. `out` keeps its
// old value on failure.
bool wholeNumber(const char* text, long low, long high, long& out) {
    if (!text || !*text) return false;
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    if (*end != '\0' || v < low || v > high) return false;
    out = v;
    return true;
}
// A whole text that is a finite number.
bool finiteNumber(const std::string& text, float& out) {
    // Without this test an empty text would pass as 0, since strtof converts nothing and leaves
    // end on the terminator.
    if (text.empty()) return false;
    char* end = nullptr;
    float v = std::strtof(text.c_str(), &end);
    // strtof reads "inf" and "nan" and gives infinity for a value too large for a float, such as
    // 1e99; isfinite turns all of these away.
    if (*end != '\0' || !std::isfinite(v)) return false;
    out = v;
    return true;
}
}  // namespace

// The option names, limits and script forms are written out again by hand in parse and
// parseTouchScript, so a change there needs the matching change in this text.
const char* HostOptions::usage() {
    return "usage: blockgrin [options]\n"
           "  --headless            draw offscreen, use SDL's dummy audio, step 1/60 s per frame\n"
           "  --frames N            run N frames, then quit\n"
           "  --fixed-step          advance every frame by 1/60 s whatever the clock says\n"
           "  --screenshot N:FILE   save frame N (counting from 0) as a PNG file; repeatable\n"
           "  --input FILE          scripted input, one event a line: FRAME down|move|up ID X Y (touches,\n"
           "                        view pixels) or FRAME key NAME (escape, space, enter, backspace,\n"
           "                        left, right, up, down, semicolon, 0-9, a-z) or FRAME wheel DX DY\n"
           "                        (mouse wheel notches: right, away from you) or FRAME size W H\n"
           "                        (the window resized to W x H pixels)\n"
           "  --size WxH            window size in pixels (the game takes its largest centred\n"
           "                        region between 3:4 and 9:21, with bars beside it)\n"
           "  --data-dir DIR        where the settings store and saved files live\n"
           "  --audio-log FILE      write every audio call to FILE, one line each\n"
           "  --sample              show the engine's sample scene\n"
           "  --help                show this text\n";
}

const char* HostOptions::environmentHelp() {
    return "environment:\n"
           "  BLOCKGRIN_RESOURCE_DIR   the folder holding the game's resources (zebfiles.dat and the\n"
           "                           files it lists); by default build/res beside the program, then\n"
           "                           the current folder\n"
           "  XDG_DATA_HOME            saved state goes to $XDG_DATA_HOME/blockgrin (else\n"
           "                           ~/.local/share/blockgrin) unless --data-dir is given\n"
           "  BLOCKGRIN_FONT_DIR       the folder of the DejaVu fonts (default /usr/share/fonts/truetype/dejavu)\n"
           "  BLOCKGRIN_FALLBACK_FONT  the font file for characters DejaVu lacks, such as Chinese\n"
           "                           (default DroidSansFallbackFull.ttf of fonts-droid-fallback)\n"
           "  DISPLAY, WAYLAND_DISPLAY, SDL_VIDEODRIVER   where the window opens (not read with --headless)\n";
}

// Scanning starts at 1 because argv[0] is the program's name. A repeated option overwrites its
// earlier value, except --screenshot, which adds to the list. `error` is written only on failure
// and is not cleared on success.
bool HostOptions::parse(int argc, char** argv, HostOptions& out, std::string& error) {
    out = HostOptions();
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Takes the next argument as the option's value and moves the loop's index past it, so it
        // is not read again as an option. It does not look at the text: "--frames --headless"
        // hands over "--headless", which the number check then refuses. Null means the arguments
        // ran out and `error` is already filled.
        auto value = [&](const char* what) -> const char* {
            if (i + 1 >= argc) {
                error = arg + " needs " + what;
                return nullptr;
            }
            return argv[++i];
        };
        if (arg == "--help") {
            out.help = true;
        } else if (arg == "--headless") {
            // Headless brings fixed steps with it, and no option turns them off again, so the
            // order of the two flags does not matter.
            out.headless = true;
            out.fixedStep = true;
        } else if (arg == "--fixed-step") {
            out.fixedStep = true;
        } else if (arg == "--sample") {
            out.sample = true;
        } else if (arg == "--frames") {
            const char* v = value("a number of frames");
            if (!v) return false;
            // 0 is a valid limit, while the default of -1, meaning no limit, cannot be typed.
            if (!wholeNumber(v, 0, 100'000'000, out.frames)) {
                error = std::string("--frames wants a whole number from 0 to 100000000, not \"") + v + "\"";
                return false;
            }
        } else if (arg == "--screenshot") {
            const char* v = value("FRAME:FILE");
            if (!v) return false;
            // The first colon divides the value, so the file name may contain more of them:
            // "30:a:b.png" is frame 30 and file "a:b.png".
            const char* colon = std::strchr(v, ':');
            long frame = 0;
            // The null test has to come first, as the string built from v up to colon needs a real
            // end pointer.
            if (!colon || colon[1] == '\0' || !wholeNumber(std::string(v, colon).c_str(), 0, 100'000'000, frame)) {
                error = std::string("--screenshot wants FRAME:FILE, not \"") + v + "\"";
                return false;
            }
            out.screenshots.push_back({frame, colon + 1});
        } else if (arg == "--input") {
            const char* v = value("a file");
            if (!v) return false;
            out.inputFile = v;
        } else if (arg == "--size") {
            const char* v = value("WxH");
            if (!v) return false;
            const char* x = std::strchr(v, 'x');
            long w = 0, h = 0;
            // "720x1280" splits into "720" and "1280". A second x, as in "720x1280x2", stays in
            // the height text and makes it fail.
            if (!x || !wholeNumber(std::string(v, x).c_str(), 16, 16384, w) || !wholeNumber(x + 1, 16, 16384, h)) {
                error = std::string("--size wants WIDTHxHEIGHT in pixels (16 to 16384), not \"") + v + "\"";
                return false;
            }
            out.frameSize = Size(float(w), float(h));
        } else if (arg == "--data-dir") {
            const char* v = value("a folder");
            if (!v) return false;
            // An empty dataDir is also the default, so an empty value could not be told from a
            // missing option.
            if (!*v) {
                error = "--data-dir wants a folder";
                return false;
            }
            out.dataDir = v;
        } else if (arg == "--audio-log") {
            const char* v = value("a file");
            if (!v) return false;
            if (!*v) {
                error = "--audio-log wants a file";
                return false;
            }
            out.audioLog = v;
        } else {
            error = "unknown option \"" + arg + "\"";
            return false;
        }
    }
    // Frames count from 0, so --frames 10 runs 0 to 9 and a screenshot of frame 10 is refused. A
    // negative limit means no limit, and nothing is checked.
    for (const Screenshot& shot : out.screenshots) {
        if (out.frames >= 0 && shot.frame >= out.frames) {
            error = "--screenshot " + std::to_string(shot.frame) + ":" + shot.file + " is never taken: --frames " +
                    std::to_string(out.frames) + " runs frames 0 to " + std::to_string(out.frames - 1);
            return false;
        }
    }
    return true;
}

// Events are kept in the order of their lines; they are not sorted by frame, and frames need not
// ascend.
bool parseTouchScript(const std::string& text, std::vector<ScriptedTouch>& out, std::string& error) {
    out.clear();
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        // Counted before blank lines and remarks are skipped, so the number in a message matches
        // the line in the file.
        ++number;
        // The carriage return counts as blank, so empty lines of a file with CRLF endings are
        // skipped too. A '#' may be indented.
        std::size_t start = line.find_first_not_of(" \t\r");
        if (start == std::string::npos || line[start] == '#') continue;
        std::istringstream fields(line);
        std::string frame, kind, id, x, y, extra;
        fields >> frame >> kind;
        if (kind == "key") {
            std::string name;
            fields >> name;
            ScriptedTouch k;
            k.kind = ScriptedTouch::Kind::Key;
            k.key = keyFromName(name);
            long frameNumber = 0;
            // A field that is missing stays empty and a surplus one lands in extra; "5 key a b"
            // fails on the b. KeyCode::None stands for a name that was not recognised.
            if (name.empty() || (fields >> extra) || k.key == KeyCode::None ||
                !wholeNumber(frame.c_str(), 0, 100'000'000, frameNumber)) {
                error = "line " + std::to_string(number) + ": \"" + line +
                        "\" is not \"FRAME key NAME\" (a whole FRAME; NAME escape, space, enter, backspace, "
                        "left, right, up, down, semicolon, 0-9 or a-z)";
                return false;
            }
            k.frame = frameNumber;
            out.push_back(k);
            continue;
        }
        if (kind == "wheel") {
            ScriptedTouch w;
            w.kind = ScriptedTouch::Kind::Wheel;
            long frameNumber = 0;
            fields >> x >> y;
            // The fields are read in order, so a filled y proves that x was there too.
            if (y.empty() || (fields >> extra) || !wholeNumber(frame.c_str(), 0, 100'000'000, frameNumber) ||
                !finiteNumber(x, w.x) || !finiteNumber(y, w.y)) {
                error = "line " + std::to_string(number) + ": \"" + line +
                        "\" is not \"FRAME wheel DX DY\" (a whole FRAME; notches right and away from you)";
                return false;
            }
            w.frame = frameNumber;
            out.push_back(w);
            continue;
        }
        if (kind == "size") {
            ScriptedTouch r;
            r.kind = ScriptedTouch::Kind::Size;
            long frameNumber = 0, width = 0, height = 0;
            fields >> x >> y;
            if (y.empty() || (fields >> extra) || !wholeNumber(frame.c_str(), 0, 100'000'000, frameNumber) ||
                !wholeNumber(x.c_str(), 1, 16384, width) || !wholeNumber(y.c_str(), 1, 16384, height)) {
                error = "line " + std::to_string(number) + ": \"" + line +
                        "\" is not \"FRAME size W H\" (a whole FRAME; whole W and H from 1 to 16384 pixels)";
                return false;
            }
            r.frame = frameNumber;
            r.x = float(width);
            r.y = float(height);
            out.push_back(r);
            continue;
        }
        // Unknown kinds also come this way and fail below, which is why that message lists all the
        // forms.
        fields >> id >> x >> y;
        bool complete = !y.empty() && !(fields >> extra);
        ScriptedTouch t;
        long frameNumber = 0, idNumber = 0;
        // x and y are parsed straight into t, which is harmless on failure because t is added only
        // when every check has passed.
        bool ok = complete && wholeNumber(frame.c_str(), 0, 100'000'000, frameNumber) &&
                  wholeNumber(id.c_str(), 0, 1000, idNumber) && finiteNumber(x, t.x) && finiteNumber(y, t.y);
        if (ok) {
            if (kind == "down") t.kind = ScriptedTouch::Kind::Down;
            else if (kind == "move") t.kind = ScriptedTouch::Kind::Move;
            else if (kind == "up") t.kind = ScriptedTouch::Kind::Up;
            else ok = false;
        }
        if (!ok) {
            error = "line " + std::to_string(number) + ": \"" + line +
                    "\" is not \"FRAME down|move|up ID X Y\" (whole FRAME and ID, numbers X and Y), \"FRAME key NAME\", "
                    "\"FRAME wheel DX DY\" or \"FRAME size W H\"";
            return false;
        }
        t.frame = frameNumber;
        t.id = int(idNumber);
        out.push_back(t);
    }
    return true;
}

bool readTouchScript(const std::string& path, std::vector<ScriptedTouch>& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read \"" + path + "\"";
        return false;
    }
    std::stringstream text;
    // An empty file inserts nothing, which leaves the text empty; the script then has no events
    // and reading succeeds.
    text << in.rdbuf();
    if (!parseTouchScript(text.str(), out, error)) {
        error = path + ", " + error;
        return false;
    }
    return true;
}

}  // namespace engine
