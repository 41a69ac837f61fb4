// The board's stable sort against the standard one: many ties, every size around its run length.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

#include "game/parkour/kept_sort.h"

namespace {

using Item = std::pair<int, int>;  // key, original place

// Each pair carries its original place beside its key, and the comparison reads only the key.
// Comparing whole pairs with the standard result therefore shows any two tied items that changed
// places.
TEST(KeptStableSort, MatchesTheStandardStableSortAndKeepsItsRoom) {
    std::mt19937 random(5);
    std::vector<Item> scratch;
    auto byKey = [](const Item& a, const Item& b) { return a.first < b.first; };
    for (std::size_t n : {0u, 1u, 2u, 15u, 16u, 17u, 31u, 33u, 64u, 100u, 1000u, 4097u}) {
        // One key makes every item a tie, while 1000 keys leave few ties in the short lists.
        for (int keys : {1, 3, 1000}) {
            std::vector<Item> list;
            for (std::size_t i = 0; i < n; ++i) list.emplace_back(static_cast<int>(random() % keys), static_cast<int>(i));
            std::vector<Item> expected = list;
            std::stable_sort(expected.begin(), expected.end(), byKey);
            kept_stable_sort(list, scratch, byKey);
            EXPECT_EQ(list, expected) << n << " items, " << keys << " keys";
        }
    }
    // The scratch already served 4097 items, so sorting 1000 must leave its storage at the same
    // address.
    const Item* room = scratch.data();
    std::vector<Item> again(1000, Item{1, 0});
    kept_stable_sort(again, scratch, byKey);
    EXPECT_EQ(scratch.data(), room) << "a list no longer than before reuses the scratch room";
}

}  // namespace
