// The help cards name the keys that play their mode: the line at a card's foot lists exactly the
// keys the game maps to that mode's columns (or, in parkour, the steering keys).

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "content/generator/Layout.h"
#include "content/support/ContentFiles.h"
#include "engine/runtime/EventKeyboard.h"
#include "game/pages/PageKit.h"

using namespace content_test;

namespace {

// The keys of the columns of a board, as a player reads them: the letters, then the digits
// (written "1 to N" from five on). Built from the game's own key table.
std::string columnKeys(int columns, page_keyset keys) {
    std::string letters, digits;
    int lowest = 10, highest = -1, count = 0;
    for (char c = 'a'; c <= 'z'; ++c)
        if (page_columnForKey(engine::keyForLetter(c), columns, keys) >= 0) letters += std::string(letters.empty() ? "" : " ") + char(c - 32);
    if (page_columnForKey(engine::KeyCode::Semicolon, columns, keys) >= 0) letters += " ;";
    for (int d = 1; d <= 10; ++d)
        if (page_columnForKey(engine::keyForDigit(d % 10), columns, keys) >= 0) {
            digits += std::string(digits.empty() ? "" : " ") + std::to_string(d % 10);
            lowest = std::min(lowest, d), highest = std::max(highest, d), ++count;
        }
    if (count >= 5) digits = std::to_string(lowest) + " to " + std::to_string(highest);
    return letters.empty() ? digits : letters + " or " + digits;
}

TEST(HelpCards, EachCardNamesTheKeysOfItsMode) {
    content::Layout layout;
    ASSERT_TRUE(layout.load(layoutPath()));
    struct Card {
        const char* piece;
        std::string keys;
    };
    // The columns of each mode's board: race and waves 6, Six Lives 3, Colours 5, the rest 4.
    const Card cards[] = {
        {"p9-04.png1", columnKeys(6, page_keyset::single)},
        {"p9-05.png1", columnKeys(6, page_keyset::single)},
        {"p9-06.png1", columnKeys(4, page_keyset::single)},
        {"p9-07.png1", columnKeys(3, page_keyset::single)},
        {"p9-08.png1", columnKeys(4, page_keyset::single)},
        {"p9-09.png1", "left player " + columnKeys(3, page_keyset::duel_left) + ", right " +
                           columnKeys(3, page_keyset::duel_right)},
        {"p9-10.png1", columnKeys(4, page_keyset::single)},
        {"p9-11.png1", columnKeys(4, page_keyset::single)},
        {"p9-12.png1", columnKeys(5, page_keyset::single)},
        {"p9-13.png1", "Left and Right, or A and D"},
        {"p9-14.png1", columnKeys(4, page_keyset::single)},
    };
    for (const Card& card : cards) {
        const content::Piece* piece = layout.find(card.piece);
        ASSERT_NE(piece, nullptr) << card.piece;
        EXPECT_EQ(piece->attr("keys"), card.keys) << card.piece;
    }
    EXPECT_EQ(columnKeys(6, page_keyset::single), "D F J K L ; or 1 to 6");
    EXPECT_EQ(columnKeys(3, page_keyset::duel_right), "7 8 9");
}

}  // namespace
