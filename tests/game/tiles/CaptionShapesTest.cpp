// A speed tile passing under the score label, the lives counter or the back button, as the
// player sees it: the piece lets the tile's caption ("SLOW") show through while it covers it, and
// stands whole again once it has gone by. Checked on the drawn frame at the shapes where the HUD
// is largest against a row (3:4) and at 9:16.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/runtime/Scheduler.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "game/pages/PageMover.h"
#include "game/support/ShownGame.h"
#include "game/tiles/autoplay.h"
#include "game/tiles/moverbase.h"
#include "kora/hRand.h"
#include "zeb/ZebScreen.h"

namespace {

bool light(ShownFrame::Rgb c) { return std::min({c.r, c.g, c.b}) >= 180; }

class CaptionShapes : public ShownGame, public ::testing::WithParamInterface<engine::Size> {
protected:
    CaptionShapes() : ShownGame(GetParam()) {}

    void TearDown() override {
        tile_autoplayer::uninstall();
        ShownGame::TearDown();
    }

    // A game of `mode` on its scene, started and played by the built-in player, its board
    // scrolling at `rowsPerSecond`.
    moverbase* playedBoard(game_mode mode, float rowsPerSecond) {
        __kora__::h_rand_set_state(20270102u + unsigned(mode));
        tile_autoplayer::install({});
        page_next_gm = mode;
        zeb_sceneReplace(PageMover::createScene(), false);
        frames(7);
        PageMover* host = runningPage<PageMover>();
        moverbase* b = host ? host->getBoard() : nullptr;
        for (int i = 0; b && !b->running && i < 120; ++i) frames(1);
        if (!b || !b->running) return nullptr;
        setSpeed(b, rowsPerSecond);
        b->score = 888;  // three wide digits: most of the label's box is ink
        frames(30);
        return b;
    }
    static void setSpeed(moverbase* b, float rowsPerSecond) {
        b->speed_rule = [b, rowsPerSecond] {
            b->speed = rowsPerSecond;
            b->row_time = 1 / rowsPerSecond;
        };
    }
    // Stops the board where it stands (its clock at a standstill, the frames going on) or lets
    // it run again.
    static void hold(moverbase* b, bool stopped) { b->own_scheduler->setTimeScale(stopped ? 0.0f : 1.0f); }
    static engine::Rect labelBox(const engine::Label* label) { return worldBoxOf(label, label->getGlyphBox()); }
    // The pixels inside `design` that are light in `before` and still light in `after`.
    int stillLight(const ShownFrame& before, const ShownFrame& after, const engine::Rect& design) {
        const PixelRect r = pixelsOf(before, design);
        int n = 0;
        for (int y = r.y0; y < r.y1; ++y)
            for (int x = r.x0; x < r.x1; ++x) n += light(before.at(x, y)) && light(after.at(x, y));
        return n;
    }
    // The lower part of a speed tile's picture, where its caption stands below the symbol (the
    // top on screen when the board is turned).
    static engine::Rect captionBand(const chessman_type* cell) {
        const engine::Sprite* s = cell->layer[0]->getSprite();
        const engine::Size size = s->getContentSize();
        return worldBoxOf(s, engine::Rect(0, 0, size.width, size.height * 0.35f));
    }
    // Turns the cell under the label's middle into a slow-down tile in the first row ahead that
    // the board has drawn but not yet brought on screen (or, turned, the row about to leave it).
    static chessman_type* placeSlowTile(moverbase* b, const engine::Rect& label) {
        const float visibleTop = zeb_vsRect().maxY();
        for (moverbase::RowPos p = b->current_row; !(p == b->shown_end); ++p) {
            line_type& row = b->rows[p];
            if (row.isSpecial()) continue;
            for (chessman_type& cell : row.cells) {
                if (cell.kind != ct_white || !cell.layer[0]) continue;
                const engine::Rect box = worldBox(cell.layer[0]->getSprite());
                const bool underLabel = box.minX() <= label.midX() && label.midX() < box.maxX();
                const bool comingUnder = b->orientation == moverbase::kUpright ? box.minY() > visibleTop
                                                                               : box.maxY() < label.minY();
                if (!underLabel || !comingUnder) continue;
                cell.kind = ct_slower;
                chessman_type::the_call_pvoid = b;
                Page::__pdx = b->cell_dw;
                Page::__pdy = b->cell_dh;
                row.show(b->mode, b->tile_layer);
                return &cell;
            }
        }
        return nullptr;
    }
};

void showAll(const std::vector<engine::Node*>& pieces, bool shown) {
    for (engine::Node* n : pieces) n->setVisible(shown);
}

TEST_P(CaptionShapes, TheHudLetsASlowTilesCaptionShowThroughAndComesBack) {
    struct Case {
        game_mode mode;
        enum Piece { score, lives, back } piece;  // lives: the heart and its number
    };
    for (const Case& c : {Case{gm_lives, Case::score}, Case{gm_wave, Case::score}, Case{gm_reverse, Case::score},
                          Case{gm_lives, Case::lives}, Case{gm_wave, Case::back}}) {
        const char* const names[] = {"_score", "_lives", "_back"};
        const std::string name = std::to_string(c.mode) + names[c.piece];
        SCOPED_TRACE(name);
        moverbase* b = playedBoard(c.mode, 1.5f);
        ASSERT_NE(b, nullptr);
        ASSERT_TRUE(b->score_label && b->score_label->isVisible());
        ASSERT_EQ(b->score_label->getString().size(), 3u);
        const std::vector<engine::Node*> pieces = c.piece == Case::lives  ? std::vector<engine::Node*>{b->heart, b->lives_label}
                                                  : c.piece == Case::back ? std::vector<engine::Node*>{b->hud_back}
                                                                          : std::vector<engine::Node*>{b->score_label};
        for (engine::Node* n : pieces) ASSERT_TRUE(n && n->isVisible());
        const engine::Rect piece = c.piece == Case::score ? labelBox(b->score_label) : worldBox(pieces[0]);
        chessman_type* slow = placeSlowTile(b, piece);
        ASSERT_NE(slow, nullptr);

        // Run with the piece hidden to the frame where most of the caption lies under it.
        showAll(pieces, false);
        int best = -1;
        for (int i = 0; i < 600; ++i) {
            const ShownFrame frame = grab();
            if (!slow->layer[0]) break;
            const engine::Rect band = captionBand(slow);
            if (!band.intersectsRect(piece)) {
                if (best >= 0) break;
                continue;
            }
            const int shown = countIn(frame, band.intersection(piece), light);
            if (shown < best) break;
            best = shown;
        }
        ASSERT_GT(best, 0) << "the caption never passed under it";

        // Stop the board there: the caption alone, then the caption under the piece.
        hold(b, true);
        const engine::Rect overlap = captionBand(slow).intersection(piece);
        const ShownFrame bare = grab();
        const int alone = countIn(bare, overlap, light);
        const int area = countIn(bare, overlap, [](ShownFrame::Rgb) { return true; });
        ASSERT_GT(alone, area / 20) << "caption ink under it";
        showAll(pieces, true);
        frames(20);
        const ShownFrame covered = grab();
        save("caption_" + name);
        EXPECT_GE(stillLight(bare, covered, overlap), alone * 8 / 10) << "the caption reads through";
        EXPECT_GT(pieces[0]->getOpacity(), 0) << "it stays in sight";
        EXPECT_LT(pieces[0]->getOpacity(), 255);

        // Once the tile has gone by, it stands whole again.
        hold(b, false);
        for (int i = 0; i < 600 && slow->layer[0] && captionBand(slow).intersectsRect(piece); ++i) frames(1);
        frames(20);
        for (engine::Node* n : pieces) EXPECT_EQ(n->getOpacity(), 255);
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, CaptionShapes,
                         ::testing::Values(engine::Size(360, 480), engine::Size(1536, 2048), engine::Size(720, 1280)),
                         shapeName);

}  // namespace

