// Row generation: the cells of a row, batches and finish rows, frozen tiles, speed tiles and the
// colour spans of gm_colours.

#include <gtest/gtest.h>

#include <set>

#include "game/support/BoardFixture.h"

namespace {

using board_test::BoardFixture;

// Builds boards in different modes and checks the rows they generate before any tile is tapped.
// Most tests walk from oldest_row to gen_end and count the kinds of cell in each row; others
// compare gen_end before and after another u_gdtop call to measure a batch. Where a prop's place
// depends on prop_selector, the test sets it first and then has the rows made again.
class Rows : public BoardFixture {
protected:
    static int count(const line_type& row, chess_type kind) {
        int n = 0;
        for (const chessman_type& c : row.cells) n += c.kind == kind;
        return n;
    }
    // Generated rows from the oldest to the generation end.
    template <typename F>
    static void eachRow(moverbase* b, F f) {
        // gen_end is one past the newest row, so it is excluded. The loop tests for equality
        // because positions are ring indices, where a later row can have a smaller number.
        for (moverbase::RowPos p = b->oldest_row; !(p == b->gen_end); ++p) f(p, b->rows[p]);
    }
};

TEST_F(Rows, ANormalRowHasOneBlackTileAndNoCellsBeyondTheColumns) {
    moverbase* b = board(gm_blackout);  // 4 columns
    eachRow(b, [](moverbase::RowPos, const line_type& row) {
        if (row.isSpecial()) return;
        const int speed = count(row, ct_faster) + count(row, ct_slower);
        // A speed tile may stand in the key column in place of the black one, and the second term
        // makes up for it: 0 black + 1 there, or 1 black + 0 when the speed tile is in another
        // column.
        EXPECT_EQ(count(row, ct_black) + (speed && row.cells[static_cast<std::size_t>(row.key)].kind != ct_black), 1);
        EXPECT_EQ(count(row, ct_white) + count(row, ct_black) + speed, 4);
        // A row has six cells whatever the board's width, so four columns leave two unused.
        EXPECT_EQ(count(row, ct_none), 2);
        EXPECT_FLOAT_EQ(row.cell_w, 180);
        EXPECT_FLOAT_EQ(row.cell_h, 320);
    });
}

TEST_F(Rows, CountTargetBatchesEndWithFinishRows) {
    moverbase* b = board(gm_race);
    int normal = 0, finish = 0;
    // Running sum of the heights so far; each row must start exactly where the one before it ends.
    float y = 0;
    eachRow(b, [&](moverbase::RowPos, const line_type& row) {
        EXPECT_FLOAT_EQ(row.y, y);
        y += row.cell_h;
        if (row.isSpecial()) {
            ++finish;
            EXPECT_EQ(count(row, ct_finish), 6);
        } else {
            EXPECT_EQ(finish, 0) << "finish rows come last";
            ++normal;
        }
    });
    EXPECT_EQ(normal, 60);
    EXPECT_EQ(finish, 7);
    EXPECT_EQ(b->black_count, 60);
    // As gen_end is exclusive, the saved value is also the position of the next batch's first row,
    // which is looked up below.
    const moverbase::RowPos end = b->gen_end;
    b->u_gdtop();
    EXPECT_EQ(b->gen_end.distanceFrom(end), 7u) << "a later batch adds finish rows only";
    EXPECT_TRUE(b->rows[end].isSpecial());
}

TEST_F(Rows, FreeBoardsGetBatchesOfThirtyTwo) {
    moverbase* b = board(gm_wave);
    const moverbase::RowPos end = b->gen_end;
    b->u_gdtop();
    EXPECT_EQ(b->gen_end.distanceFrom(end), 32u);
}

TEST_F(Rows, IceFreezesEveryNinthRowFromThePropSelector) {
    moverbase* b = board(gm_ice);
    b->prop_selector = 11;  // m = 11 % 7 = 4
    b->setGameMode(gm_ice);
    b->u_cdata();
    // With a remainder of 4 the frozen rows are 4, 13, 22 and so on; the ice stands in the key
    // column, in place of the black tile.
    eachRow(b, [](moverbase::RowPos p, const line_type& row) {
        const bool frozen = row.cells[static_cast<std::size_t>(row.key)].kind == ct_ice;
        EXPECT_EQ(frozen, p.get() % 9 == 4) << "row " << p.get();
    });
}

TEST_F(Rows, SpeedTilesStandEveryThirtySeventhRowButNeverWhereColumnZeroIsBlack) {
    seed(99);
    moverbase* b = board(gm_wave);
    b->prop_selector = 5;
    b->setGameMode(gm_wave);
    // A batch of 32 rows holds at most one row of the form 37n + 5, and that row is skipped when
    // its key is 0, so many batches are needed to meet both cases.
    for (int i = 0; i < 20; ++i) {
        b->u_clear();
        b->u_gdtop();
        eachRow(b, [](moverbase::RowPos p, const line_type& row) {
            const int speed = count(row, ct_faster) + count(row, ct_slower);
            if (p.get() % 37 != 5 || row.key == 0)
                EXPECT_EQ(speed, 0) << "row " << p.get();
            else
                EXPECT_EQ(speed, 1) << "row " << p.get();
        });
    }
}

TEST_F(Rows, ModesWithTargetsOrTapScrollGetNoSpeedTiles) {
    for (game_mode m : {gm_race, gm_timed, gm_levels, gm_colours}) {
        moverbase* b = board(m);
        b->prop_selector = 0;
        // Even gm_race, which gains only seven finish rows a call, gets 7 * 16 = 112 more rows,
        // over three spacings of 37.
        for (int i = 0; i < 16; ++i) b->u_gdtop();
        eachRow(b, [m](moverbase::RowPos, const line_type& row) {
            EXPECT_EQ(count(row, ct_faster) + count(row, ct_slower), 0) << m;
        });
    }
}

TEST_F(Rows, ColourSpansShareOneColourForFiveRowsAndWhitesDiffer) {
    moverbase* b = started(gm_colours);
    frames(2);
    std::vector<int> blacks;
    for (moverbase::RowPos p = b->oldest_row; !(p == b->shown_end); ++p) {
        line_type& row = b->rows[p];
        std::set<int> colours;
        const int black = b->rows[p].cells[static_cast<std::size_t>(row.key)].layer[0]->colour;
        for (int c = 0; c < b->columns; ++c) {
            const int colour = row.cells[static_cast<std::size_t>(c)].layer[0]->colour;
            EXPECT_GE(colour, 401);
            EXPECT_LE(colour, 408);
            colours.insert(colour);
        }
        EXPECT_EQ(colours.size(), 5u) << "row " << p.get() << ": distinct colours";
        blacks.push_back(black);
    }
    ASSERT_GE(blacks.size(), 10u);
    // Looks at whole spans only: with 12 rows it checks those starting at 0 and 5 and leaves the
    // last two rows out. Spans are counted from the oldest row, so that row must begin one.
    for (std::size_t span = 0; span + 5 <= blacks.size(); span += 5) {
        for (std::size_t i = 1; i < 5; ++i) EXPECT_EQ(blacks[span + i], blacks[span]) << "span " << span / 5;
        if (span >= 5) EXPECT_NE(blacks[span], blacks[span - 5]) << "the next span takes another colour";
    }
}

}  // namespace
