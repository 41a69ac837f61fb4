/*
 * Registers the host's command-line options with an option table and turns an input script into a
 * list of events. Registration only stores readers that hold a reference to the settings; the
 * values arrive later, when the table parses the command line and calls those readers. A script
 * goes from file to text to lines, and reading stops at the first wrong line with a message that
 * gains the line number first and the file's path after. Both halves share two strict number
 * readers, which refuse trailing characters and leave their output alone on failure.
 */
#include "engine/host/HostOptions.h"

#include "engine/host/OptionTable.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace engine {

namespace {
// The number must reach the end of the text, so "12a" and "3.5" fail. A number too big for long
// comes back from strtol as the largest long, which the range test refuses as long as high is
// below that. Writing out only on success lets a caller pass a field that already holds a default.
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
    // "abc" fails because strtof stops at its first character. "inf", "nan" and a value too big
    // for a float, such as "1e99", are read to the end but fail isfinite.
    if (text.empty()) return false;
    char* end = nullptr;
    float v = std::strtof(text.c_str(), &end);
    if (*end != '\0' || !std::isfinite(v)) return false;
    out = v;
    return true;
}
}  // namespace

// The group has to be added before the rest, since the table aborts on an option or variable whose
// group it lacks.
void HostOptions::declare(OptionTable& table, HostOptions& out) {
    table.addGroup("host", "Window, headless runs and input");
    table.addSwitch("host", "--headless", "draw offscreen, use SDL's dummy audio, step 1/60 s per frame", [&out] {
        out.headless = true;
        out.fixedStep = true;
    });
    table.addOption("host", "--frames", "N", "run N frames, then quit", [&out](const char* v, std::string& error) {
        // Writes straight into the setting, so a refused value leaves the default of -1 in place.
        if (wholeNumber(v, 0, 100'000'000, out.frames)) return true;
        error = std::string("--frames wants a whole number from 0 to 100000000, not \"") + v + "\"";
        return false;
    });
    table.addSwitch("host", "--fixed-step", "advance every frame by 1/60 s whatever the clock says",
                    [&out] { out.fixedStep = true; });
    table.addOption("host", "--screenshot", "N:FILE", "save frame N (counting from 0) as a PNG file; repeatable",
                    [&out](const char* v, std::string& error) {
                        // The first colon splits the value, so the file name may hold others:
                        // "12:a:b.png" gives frame 12 and the file "a:b.png". With nothing before
                        // the colon, wholeNumber refuses the empty text.
                        const char* colon = std::strchr(v, ':');
                        long frame = 0;
                        if (!colon || colon[1] == '\0' ||
                            !wholeNumber(std::string(v, colon).c_str(), 0, 100'000'000, frame)) {
                            error = std::string("--screenshot wants FRAME:FILE, not \"") + v + "\"";
                            return false;
                        }
                        out.screenshots.push_back({frame, colon + 1});
                        return true;
                    });
    table.addText("host", "--input", "FILE",
                  "scripted input, one event a line: FRAME down|move|up ID X Y (touches, view pixels) or FRAME key "
                  "NAME (escape, space, enter, backspace, left, right, up, down, semicolon, 0-9, a-z) or FRAME "
                  "wheel DX DY (mouse wheel notches: right, away from you) or FRAME size W H (the window resized "
                  "to W x H pixels)",
                  out.inputFile, "a file");
    table.addOption("host", "--size", "WxH",
                    "window size in pixels (the game takes its largest centred region between 3:4 and 9:21, with "
                    "bars beside it)",
                    [&out](const char* v, std::string& error) {
                        // "1280x720" splits into 1280 and 720. A second x, as in "1280x720x2",
                        // stays in the height's text, where wholeNumber refuses it. The size is
                        // set only when both sides pass.
                        const char* x = std::strchr(v, 'x');
                        long w = 0, h = 0;
                        if (!x || !wholeNumber(std::string(v, x).c_str(), 16, 16384, w) ||
                            !wholeNumber(x + 1, 16, 16384, h)) {
                            error = std::string("--size wants WIDTHxHEIGHT in pixels (16 to 16384), not \"") + v + "\"";
                            return false;
                        }
                        out.frameSize = Size(float(w), float(h));
                        return true;
                    });
    table.addText("host", "--data-dir", "DIR", "where the settings store and saved files live", out.dataDir,
                  "a folder");
    table.addText("host", "--audio-log", "FILE", "write every audio call to FILE, one line each", out.audioLog,
                  "a file");
    table.addSwitch("host", "--help", "show this text", [&out] { out.help = true; });
    // A check rather than part of either reader, because --screenshot may come before --frames on
    // the command line. With --frames 60 a shot at frame 59 passes and one at 60 is refused; the
    // default of -1 skips the test.
    table.addCheck([&out](std::string& error) {
        for (const Screenshot& shot : out.screenshots) {
            if (out.frames >= 0 && shot.frame >= out.frames) {
                error = "--screenshot " + std::to_string(shot.frame) + ":" + shot.file + " is never taken: --frames " +
                        std::to_string(out.frames) + " runs frames 0 to " + std::to_string(out.frames - 1);
                return false;
            }
        }
        return true;
    });

    table.addVariable("host", "BLOCKGRIN_RESOURCE_DIR",
                      "the folder holding the game's resources (zebfiles.dat and the files it lists); by default "
                      "build/res beside the program, then the current folder");
    table.addVariable("host", "XDG_DATA_HOME",
                      "saved state goes to $XDG_DATA_HOME/blockgrin (else ~/.local/share/blockgrin) unless "
                      "--data-dir is given");
    table.addVariable("host", "BLOCKGRIN_FONT_DIR",
                      "the folder of the DejaVu fonts (default /usr/share/fonts/truetype/dejavu)");
    table.addVariable("host", "BLOCKGRIN_FALLBACK_FONT",
                      "the font file for characters DejaVu lacks, such as Chinese (default DroidSansFallbackFull.ttf "
                      "of fonts-droid-fallback)");
    table.addVariable("host", "DISPLAY, WAYLAND_DISPLAY, SDL_VIDEODRIVER",
                      "where the window opens (not read with --headless)");
}

// Events keep the order of their lines; frame numbers are neither sorted nor compared. After a
// failure, out still holds the events from before the wrong line, so use it only when the result
// is true.
bool parseTouchScript(const std::string& text, std::vector<ScriptedTouch>& out, std::string& error) {
    out.clear();
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        // Counted before the skip below, so blank lines and remarks keep the numbers in messages
        // equal to those of the file.
        ++number;
        // The carriage return is in the set so that an empty line with a CRLF ending counts as
        // blank; on other lines the field reading drops it as white space.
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
            // Reading extra has to fail: a further word, even a remark after the name, makes the
            // line wrong.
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
            // y stays empty when either number is missing, so one test covers both. Signs and
            // fractions are allowed: "30 wheel 0 -1.5" is valid.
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
            // Unlike notches and touch positions, sizes must be whole. They may go down to 1,
            // where --size stops at 16, and up to 16384 they are exact in the float fields that
            // carry them.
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
        fields >> id >> x >> y;
        bool complete = !y.empty() && !(fields >> extra);
        ScriptedTouch t;
        long frameNumber = 0, idNumber = 0;
        bool ok = complete && wholeNumber(frame.c_str(), 0, 100'000'000, frameNumber) &&
                  wholeNumber(id.c_str(), 0, 1000, idNumber) && finiteNumber(x, t.x) && finiteNumber(y, t.y);
        // An unknown word such as "tap" is treated as a touch up to here, then clears ok in the
        // last branch. That is why the message below lists all four forms.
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
    // A folder opens as a stream that reads nothing: it would pass as an empty script.
    std::error_code why;
    // The error_code form doesn't throw: a path that doesn't exist counts as no folder, and the
    // failed open below reports it.
    if (std::filesystem::is_directory(path, why)) {
        error = "\"" + path + "\" is a folder, not a script file";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read \"" + path + "\"";
        return false;
    }
    std::stringstream text;
    // An empty file puts no characters in, which sets the fail flag of text and not of in; the
    // script then parses as zero events.
    text << in.rdbuf();
    if (in.bad()) {
        error = "cannot read \"" + path + "\"";
        return false;
    }
    if (!parseTouchScript(text.str(), out, error)) {
        error = path + ", " + error;
        return false;
    }
    return true;
}

}  // namespace engine
