#pragma once
// Pooled tile sprites by colour, and the cell geometry every tile layout shares.
//
// A board asks `Page::getFree` for a page of a colour, adds the page's sprite to its own layer and
// sets the page's owner; it gives the page back by detaching the sprite (`dFree`). Sprites are made
// once per pool slot and reused; the pools live until the node timer's exit actions free them at
// the end of the run. Main thread only.

#include <cstddef>
#include <cstdint>

#include "kora/hSaveRef.h"

namespace engine {
class Node;
class Sprite;
}  // namespace engine

// The tile pictures: value 302 is "p3-02.png" and so on; 401..408 are "p4-01.png".."p4-08.png",
// 409 "p4-09.png". Every other value has no picture and shares ring 15 with 409.
enum page_color : std::int32_t {
    pc_white = 302,   // white tile, also the empty cell (the large white ring)
    pc_black = 303,   // black tile
    pc_mark = 304,    // tap mark and finish overlay: 5 units larger than the cell, premultiplied alpha
    pc_red = 305,     // a wrong tap
    pc_faster = 306,  // speed-up tile
    pc_slower = 307,  // slow-down tile
    pc_ice = 308,     // ice overlay
    pc_colour1 = 401, // the eight colour tiles, 401..408
    pc_colour8 = 408,
    pc_done = 409,    // a black tile after it was tapped
};

// The area divided into cells (design units), the column and row counts, and the cell size.
// page_aw and page_ah are set at launch to the visible width and height.
extern float page_aw;
extern float page_ah;
extern int page_cw;
extern int page_ch;
extern float page_dw;
extern float page_dh;

struct Page {
    /// The slot's sprite, retained for the whole run; empty until the slot is first used. The
    /// sprite's user data points back at this page.
    __kora__::hSaveRef sprite;
    /// The colour the sprite was made for.
    page_color colour = static_cast<page_color>(0);
    /// The layer the page was handed to (not retained); set by the board after getFree.
    engine::Node* owner = nullptr;
    /// The node timer's frame count when the sprite was made.
    std::uint32_t made = 0;
    /// How many pages the slot's ring had handed out, and the node timer's frame count, when this
    /// one was last given back (dFree).
    mutable std::uint32_t givenBack = 0;
    mutable std::uint32_t givenBackFrame = 0;

    /// The size (design units) the next page's sprite is scaled to; callers set it before getFree.
    static float __pdx;
    static float __pdy;

    /// __setPageWH with the visible width and height and the two counts.
    static void page_set(int cw, int ch);

    /// A page of colour `c` whose sprite has no parent, reset (middle anchor, no skew or rotation,
    /// visible, opaque, white tint, no children) and scaled to __pdx x __pdy (304: 5 units more
    /// each way). A page given back by dFree is handed out again only in a later frame or after 64
    /// hand-outs of its ring (or once every slot of the ring holds a sprite). Never null: when a whole ring is in use (a board never holds that many pages)
    /// the search gives up after one lap, logs once and hands out the slot after the last.
    static Page* getFree(page_color c);
    /// Makes the slot's sprite: the colour's picture, user data, colour, owner cleared, made.
    void saveBc(page_color c);
    /// Detaches the sprite from its parent and removes its children, both with clean-up. The slot
    /// keeps the sprite for reuse.
    void dFree() const;
    /// dFree on a non-null page.
    static void FreePage(Page* page);

    /// The sprite (null while the slot is empty).
    engine::Sprite* getSprite() const;

    /// The ring a colour uses: 0 for the white pool (302), 1..14 for 303..308 and 401..408, 15
    /// for every other value.
    static int ringOf(page_color c);
    /// The slot a ring handed out last (0: the white pool), for tests.
    static std::uint32_t ringPosition(int ring);
    /// Makes the sprites of the first `slots` slots of the ring of `c` (every slot by default) that
    /// have none yet; the ring's position stays. Handing out pages of that colour allocates nothing
    /// from then on while no more than that many are in use at once. For warm-ups: a ring otherwise
    /// makes sprites only as its pages in use reach a new peak.
    static void fillRing(page_color c, std::uint32_t slots = UINT32_MAX);
    /// Slots whose sprite is attached somewhere, over both pools (walks every slot; for
    /// benchmarks and tests).
    static std::size_t countInUse();
    /// Slots that hold a sprite, in use or waiting for reuse (each one live engine object the
    /// pools keep for the rest of the run).
    static std::size_t countMade();
};

/// Sets page_aw, page_ah, page_cw, page_ch, then page_dw = aw / cw and page_dh = ah / ch.
void __setPageWH(float aw, float ah, int cw, int ch);

/// The next colour-tile colour (401..408): runs through successive shuffles of the eight colours;
/// at each refill the previous colour is returned once more.
page_color __rpage_color();
/// Empties the colour queue of __rpage_color (tests that replay a seed start from it).
void __rpage_color_reset();
