// Rows and tiles: row generation in batches, speed tiles and ice, the tile factories, and what a
// tap on each kind of cell does.

#include <cstdio>
#include <string>

#include "engine/actions/Actions.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Sprite.h"
#include "game/common/kept_action.h"
#include "game/tiles/moverbase.h"
#include "kora/hNodeUtils.h"
#include "kora/hPermutation.h"
#include "kora/hRand.h"
#include "kora/hSNode.h"
#include "kora/hTimer.h"
#include "zeb/ZebScreen.h"
#include "zeb/scene/ZebParticle.h"
#include "zeb/scene/ZebSprite.h"

// Generates the board's rows in batches, turns the kind of a cell into layered page pictures, and
// applies the effect of a tap on a cell. u_gdtop appends rows to the ring at gen_end through
// u_nline and, outside gm_colours, has u_cprop put ice or speed tiles on rows that have no
// pictures yet. line_type::show asks the mode's page factory for pictures, with default_func as
// the fallback, and hide gives them back. The tap handlers change a cell's kind together with its
// layer 1 picture, so the two must stay in step; func_black also moves current_row on.
void moverbase_showFailBadge(engine::Node* effects);

__kora__::hArray<chessman_type::PageFunc, 12> chessman_type::func_page{};
moverbase* chessman_type::the_call_pvoid = nullptr;

// The slot is the mode plus one, so mode -1 lands in slot 0 and mode 10 in the last slot, 11; a
// mode outside that range is ignored. An empty func is stored as default_func, which lets a caller
// go back to the standard pictures.
void chessman_type::_setFunc(game_mode mode, PageFunc func) {
    const int index = static_cast<int>(mode) + 1;
    if (index < 0 || index >= 12) return;
    func_page[static_cast<std::size_t>(index)] = func ? std::move(func) : PageFunc(&chessman_type::default_func);
}

// Layer 0 is the tile itself and layer 1 what lies on it, such as red over a white tile or ice
// over a black one. ct_none and layers 2 and 3 yield null, which show takes as no picture.
Page* chessman_type::default_func(chess_type kind, int layer) {
    auto page = [](page_color c) { return Page::getFree(c); };
    if (layer == 0) {
        switch (kind) {
            case ct_black: return page(pc_black);
            case ct_white: return page(pc_white);
            case ct_done: return page(pc_done);
            case ct_red: return page(pc_white);
            case ct_ice: return page(pc_black);
            case ct_faster: return page(pc_faster);
            case ct_slower: return page(pc_slower);
            case ct_finish: return page(pc_mark);
            case ct_none: break;
        }
        return nullptr;
    }
    if (layer == 1) {
        switch (kind) {
            case ct_done: {
                Page* p = page(pc_mark);
                // The same opacity func_black gives a fresh mark, so the mark on a done cell looks
                // alike when its row is shown again.
                p->getSprite()->setOpacity(196);
                return p;
            }
            case ct_red: return page(pc_red);
            case ct_ice: return page(pc_ice);
            default: break;
        }
    }
    return nullptr;
}

line_type::line_type() {
    for (int i = 0; i < 6; ++i) cells[static_cast<std::size_t>(i)].column = i;
}

// A key outside 0 to 5 names no cell, so such a row counts as passable instead of indexing past
// the array. Special rows are passable here too, which is why func_black tests isSpecial
// separately to stop at them.
bool line_type::isPassable() const {
    if (isSpecial()) return true;
    if (key < 0 || key > 5) return true;
    return cells[static_cast<std::size_t>(key)].isDone();
}

// Pages left from an earlier show are freed before new ones are taken, so a row can be shown
// again. With a null layer, or for a ct_none cell, the slots are only emptied. The mode must lie
// in -1 to 10, because mode + 1 indexes func_page without a range check.
void line_type::show(game_mode mode, engine::Node* layer) {
    mid_y = y + cell_h / 2;
    const chessman_type::PageFunc& factory = chessman_type::func_page[static_cast<std::size_t>(mode + 1)];
    for (chessman_type& cell : cells) {
        // The centre of the cell: column 2 with a cell_w of 160 gives x = 2.5 * 160 = 400.
        const engine::Vec2 at((static_cast<float>(cell.column) + 0.5f) * cell_w, y + cell_h / 2);
        if (layer && cell.kind != ct_none) {
            for (int j = 0; j < 4; ++j) {
                Page*& slot = cell.layer[static_cast<std::size_t>(j)];
                Page::FreePage(slot);
                slot = factory ? factory(cell.kind, j) : chessman_type::default_func(cell.kind, j);
                if (!slot) continue;
                engine::Sprite* s = slot->getSprite();
                layer->addChild(s, j);
                s->setPosition(at);
                slot->owner = layer;
            }
        } else {
            for (Page*& slot : cell.layer) {
                Page::FreePage(slot);
                slot = nullptr;
            }
        }
    }
}

// A null owner frees all pages of the row. Otherwise only pages that were put on that layer go,
// and a page owned by another layer keeps its slot.
void line_type::hide(const engine::Node* owner) {
    for (chessman_type& cell : cells)
        for (Page*& slot : cell.layer) {
            if (!slot) continue;
            if (owner && slot->owner != owner) continue;
            Page::FreePage(slot);
            slot = nullptr;
        }
}

// ---- Generation ---------------------------------------------------------------------------------

void moverbase::u_nline(line_type& row, float y, chess_type k) {
    row.y = y;
    row.cell_w = page_dw;
    row.cell_h = page_dh;
    row.mid_y = y + page_dh / 2;
    if (k == ct_black) {
        // columns must be 1 to 6: zero cannot be a divisor, and a key past 5 has no cell. With 4
        // columns and c = 2 the kinds become white, white, black, white, none, none.
        const int c = __kora__::h_rand() % columns;
        row.key = c;
        for (int i = 0; i < 6; ++i) {
            chessman_type& cell = row.cells[static_cast<std::size_t>(i)];
            if (i >= columns) {
                cell.kind = ct_none;
            } else if (i == c) {
                cell.kind = ct_black;
                // Counted when the row is made, not when it is tapped; u_gdtop compares it with
                // target to see when the finish rows are due.
                ++black_count;
            } else {
                cell.kind = ct_white;
            }
        }
    } else {
        row.key = ct_finish;
        for (int i = 0; i < 6; ++i) row.cells[static_cast<std::size_t>(i)].kind = i < columns ? ct_finish : ct_none;
    }
}

void moverbase::u_gdtop() {
    __setPageWH(zeb_vsWidth(), zeb_vsHeight(), columns, columns);
    // Equal positions mean an empty ring, so the batch starts at y 0. Otherwise it starts on the
    // top edge of the last row, leaving no gap.
    const bool first = oldest_row == gen_end;
    float y = 0;
    if (!first) {
        const line_type& before = rows[gen_end - 1];
        y = before.y + before.cell_h;
    }
    auto add = [&](chess_type k) {
        u_nline(rows[gen_end], y, k);
        ++gen_end;
        y += page_dh;
    };
    if (mode == gm_colours) {
        // As many rows as one colour span of colorful_chessfun covers. Returning here also skips
        // u_cprop, so this batch gets no ice or speed tiles.
        for (int i = 0; i < 5; ++i) add(ct_black);
        return;
    }
    if (has(sw_count_target)) {
        if (mode == gm_levels && !first) {
            for (int i = 0; i < step; ++i) add(ct_black);
        } else {
            // At most 400 rows a batch, so a target larger than the ring cannot overwrite rows
            // still on screen; the finish rows follow once the target's rows are all there.
            for (int i = 0; black_count < target && i < 400; ++i) add(ct_black);
        }
        // With a target of 1000, three calls add 400, 400 and 200 black rows, and only the third
        // adds finish rows. Their number is columns + 1, so 4 columns give 5 of them.
        if (mode != gm_levels && black_count >= target)
            for (int i = 0; i <= columns; ++i) add(ct_finish);
    } else {
        for (int i = 0; i < 32; ++i) add(ct_black);
    }
    u_cprop();
}

void moverbase::u_cprop() {
    // Rows that already have pictures keep what they show; the rows ahead of them get the props.
    auto drawn = [this](RowPos p) { return p.isInMiddle(oldest_row, shown_end) && !(p == shown_end); };
    if (mode == gm_ice) {
        // A selector of 10 gives m = 3, so ice goes on rows at positions 3, 12, 21 and so on.
        const std::uint32_t m = static_cast<std::uint32_t>(prop_selector % 7);
        RowPos p = current_row;
        // The row the player is about to tap is passed over, so it does not turn to ice under the
        // finger.
        if (p.get() % 9 == m) ++p;
        for (; !(p == gen_end); ++p) {
            line_type& row = rows[p];
            if (p.get() % 9 != m || drawn(p)) continue;
            chessman_type* black = row.blackCell();
            if (black && black->kind == ct_black) black->kind = ct_ice;
        }
        return;
    }
    if (has(sw_count_target) || has(sw_tap_scroll) || mode == gm_duel || mode == gm_demo) return;
    const std::uint32_t sel = static_cast<std::uint32_t>(prop_selector);
    RowPos p = current_row;
    // As with ice, the current row is left as it is. A selector of 37 or more matches no row and
    // so gives a board without speed tiles.
    if (p.get() % 37 == sel) ++p;
    for (; !(p == gen_end); ++p) {
        line_type& row = rows[p];
        if (p.get() % 37 != sel || row.isSpecial() || row.key == 0 || drawn(p)) continue;
        bool hasProp = false;
        for (const chessman_type& cell : row.cells) hasProp = hasProp || cell.kind == ct_faster || cell.kind == ct_slower;
        if (hasProp) continue;  // a row keeps the one speed tile it was given
        const int d = __kora__::h_rand() % columns;
        // Any column may be drawn, the black one included; the speed tile then replaces the black
        // tile, and takeProp marks that key cell done, which makes the row passable.
        row.cells[static_cast<std::size_t>(d)].kind = __kora__::h_rand_0_1() < 0.5f ? ct_faster : ct_slower;
    }
}

Page* moverbase::__NewPage(page_color c) {
    Page::__pdx = cell_dw;
    Page::__pdy = cell_dh;
    return Page::getFree(c);
}

// Gives the black cells of a run of rows one colour and each white cell some other colour. It
// relies on drawing_row holding the row being drawn, since a change of that row is what restarts
// the colour queue.
Page* moverbase::colorful_chessfun(chess_type kind, int layer) {
    if (!colour_queue_filled || !(colour_queue_row == drawing_row)) {
        colour_queue_filled = true;
        colour_queue_row = drawing_row;
        colour_queue_count = 0;
    }
    // A new row starts with the eight colours shuffled. Five white cells take at most six of them,
    // counting a skipped span colour, so two remain, no refill happens within one drawing of the
    // row, and its white cells all differ.
    if (colour_queue_count < 2) {
        auto& perm = __kora__::hPermutation<401, 408>::getInstance();
        perm.rerand();
        for (int v : perm) colour_queue[colour_queue_count++] = static_cast<page_color>(v);
    }
    if (kind != ct_black && kind != ct_white) return chessman_type::default_func(kind, layer);
    if (layer != 0) return nullptr;

    // Takes colours from the front of the queue until one differs from the span's colour.
    auto whiteColour = [this](page_color spanColour) {
        while (colour_queue_count > 0) {
            const page_color c = colour_queue[0];
            for (unsigned i = 1; i < colour_queue_count; ++i) colour_queue[i - 1] = colour_queue[i];
            --colour_queue_count;
            if (c != spanColour) return c;
        }
        // The queue ran dry (two shuffles hold each colour twice, so only a caller drawing more
        // than a row's cells gets here): any other colour.
        return static_cast<page_color>(spanColour == pc_colour8 ? pc_colour1 : spanColour + 1);
    };
    if (colour_span_count > 0) {
        const hmcolor_data& span = colour_spans[(colour_span_count - 1) % colour_spans.size()];
        if (drawing_row.isInMiddle(span.first, span.last))
            return Page::getFree(kind == ct_black ? span.color : whiteColour(span.color));
    }
    // The new span must differ in colour from the one before it, or the change would not be
    // visible. The first span has no predecessor and is compared with a random colour instead.
    const page_color previous = colour_span_count > 0 ? colour_spans[(colour_span_count - 1) % colour_spans.size()].color
                                                      : __rpage_color();
    page_color c = __rpage_color();
    while (c == previous) c = __rpage_color();
    colour_spans[colour_span_count % colour_spans.size()] = hmcolor_data{drawing_row, drawing_row + 4, c};
    ++colour_span_count;
    return Page::getFree(kind == ct_black ? c : whiteColour(c));
}

// ---- Tap handlers ---------------------------------------------------------------------------------

namespace {

// Process-wide holders of the last ice burst's two effects, released at the end of the run.
__kora__::hSaveRef* g_iceEffects = nullptr;

// Allocates the pair on first use and registers its release at the same time, so the exit entry is
// added once per allocation. The release clears the pointer, so a later call would allocate again.
__kora__::hSaveRef* iceEffects() {
    if (!g_iceEffects) {
        g_iceEffects = new __kora__::hSaveRef[2];
        __kora__::hTimer::getInstance()->_exits.emplace_back(nullptr, -1, [] {
            delete[] g_iceEffects;
            g_iceEffects = nullptr;
        });
    }
    return g_iceEffects;
}

}  // namespace

// Finds the row by address: the byte offset of the cell from the start of rows, divided by the
// size of a row, rounds down to the ring index. The cell must therefore live inside this board's
// rows, not in a copy.
line_type& moverbase::rowOf(chessman_type& cell) {
    const auto offset = reinterpret_cast<const char*>(&cell) - reinterpret_cast<const char*>(rows.data());
    return rows[static_cast<std::uint32_t>(offset / static_cast<long>(sizeof(line_type)))];
}

// Replaces the layer 1 picture of a cell. Over a base picture that is on screen it takes that
// position and the next z order; without one it works out the centre from the row. The new page is
// taken and placed before the old one is freed.
Page* moverbase::addOverlay(chessman_type& cell, page_color c) {
    Page* base = cell.layer[0];
    Page* page = __NewPage(c);
    engine::Sprite* s = page->getSprite();
    const int z = base && base->getSprite()->getParent() ? base->getSprite()->getLocalZOrder() + 1 : 1;
    engine::Vec2 at;
    if (base && base->getSprite()->getParent()) {
        at = base->getSprite()->getPosition();
    } else {
        const line_type& row = rowOf(cell);
        at = engine::Vec2((static_cast<float>(cell.column) + 0.5f) * row.cell_w, row.y + row.cell_h / 2);
    }
    tile_layer->addChild(s, z);
    s->setPosition(at);
    page->owner = tile_layer;
    Page::FreePage(cell.layer[1]);
    cell.layer[1] = page;
    return page;
}

void moverbase::func_black(chessman_type& cell) {
    if (over) return;
    ++score;
    ++stage_count;
    if (!isQuiet()) play_black_music(this);
    // stage_count restarts after each stage while score keeps growing. target_rule runs before the
    // reset and may end the game, which is why over is tested again afterwards. u_refresh uses
    // stage_cleared_at to hold the finished stage's count on screen briefly.
    if (has(sw_count_target) && stage_count == step) {
        if (target_rule) target_rule();
        stage_count = 0;
        stage_cleared_at = elapsed;
        if (over) OverLayer(of_target);
    }
    line_type& row = rowOf(cell);
    if (mode == gm_colours) {
        // In gm_colours one right tap settles the whole row, so its white cells become done as
        // well.
        for (int i = 0; i < 6 && i < columns; ++i) {
            chessman_type& c = row.cells[static_cast<std::size_t>(i)];
            addOverlay(c, pc_mark)->getSprite()->setOpacity(196);
            c.kind = ct_done;
        }
    } else {
        addOverlay(cell, pc_mark)->getSprite()->setOpacity(196);
        cell.kind = ct_done;
    }
    const RowPos tapped = posOf(row);
    if (has(sw_strict_row) || tapped == current_row) {
        ++current_row;
        // Rows tapped ahead of their turn are skipped: if 11 is already done, a tap on row 10
        // moves current_row to 12. Special rows stop the walk although they are passable.
        while (!(current_row == gen_end)) {
            line_type& r = rows[current_row];
            if (r.isSpecial() || !r.isPassable()) break;
            ++current_row;
        }
    }
    if (has(sw_tap_scroll)) target_row = current_row;
}

void moverbase::func_white(chessman_type& cell) {
    if (over) return;
    if (wrong_rule) wrong_rule();
    // In gm_blackout a mistake that does not end the game leaves the cell unchanged and shows
    // neither a red tile nor a badge.
    if (mode == gm_blackout && !over) return;
    if (!isQuiet()) __kora__::hSNode::_playmusic("cat_red.wav");

    using namespace engine;
    Page* red = addOverlay(cell, pc_red);
    red->getSprite()->runAction(Sequence::create({DelayTime::create(0.1f), Hide::create(), DelayTime::create(0.1f),
                                                  Show::create(), DelayTime::create(0.1f), Hide::create(),
                                                  DelayTime::create(0.1f), Show::create()}));
    cell.kind = ct_red;
    if (over) OverLayer(of_wrong | of_failure);

    if (!effects_layer || !cell.layer[0]) return;
    Sprite* base = cell.layer[0]->getSprite();
    // The tile sits under board_layer, which may be turned by 180 degrees, while the badge goes on
    // effects_layer outside it, so the point has to pass through world space.
    const Vec2 world = base->convertToWorldSpace(__kora__::ccp_by_ccs(base, 0.5f, 1.2f));
    Sprite* badge = ZebSprite::create("p5-01.png1");
    badge->setPosition(effects_layer->convertToNodeSpace(world));
    badge->setScale(0.5f);
    effects_layer->addChild(badge);
    badge->runAction(Sequence::create({
        Spawn::create({ScaleTo::create(0.5f, 1.3f), MoveBy::create(0.5f, Vec2(0, 120)), FadeOut::create(0.5f)}),
        RemoveSelf::create(),
    }));
}

void moverbase::func_misss(chessman_type& cell) {
    if (over) return;
    if (miss_rule) miss_rule();
    if (mode == gm_blackout && !over) return;
    if (!isQuiet()) __kora__::hSNode::_playmusic("cat_miss.wav");
    if (over) OverLayer(of_miss | of_failure);
    moverbase_showFailBadge(effects_layer);
}

void moverbase::takeProp(chessman_type& cell, bool faster) {
    using namespace engine;
    if (!isQuiet()) __kora__::hSNode::_playmusic(faster ? "cat_acc.wav" : "cat_dec.wav");
    u_bprop(faster);
    // Read after u_bprop, so the fades last half of whatever row_time is by then.
    const float t = row_time * 0.5f;
    Page* mark = addOverlay(cell, pc_mark);
    mark->getSprite()->setOpacity(0);
    mark->getSprite()->runAction(FadeIn::create(t));
    if (cell.layer[0]) cell.layer[0]->getSprite()->runAction(Spawn::create({ScaleBy::create(t, 1.2f), FadeOut::create(t)}));
    cell.kind = ct_done;
}

void moverbase::func_propa(chessman_type& cell) { takeProp(cell, true); }

void moverbase::func_propd(chessman_type& cell) { takeProp(cell, false); }

// Breaking the ice does not score. It removes the layer 1 picture and turns the cell into
// ct_black, so the tile still has to be tapped as a black one.
void moverbase::func_barrr(chessman_type& cell) {
    using namespace engine;
    if (!isQuiet()) __kora__::hSNode::_playmusic("cat_ice.wav");
    Page* ice = cell.layer[1];
    if (ice && ice->getSprite()->getParent() == tile_layer) {
        Sprite* s = ice->getSprite();
        const Vec2 at = s->getPosition();
        const int z = s->getLocalZOrder();
        // The effects are built once per slot and reused in turn, so breaks in quick succession
        // can overlap until the slots come round again.
        IceBreak& slot = ice_breaks[next_ice_break++ % ice_breaks.size()];
        if (!slot.burst) {
            static const std::string kBurst = "particle/barrier0.plist";
            static const std::string kShards = "particle/ice.plist";
            slot.burst = ZebParticle::create(kBurst);
            for (__kora__::hSaveRef& shards : slot.shards) shards = ZebParticle::create(kShards);
            if (!slot.burst || !slot.shards[0] || !slot.shards[1]) {
                slot = IceBreak{};  // a description that does not load is tried again next time
            } else {
                slot.burst.as<ParticleSystem>()->setAutoRemoveOnFinish(true);
                for (__kora__::hSaveRef& shards : slot.shards) {
                    shards.as<ParticleSystem>()->setAutoRemoveOnFinish(true);
                    shards.as<ParticleSystem>()->setPositionType(ParticleSystem::PositionType::Grouped);
                }
                // The action keeps a reference to the slot, so ice_breaks must not move its
                // elements while the action exists.
                slot.resume = Sequence::create({DelayTime::create(0.05f), CallFunc::create([&slot] {
                                                    for (__kora__::hSaveRef& shards : slot.shards)
                                                        shards.as<Node>()->resume();
                                                })});
            }
        }
        if (slot.burst) {
            auto start = [this, at](const __kora__::hSaveRef& held, int zOrder) {
                auto* effect = held.as<ParticleSystem>();
                // A reused effect may still be running from its last break; it must leave its old
                // parent before it can be added again.
                if (effect->getParent()) effect->removeFromParentAndCleanup(true);
                effect->resetSystem();
                effect->setPosition(at);
                tile_layer->addChild(effect, zOrder);
                return effect;
            };
            start(slot.burst, z + 199);
            __kora__::hSaveRef* held = iceEffects();
            for (int i = 0; i < 2; ++i) {
                // The shards are added but held still; slot.resume lets them go 0.05 s after the
                // burst begins.
                start(slot.shards[i], z + 200)->pause();
                held[i] = slot.shards[i];
            }
            rerunAction(tile_layer, slot.resume.as<Action>());
        }
    }
    Page::FreePage(cell.layer[1]);
    cell.layer[1] = nullptr;
    cell.kind = ct_black;
}
