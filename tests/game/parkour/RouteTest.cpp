// The white route: lane picker, the graph laid by make_white, its flattening and its freeing.

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "game/parkour/parkour_node.h"
#include "kora/hRand.h"
#include "tests/game/parkour/support/Seeds.h"

namespace {

// Every node reachable from the root through successor links, each once.
std::vector<const parkour_node*> walk(const parkour_node* root) {
    // A node enters `seen` when it is queued, not when it is taken out, so a node where two
    // branches meet is queued once. The root must not be null, since its links are read without a
    // check.
    std::vector<const parkour_node*> out, todo{root};
    std::set<const parkour_node*> seen{root};
    while (!todo.empty()) {
        const parkour_node* n = todo.back();
        todo.pop_back();
        out.push_back(n);
        for (const parkour_node* next : {n->c, n->d})
            if (next && seen.insert(next).second) todo.push_back(next);
    }
    return out;
}

// Nodes strictly between `from` and `stop` on the successor side.
int nodes_between(const parkour_node* from, const parkour_node* stop) {
    // Neither end is counted: `from` is queued without entering `seen`, and `stop` is neither
    // counted nor followed. The count is exact only while every path from `from` runs through
    // `stop`; a path around it would add the nodes beyond.
    std::set<const parkour_node*> seen;
    std::vector<const parkour_node*> todo{from};
    while (!todo.empty()) {
        const parkour_node* n = todo.back();
        todo.pop_back();
        for (const parkour_node* next : {n->c, n->d})
            if (next && next != stop && seen.insert(next).second) todo.push_back(next);
    }
    return static_cast<int>(seen.size());
}

// The test repeats the balancing rule on its own copy of the last twenty picks and compares the
// result with the picker. Each pick is checked before it is stored, so the window holds only
// earlier ones.
TEST(LanePicker, OnceItHoldsTwentyPicksALaneThatCameUpLessThanThreeTimes) {
    __kora__::h_rand_set_state(12345);
    std::vector<int> picks;
    int forced = 0;
    for (int i = 0; i < 400; ++i) {
        const int lane = __get_rand_pos_id();
        ASSERT_GE(lane, 0);
        ASSERT_LE(lane, 3);
        if (picks.size() >= 20) {
            int count[4] = {0, 0, 0, 0};
            for (std::size_t k = picks.size() - 20; k < picks.size(); ++k) ++count[picks[k]];
            // Ties go to the lowest lane because the comparison is strict: counts 2, 2, 8, 8 force
            // lane 0, while 8, 7, 3, 2 force lane 3. With a least count of 3 or more, any lane is
            // accepted.
            int least = 0;
            for (int l = 1; l < 4; ++l)
                if (count[l] < count[least]) least = l;
            if (count[least] < 3) {
                EXPECT_EQ(lane, least) << "pick " << i;
                ++forced;
            }
        }
        picks.push_back(lane);
    }
    EXPECT_GT(forced, 0) << "the balancing never had to step in";
}

TEST(WhiteRoute, MainNodesFollowTheShrinkingStepsAndTheLastEnds640AboveItsCentre) {
    for (std::uint32_t seed : parkour_test::seeds(20)) {
        __kora__::h_rand_set_state(seed);
        parkour_node_board board;
        board.make_white();
        ASSERT_EQ(board.main_nodes().size(), 96u);
        float expected = 1960;
        for (int k = 0; k < 96; ++k) {
            // Steps shrink from 6600 to 3750 at k = 95. They add up to 96 * 6600 - 30 * 4560 =
            // 496800, the sum checked after the loop. The first node is expected at 1960 + 6600 =
            // 8560, give or take 825.
            const int n = 6600 - 30 * k;
            expected += static_cast<float>(n);
            const parkour_node* node = board.main_nodes()[k];
            // The centre is drawn within n/8 of the expected place; the pair steps keep the
            // segment around it.
            EXPECT_LE(node->y0, expected + n / 8.0f) << "seed " << seed << " node " << k;
            EXPECT_GE(node->y1, expected - n / 8.0f) << "seed " << seed << " node " << k;
        }
        EXPECT_FLOAT_EQ(expected, 1960 + 496800);
        // The last node's centre may be off by an eighth of its own step, 3750 / 8 = 468.75, and
        // one more unit is allowed for rounding.
        EXPECT_NEAR(board.main_nodes().back()->y1, expected + 640, 3750 / 8.0f + 1);
    }
}

TEST(WhiteRoute, RootLaneAndItsMirrorAreWhiteFromZeroTo1960) {
    for (std::uint32_t seed : parkour_test::seeds(20)) {
        __kora__::h_rand_set_state(seed);
        parkour_node_board board;
        board.make_white();
        const int root = board.root()->lane;
        ASSERT_TRUE(root == 1 || root == 2);
        EXPECT_EQ(board.root()->y0, 0);
        // `3 - root` swaps the inner lanes 1 and 2. The tops are tested with >= because a white
        // segment may run on past the opening stretch.
        for (int lane : {root, 3 - root}) {
            bool found = false;
            for (const parkour_chess& w : board.white())
                if (w.lane == lane && w.y0 == 0 && w.y1 >= 1960) found = true;
            EXPECT_TRUE(found) << "seed " << seed << " lane " << lane;
        }
        // The two outer lanes open the start as well.
        for (int lane : {0, 3}) {
            bool found = false;
            for (const parkour_chess& w : board.white())
                if (w.lane == lane && w.y0 == 0 && w.y1 >= 1280) found = true;
            EXPECT_TRUE(found) << "seed " << seed << " lane " << lane;
        }
    }
}

TEST(WhiteRoute, EveryLinkStepsOneLaneAndOnlyPairsBeyondTheFirstKilometreGetZigZags) {
    int refined_pairs_with_extra_nodes = 0;
    for (std::uint32_t seed : parkour_test::seeds(40)) {
        __kora__::h_rand_set_state(seed);
        parkour_node_board board;
        board.make_white();
        for (const parkour_node* n : walk(board.root()))
            for (const parkour_node* next : {n->c, n->d})
                if (next) EXPECT_LE(std::abs(next->lane - n->lane), 1) << "seed " << seed;

        // Nodes each pair step inserts by itself, and the nodes found between the pair.
        std::vector<int> plain, between;
        const parkour_node* prev = board.root();
        for (const parkour_node* cur : board.main_nodes()) {
            // The expected count follows from the lanes alone. An unchanged lane gives 3 nodes at
            // the edge and 2 inside. A step of one gives 2 for each outer neighbour that exists: 1
            // to 2 has lanes 0 and 3, so 4; 0 to 1 has only lane 2, so 2. Wider steps need just
            // the lanes in between, because a link moves at most one lane.
            const int L = prev->lane, step = cur->lane - prev->lane, apart = std::abs(step);
            auto exists = [](int lane) { return lane >= 0 && lane <= 3; };
            if (apart == 0) plain.push_back(L == 0 || L == 3 ? 3 : 2);
            else if (apart == 1) plain.push_back((exists(L - step) ? 2 : 0) + (exists(cur->lane + step) ? 2 : 0));
            else plain.push_back(apart == 2 ? 1 : 2);
            between.push_back(nodes_between(prev, cur));
            EXPECT_GE(between.back(), plain.back());
            prev = cur;
        }
        // Pair k ends at main node k, and pair 0 starts at the root. More nodes than the plain
        // count means that the pair was refined.
        for (std::size_t k = 0; k < plain.size(); ++k) {
            if (between[k] > plain[k]) ++refined_pairs_with_extra_nodes;
            // A zig-zag of the next pair may lower this node's top later; where it did not, the
            // top is the one the refinement saw.
            const bool top_kept = k + 1 == plain.size() || between[k + 1] == plain[k + 1];
            if (board.main_nodes()[k]->y1 <= 28350 && top_kept)
                EXPECT_EQ(between[k], plain[k]) << "seed " << seed << " pair " << k;
        }
    }
    // 40 seeds with 96 pairs each make 3840 pairs, so the bound asks for slightly more than one
    // refined pair per route on average.
    EXPECT_GT(refined_pairs_with_extra_nodes, 40) << "zig-zags are rare or missing";
}

TEST(WhiteRoute, IsConnectedFromTheStartToTheLastMainNode) {
    for (std::uint32_t seed : parkour_test::seeds(100)) {
        __kora__::h_rand_set_state(seed);
        parkour_node_board board;
        board.make_white();
        const auto& white = board.white();
        // Strict order also rules out two segments that compare equal.
        for (std::size_t i = 1; i < white.size(); ++i) ASSERT_TRUE(white[i - 1] < white[i]) << "seed " << seed;
        const parkour_node* last = board.main_nodes().back();
        // The flags run parallel to `white`, so the same index serves both. The goal must be
        // reached in the last node's own lane, with one unit of tolerance at its top.
        const auto seen = parkour_test::reachable(white, board.root()->lane);
        bool reached = false;
        for (std::size_t i = 0; i < white.size(); ++i)
            if (seen[i] && white[i].lane == last->lane && white[i].y1 >= last->y1 - 1) reached = true;
        EXPECT_TRUE(reached) << "seed " << seed;
    }
}

TEST(NodeCache, HandsOutNodesFromBlocksOf128AndFreeingReturnsEachNodeOnce) {
    __kora__::h_rand_set_state(99);
    parkour_node_board board;
    board.make_white();
    const std::size_t used = board.cache().in_use();
    EXPECT_GT(used, 300u);
    // The division rounds up: 384 nodes fill 3 blocks, 385 need a fourth.
    EXPECT_EQ(board.cache().blocks(), (used + 127) / 128);

    // Free the route from the sixth main node on: forks reach shared nodes twice, yet each goes
    // back once, and no node left on the board points at a freed one.
    parkour_node* cut = const_cast<parkour_node*>(board.main_nodes()[5]);
    // The count has to be taken before the free, because `walk` follows the links of the very
    // nodes that are about to go back.
    const std::size_t freed = walk(cut).size();
    board.freeNodeC(cut);
    EXPECT_EQ(board.cache().in_use(), used - freed);
    // All four links are checked, not just the successors, since a predecessor link of a kept node
    // could also lead into the freed part.
    for (const parkour_node* n : walk(board.root())) {
        EXPECT_FALSE(n->pooled);
        for (const parkour_node* link : {n->a, n->b, n->c, n->d})
            if (link) EXPECT_FALSE(link->pooled);
    }
    board.freeNodeC(const_cast<parkour_node*>(board.root()));
    // Zero here also shows that no node was left out of reach of the root.
    EXPECT_EQ(board.cache().in_use(), 0u);
}

}  // namespace
