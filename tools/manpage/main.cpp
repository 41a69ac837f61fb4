// blockgrin-manpage: writes the shipped program's manual page (section 6) from its option table,
// so the page lists exactly the options and environment variables --help shows.
//   blockgrin-manpage OUTPUT
#include <cstdio>
#include <fstream>

#include "app/GameProgram.h"
#include "tools/manpage/ManPage.h"

// Combines the game's own option table with the prose below and writes the finished page to the
// path given. The options follow the program by themselves, but the modes and keys described in
// the text have to be kept in step by hand. The exit status is 2 for a wrong number of arguments,
// 1 when the page cannot be written and 0 otherwise.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: blockgrin-manpage OUTPUT\n");
        return 2;
    }
    GameProgram program("blockgrin");
    ManPageText text;
    text.version = std::string("blockgrin ") + GameProgram::version();
    text.summary = "a portrait tile-tapping game";
    // The adjacent literals join into one long line per paragraph; the empty line between the two
    // line breaks separates them.
    text.description =
        "A board of rows scrolls down the screen: tap the black tile of each row and never a white one. Eleven "
        "modes share the idea: a race to 60 tiles, endless play with speed waves, 30 seconds against the clock, "
        "six forgiven mistakes, timed levels, a two-player duel on one screen, an upside-down board, a darkening "
        "board, coloured tiles, frozen tiles that need two taps, and parkour, where a runner is steered across "
        "four lanes of a generated obstacle board. Every tapped tile plays the next note of a melody; the game "
        "keeps the twelve best results of every mode.\n"
        "\n"
        "The mouse is the finger: click a tile or a button to tap it, drag to swipe. Keys: D F J K (also 1 2 3 4) "
        "tap the columns of the current row from the left (boards of 3, 5 or 6 columns use as many of D F J K L ; "
        "or 1 to 6); in the duel 1 2 3 and 7 8 9 are the left and the right player's columns; Left and Right (or A "
        "and D) steer the parkour runner; Space or Enter presses the start or play-again button; Escape or "
        "Backspace goes back (on the title page it quits); P pauses a game; M switches the sound; F12 saves a "
        "screenshot.";
    // Each entry needs its tab between path and description and its closing line break, or manPage
    // would drop it or run it into the next.
    text.files =
        "$XDG_DATA_HOME/blockgrin/settings.store\tthe records and settings (~/.local/share/blockgrin/ when "
        "XDG_DATA_HOME is not set; --data-dir names another folder)\n"
        "$XDG_DATA_HOME/blockgrin/screenshots/\tthe screenshots F12 saves\n"
        "/usr/share/blockgrin/\tthe game's resources (found beside the program as ../share/blockgrin)\n";
    std::ofstream out(argv[1], std::ios::trunc);
    out << manPage(program.options(), text);
    // Closing flushes what is still buffered, so a write that fails only now, on a full disk for
    // instance, is seen by the check below, as is a file that could not be opened.
    out.close();
    if (!out) {
        std::fprintf(stderr, "blockgrin-manpage: cannot write '%s'\n", argv[1]);
        return 1;
    }
    return 0;
}
