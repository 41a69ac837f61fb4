// The board generator: least blocked lengths, tiles between white segments, the hole rules,
// the final pass and the visible obstacles; properties over many generated boards.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "game/parkour/parkou_chessboard.h"
#include "kora/hRand.h"
#include "tests/game/parkour/support/Seeds.h"

namespace {

using Tiles = std::vector<parkour_chess>;

parkour_chess tile(int lane, float y0, float y1, int state = parkour_chess::st_obstacle) {
    return parkour_chess(lane, y0, y1, state);
}

std::vector<int> states(const Tiles& tiles) {
    std::vector<int> out;
    for (const parkour_chess& t : tiles) out.push_back(t.state);
    return out;
}

// The obstacle length factor at the top b of a blocked stretch of length o of at least 320.
double far_factor(double b) { return 0.7 * std::atan2(b, 1280.0) / (std::numbers::pi / 2) + 0.4; }

TEST(BoardGenerator, LeastBlockedLengthFallsWithDistanceAndJoinsAtItsBreaks) {
    struct Case { int metres; float expected; };
    const Case cases[] = {{0, 820},      {100, 808},    {999, 700.12f}, {1000, 700}, {2999, 600.05f},
                          {3000, 600},   {5999, 510.03f}, {6000, 510},  {13500, 360}, {40000, 360}};
    for (const Case& c : cases) {
        float written = -1;
        EXPECT_NEAR(parkou_chessboard::__getMindy(c.metres, &written), c.expected, 0.01f) << c.metres << " m";
        EXPECT_EQ(written, parkou_chessboard::__getMindy(c.metres)) << c.metres << " m";
    }
}

TEST(BoardGenerator, AStretchBelowTheLeastLengthStaysOneTileAndALongerOneIsCutEvenly) {
    // The stretch runs from `from` (whose metres pick the least length) for `gap` units; a third
    // white segment follows, because the stretch below a lane's last white segment stays open.
    struct Case { float from; float gap; int tiles; };
    const Case cases[] = {
        {2840, 700, 1},   // 100 m: least length 808
        {2840, 810, 2},   // p = 1 gives u = 405, not below 240; p = 2 gives u = 162
        {56710, 640, 1},  // 2000 m: least length 650
        {56710, 900, 2},  // two tiles of 450
        {226800, 640, 1}, // 8000 m: the floor of 645 decides
        {226800, 650, 2},
    };
    for (const Case& c : cases) {
        parkou_chessboard board;
        board.white_list() = {tile(0, c.from - 1000, c.from, parkour_chess::st_white),
                              tile(0, c.from + c.gap, c.from + c.gap + 500, parkour_chess::st_white),
                              tile(0, c.from + c.gap + 2000, c.from + c.gap + 2500, parkour_chess::st_white)};
        board.buildTiles();
        const Tiles& t = board.tiles(0);
        ASSERT_EQ(static_cast<int>(t.size()), c.tiles) << c.from << " + " << c.gap;
        const float length = c.gap / static_cast<float>(c.tiles);
        for (int k = 0; k < c.tiles; ++k) {
            EXPECT_FLOAT_EQ(t[k].y0, c.from + length * static_cast<float>(k));
            EXPECT_FLOAT_EQ(t[k].length, length);
        }
        EXPECT_EQ(t.back().y1, c.from + c.gap) << "the last tile ends at the next white segment";
    }
}

TEST(BoardGenerator, WhiteSegmentsOfALaneLessThan60ApartMerge) {
    parkou_chessboard board;
    board.white_list() = {tile(1, 2070, 3000, parkour_chess::st_white), tile(1, 0, 1000, parkour_chess::st_white),
                          tile(1, 1050, 2000, parkour_chess::st_white), tile(2, 1020, 1500, parkour_chess::st_white)};
    board.buildTiles();
    const Tiles& lane = board.white_lane(1);
    ASSERT_EQ(lane.size(), 2u);
    EXPECT_EQ(lane[0].y0, 0);
    EXPECT_EQ(lane[0].y1, 2000);
    EXPECT_EQ(lane[0].length, 2000);
    EXPECT_EQ(lane[1].y0, 2070) << "70 apart stays separate";
    EXPECT_EQ(board.white_lane(2).size(), 1u) << "other lanes do not merge in";
}

TEST(BoardGenerator, ARunOfTouchingTilesAlternatesAndItsLastTileFoldsIntoThePrevious) {
    parkou_chessboard board;
    board.tiles(0) = {tile(0, 1000, 1400), tile(0, 1400, 1800), tile(0, 1800, 2200), tile(0, 2200, 2600),
                      tile(0, 3000, 3400)};
    board.shapeTiles();
    const Tiles& t = board.tiles(0);
    EXPECT_EQ(states(t), (std::vector<int>{0, 2, 0, 2, 0}));
    // The fold moved the border to 0.2 y0 + 0.8 y1 of the last tile (2520); every obstacle was
    // then shrunk at both ends: 12 % below 720 units, 15 % from 720 on.
    EXPECT_FLOAT_EQ(t[0].y0, 1048);
    EXPECT_FLOAT_EQ(t[0].y1, 1352);
    EXPECT_FLOAT_EQ(t[2].y0, 1908);
    EXPECT_FLOAT_EQ(t[2].y1, 2412);
    EXPECT_FLOAT_EQ(t[3].y0, 2520);
    EXPECT_FLOAT_EQ(t[4].y0, 3048);
}

TEST(BoardGenerator, AnOuterObstacleOpensTheRightTilesOfTheRunBesideIt) {
    // Lane 1: a lone first tile, a run of five touching tiles (900 to 3100), a lone last tile.
    const Tiles lane1 = {tile(1, 0, 800),     tile(1, 900, 1340),  tile(1, 1340, 1780), tile(1, 1780, 2220),
                         tile(1, 2220, 2660), tile(1, 2660, 3100), tile(1, 4000, 4400)};
    struct Case { const char* what; float y0, y1; std::vector<int> run; };
    const Case cases[] = {
        {"no obstacle beside the run: plain alternation", 6000, 6400, {0, 2, 0, 2, 0}},
        {"one tile: that tile", 1800, 2200, {0, 0, 2, 0, 2}},
        {"two tiles: the one it overlaps less", 1400, 1900, {0, 0, 2, 0, 2}},
        {"four tiles: the second and the last but one", 1000, 2500, {0, 2, 2, 0, 2}},
        {"five tiles: the second and the fourth", 1000, 3000, {0, 2, 0, 2, 0}},
    };
    for (const Case& c : cases) {
        parkou_chessboard board;
        board.tiles(0) = {tile(0, c.y0, c.y1), tile(0, 9000, 9400)};
        board.tiles(1) = lane1;
        board.shapeTiles();
        const std::vector<int> all = states(board.tiles(1));
        EXPECT_EQ(std::vector<int>(all.begin() + 1, all.end() - 1), c.run) << c.what;
    }
}

TEST(BoardGenerator, AMiddleObstacleBlockedOnBothSidesAtItsBottomBecomesAHole) {
    struct Case { const char* what; float right0, right1; int middle; };
    const Case cases[] = {
        {"both neighbours block its bottom", 1950, 2300, parkour_chess::st_hole},
        {"the right neighbour starts above its bottom", 2100, 2300, parkour_chess::st_obstacle},
    };
    for (const Case& c : cases) {
        parkou_chessboard board;
        board.tiles(0) = {tile(0, 100, 500), tile(0, 1900, 2500), tile(0, 4000, 4400)};
        board.tiles(1) = {tile(1, 100, 500), tile(1, 2000, 2400), tile(1, 4000, 4400)};
        board.tiles(2) = {tile(2, 100, 500), tile(2, c.right0, c.right1), tile(2, 4000, 4400)};
        board.shapeTiles();
        EXPECT_EQ(board.tiles(1)[1].state, c.middle) << c.what;
    }
}

TEST(BoardGenerator, NearlyTouchingObstaclesJoinAndALongHoleIsPartlyClosedAgain) {
    // The last two tiles of lane 1 are 20 apart: they join into 2000..2800 and the first becomes
    // a hole of 800; the final pass closes 120 below to 80 above its centre again, because the
    // tile below it is an obstacle; then every obstacle is shrunk.
    parkou_chessboard board;
    board.tiles(1) = {tile(1, 100, 500), tile(1, 2000, 2400), tile(1, 2420, 2800)};
    board.shapeTiles();
    const Tiles& t = board.tiles(1);
    EXPECT_EQ(states(t), (std::vector<int>{0, 0, 0}));
    EXPECT_FLOAT_EQ(t[1].y0, 2280 + 0.08f * 200);
    EXPECT_FLOAT_EQ(t[1].y1, 2480 - 0.08f * 200);
    EXPECT_FLOAT_EQ(t[2].y0, 2000 + 0.15f * 800);
    EXPECT_FLOAT_EQ(t[2].y1, 2800 - 0.15f * 800);

    // A long hole above a hole becomes an obstacle from its bottom for half its length, at most
    // 640 units.
    parkou_chessboard other;
    other.tiles(2) = {tile(2, 100, 500), tile(2, 600, 2600, parkour_chess::st_hole), tile(2, 2600, 2700, parkour_chess::st_hole),
                      tile(2, 5000, 5400)};
    other.tiles(2)[0].state = parkour_chess::st_hole;
    other.shapeTiles();
    const Tiles& u = other.tiles(2);
    EXPECT_EQ(u[1].state, parkour_chess::st_obstacle);
    EXPECT_FLOAT_EQ(u[1].y0, 600 + 0.12f * 640);
    EXPECT_FLOAT_EQ(u[1].y1, 1240 - 0.12f * 640);
}

TEST(BoardGenerator, VisibleObstaclesGrowFromAbout40ToAbout110PercentOfTheirStretch) {
    parkou_chessboard board;
    board.tiles(0) = {
        tile(0, 100, 500),        // near the start
        tile(0, 560, 700),        // starts within 96 of the previous end: absorbed
        tile(0, 2000, 2020),      // a stretch of 20: not placed
        tile(0, 5000, 5200),      // short: at least as long as its stretch
        tile(0, 283000, 284000),  // 10 km up
    };
    parkour_chess_set out;
    board.placeObstacles(out);
    ASSERT_EQ(out.size(), 3u);
    auto it = out.begin();
    EXPECT_FLOAT_EQ(it->centre(), 300);
    EXPECT_EQ(it->length, std::floor(400 * far_factor(500)));
    EXPECT_NEAR(it->length / 400, 0.57, 0.01);
    ++it;
    EXPECT_FLOAT_EQ(it->centre(), 5100);
    EXPECT_GE(it->length, 200);
    EXPECT_LE(it->length, 200 * 1.2 * far_factor(5200) + 1);
    ++it;
    EXPECT_FLOAT_EQ(it->centre(), 283500);
    EXPECT_NEAR(it->length / 1000, 1.1, 0.005);
    for (const parkour_chess& o : out) {
        EXPECT_EQ(o.lane, 0);
        EXPECT_EQ(o.state, parkour_chess::st_obstacle);
        EXPECT_FALSE(o.sprite) << "generation creates no sprite";
    }
}

TEST(BoardGenerator, SortDataOrdersByBottomTopAndLane) {
    Tiles t = {tile(2, 10.9f, 50), tile(1, 10.2f, 50.5f), tile(0, 10, 40), tile(3, 5, 90)};
    std::vector<parkour_chess*> list = {&t[0], &t[1], &t[2], &t[3]};
    parkou_chessboard::sortData(list);
    EXPECT_EQ(list, (std::vector<parkour_chess*>{&t[3], &t[2], &t[1], &t[0]}));
}

// One generator making board after board (as a demo that restarts does): each board is made from
// its own route only, and the route's node cache stops growing.
TEST(BoardGenerator, AReusedGeneratorStartsEachBoardAfresh) {
    parkou_chessboard board;
    std::size_t blocks = 0;
    for (std::uint32_t seed : parkour_test::seeds(12)) {
        __kora__::h_rand_set_state(seed);
        parkour_chess_set out;
        board.makeGameData(out);
        const std::vector<parkour_chess>& route = board.route().white();
        ASSERT_EQ(board.white_list().size(), route.size()) << "seed " << seed;
        std::vector<parkour_chess> sorted = route;
        std::stable_sort(sorted.begin(), sorted.end());
        for (std::size_t i = 0; i < sorted.size(); ++i) {
            EXPECT_EQ(board.white_list()[i].y0, sorted[i].y0) << "seed " << seed;
            EXPECT_EQ(board.white_list()[i].lane, sorted[i].lane) << "seed " << seed;
        }
        EXPECT_GT(out.size(), 500u);
        blocks = std::max(blocks, board.route().cache().blocks());
    }
    EXPECT_LE(blocks, 8u) << "the cache gives its nodes back between boards";
}

// Properties of whole boards over a table of seeds.
TEST(BoardGenerator, GeneratedBoardsKeepTheirObstaclesApartAndOffTheWhiteRoute) {
    for (std::uint32_t seed : parkour_test::seeds(150)) {
        __kora__::h_rand_set_state(seed);
        parkou_chessboard board;
        parkour_chess_set out;
        board.makeGameData(out);
        ASSERT_GT(out.size(), 500u) << "seed " << seed;

        const parkour_chess* last_in_lane[4] = {nullptr, nullptr, nullptr, nullptr};
        for (const parkour_chess& o : out) {
            // Visible obstacles never overlap within a lane.
            if (const parkour_chess* prev = last_in_lane[o.lane]) {
                EXPECT_GE(o.y0, prev->y1) << "seed " << seed << " lane " << o.lane << " at " << o.y0;
            }
            last_in_lane[o.lane] = &o;
            // Each is one obstacle tile rescaled about its centre; only the part grown beyond
            // that tile may reach into a white segment.
            const parkour_chess* from = nullptr;
            for (const parkour_chess& t : board.tiles(o.lane))
                if (t.state == parkour_chess::st_obstacle && std::fabs(t.centre() - o.centre()) < 1) from = &t;
            ASSERT_NE(from, nullptr) << "seed " << seed << " obstacle at " << o.y0;
            const float overhang = std::max(0.0f, (o.length - from->length) / 2);
            for (const parkour_chess& w : board.white_lane(o.lane))
                EXPECT_LE(parkour_test::overlap(o, w), overhang + 0.5f) << "seed " << seed << " at " << o.y0;
        }

        for (int lane = 0; lane < 4; ++lane) {
            const Tiles& t = board.tiles(lane);
            for (std::size_t i = 0; i < t.size(); ++i) {
                // Holes left inside a lane are at most 640 long.
                if (t[i].state == parkour_chess::st_hole && i > 0 && i + 1 < t.size())
                    EXPECT_LE(t[i].length, 640.5f) << "seed " << seed << " lane " << lane;
                if (t[i].state != parkour_chess::st_obstacle) continue;
                // Obstacle tiles were shrunk by at least 8 % at both ends, away from the white
                // segments they lie between.
                for (const parkour_chess& w : board.white_lane(lane))
                    EXPECT_LE(parkour_test::overlap(t[i], w), -0.08f * t[i].length + 0.5f)
                        << "seed " << seed << " lane " << lane << " at " << t[i].y0;
            }
        }
    }
}

}  // namespace
