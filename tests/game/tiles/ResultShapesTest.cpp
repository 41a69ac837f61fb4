// The result layer as the player sees it at every checked screen shape: the mode's name on the
// title banner stays clear of the new-record badge that lies on the banner's right end.

#include <algorithm>
#include <string>
#include <vector>

#include "game/support/ResultScene.h"
#include "game/support/ShownGame.h"
#include "zeb/scene/ZebSprite.h"

namespace {

class ResultShapes : public ShownGame, public ::testing::WithParamInterface<engine::Size> {
protected:
    ResultShapes() : ShownGame(GetParam()) {}
};

bool textWhite(ShownFrame::Rgb c) { return c.r >= 245 && c.g >= 245 && c.b >= 245; }

// The sprites of the result layer at local z-order `z` (the title 10, the badge 20).
std::vector<ZebSprite*> spritesAt(engine::Node* holder, int z) {
    std::vector<ZebSprite*> found;
    for (engine::Node* layer : holder->getChildren())
        for (engine::Node* child : layer->getChildren())
            if (auto* sprite = dynamic_cast<ZebSprite*>(child); sprite && child->getLocalZOrder() == z)
                found.push_back(sprite);
    return found;
}

TEST_P(ResultShapes, TheModeNameEndsLeftOfTheNewRecordBadge) {
    for (int m = gm_race; m <= gm_ice; ++m) {
        const game_mode mode = game_mode(m);
        if (mode == gm_duel) continue;  // keeps no record, so it never shows the badge
        PageData::getInstance()->reset();
        engine::Layer* holder = showResultScene(runner(), mode, {20.0f, 5}, 0, [] {});
        const std::vector<ZebSprite*> titles = spritesAt(holder, 10), badges = spritesAt(holder, 20);
        ASSERT_EQ(titles.size(), 1u) << m;
        ASSERT_EQ(badges.size(), 1u) << m << ": a first result is a new record";
        ZebSprite* badge = badges[0];
        // Where the badge stands once it has settled at scale 1 (it is hidden at first).
        const float settledLeft = badge->getParent()->convertToWorldSpace(badge->getPosition()).x -
                                  badge->getContentSize().width / 2;
        const ShownFrame frame = grab();
        save("result_" + std::to_string(m));

        // The text: the white columns of the banner's middle band, up to the first wide gap (the
        // mode's symbol stands further right, where the badge covers it).
        const engine::Rect title = worldBox(titles[0]);
        const float column = title.size.width / 520;  // design units per banner unit
        int lastText = -1, firstText = -1, gap = 0;
        for (int i = 0; i < 520; ++i) {
            const engine::Rect strip(title.minX() + i * column, title.minY() + title.size.height * 0.3f, column,
                                     title.size.height * 0.4f);
            const bool white = countIn(frame, strip, textWhite) > 0;
            if (white) {
                if (firstText >= 0 && gap > 30) break;
                if (firstText < 0) firstText = i;
                lastText = i;
                gap = 0;
            } else if (firstText >= 0) {
                ++gap;
            }
        }
        ASSERT_GE(firstText, 0) << m << ": the banner shows its text";
        const float textRight = title.minX() + (lastText + 1) * column;
        EXPECT_LT(textRight, settledLeft) << "mode " << m << ": the name runs under the badge";
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, ResultShapes, ::testing::ValuesIn(shownShapes()), shapeName);

}  // namespace
