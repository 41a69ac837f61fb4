#pragma once
// The end of a game, as a board hands it to the scene that hosts it.
//
// A board (a tile board or the parkour game) knows how a game ends and draws the result layer;
// what the result means beyond that (the records and the page that comes next) is its host's.
// The game scene host (PageMover) installs a game_over_hook on every board it builds. A board
// without one (the title and mode pages' demo board, the previews of the start overlays and the
// help pages) keeps nothing, and its back and result buttons do nothing. Main thread only.

#include <functional>

#include "game/records/PageData.h"

/// Where a finished game's result landed in its mode's records.
struct game_entry {
    /// The place meaning "not kept": a mode that keeps nothing, a game without a host, a result
    /// below the last place or without a tile.
    static constexpr int kNotKept = -1;

    /// The result is the mode's new record: it is first, and what is second ranks strictly below.
    bool new_record = false;
    /// Its place in the mode's list, 0 for the best, or kNotKept.
    int rank = kNotKept;
};

/// What a board asks of its host.
struct game_over_hook {
    /// A game of `mode` ended with `result` and the outcome flags `outcome` (of_* of moverbase.h):
    /// enter the result into the records, save them, and say where it landed.
    std::function<game_entry(game_mode mode, const saveXdata& result, unsigned outcome)> finished;
    /// The result layer's play-again button.
    std::function<void()> play_again;
    /// The back buttons (start overlay, board, result layer): leave the game.
    std::function<void()> leave;

    /// `finished`, or nothing kept when there is no host.
    game_entry enter(game_mode mode, const saveXdata& result, unsigned outcome) const {
        return finished ? finished(mode, result, outcome) : game_entry{};
    }
    /// `play_again` and `leave` where there is a host; nothing otherwise.
    void again() const {
        if (play_again) play_again();
    }
    void back() const {
        if (leave) leave();
    }
};
