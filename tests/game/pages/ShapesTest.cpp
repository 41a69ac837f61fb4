// What the player sees of the pages at every screen shape the game is checked at: pieces that
// must stay clear of each other, read from the drawn frame.

#include <algorithm>
#include <string>
#include <vector>

#include "game/pages/PageHelp.h"
#include "game/pages/PageKit.h"
#include "game/pages/PageMain.h"
#include "game/pages/PageMode.h"
#include "game/pages/PageMover.h"
#include "game/pages/PageRecords.h"
#include "game/records/PageData.h"
#include "game/support/ShownGame.h"
#include "game/tiles/moverbase.h"
#include "zeb/ZebScreen.h"
#include "zeb/scene/ZebLabel.h"
#include "zeb/scene/ZebMenu.h"
#include "zeb/scene/ZebPageView.h"
#include "zeb/scene/ZebSprite.h"

namespace {

// SoundOffTitle finds the title page's sound button and its slash by these two numbers, so they
// have to match the tags that page gives the two children.
constexpr int kSoundTag = 11, kSoundOffTag = 12;

// Each test on this fixture runs once per screen size: the parameter goes to ShownGame as the
// frame size, and the boxes compared are positions in the laid-out scene, not fixed coordinates.
class ShapedGame : public ShownGame, public ::testing::WithParamInterface<engine::Size> {
protected:
    ShapedGame() : ShownGame(GetParam()) {}
    // Replaces the running scene as the pages do, then waits out the press debounce.
    void show(ZebScene* scene) {
        zeb_sceneReplace(scene, false);
        frames(7);
    }
    // Whether `box` lies inside the visible area (within half a unit).
    static bool onScreen(const engine::Rect& box) {
        const engine::Rect visible = zeb_vsRect();
        return box.minX() >= visible.minX() - 0.5f && box.maxX() <= visible.maxX() + 0.5f &&
               box.minY() >= visible.minY() - 0.5f && box.maxY() <= visible.maxY() + 0.5f;
    }
};

using Shapes = ShapedGame;

TEST_P(Shapes, TheRecordsPageFitsItsTwelveRowsBetweenTheBannerAndTheBackButton) {
    // The records go in before the page is created. They run from 20 and 100 up to 31 and 177, so
    // no two of the twelve are equal.
    for (int i = 0; i < 12; ++i) PageData::getInstance()->insert({20.0f + float(i), 100 + i * 7}, gm_race);
    show(PageRecords::createScene());
    PageRecords* page = runningPage<PageRecords>();
    ASSERT_NE(page, nullptr);
    engine::Layer* first = page->getPager()->getPage(0);
    const std::vector<ZebSprite*> banners = findAll<ZebSprite>(first);
    // Exactly one sprite is required, because banners[0] is then taken as the banner without a
    // further check.
    ASSERT_EQ(banners.size(), 1u);
    const engine::Rect banner = worldBox(banners[0]), back = worldBox(page->getBackButton());
    EXPECT_TRUE(onScreen(banner));
    EXPECT_TRUE(onScreen(back));
    const std::vector<ZebLabel*> labels = findAll<ZebLabel>(first);
    // All twelve are new since the run began: a heading, then place, result, time and mark.
    ASSERT_EQ(labels.size(), 2u + 12 * 4);
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const engine::Rect box = worldBox(labels[i]);
        const std::string text = labels[i]->getString();
        EXPECT_TRUE(onScreen(box)) << text;
        // Heights grow upwards, so a label lies under the banner when its top is at or below the
        // banner's bottom, and over the back button when its bottom is at or above the button's
        // top.
        EXPECT_LE(box.maxY(), banner.minY()) << text << " runs into the banner";
        EXPECT_GE(box.minY(), back.maxY()) << text << " runs into the back button";
        // Starting at i + 1 compares each pair once and no label with itself: 1225 pairs for the
        // 50 labels.
        for (std::size_t j = i + 1; j < labels.size(); ++j)
            EXPECT_FALSE(box.intersectsRect(worldBox(labels[j]))) << text << " and " << labels[j]->getString();
    }
    grab();
    save("records");
}

TEST_P(Shapes, TheTrophyButtonStandsApartFromTheModeButtons) {
    show(PageMode::createScene());
    PageMode* page = runningPage<PageMode>();
    ZebMenu* trophy = page_findButton(page, PageMode::kRecordsTag);
    ASSERT_NE(trophy, nullptr);
    const engine::Rect box = worldBox(trophy);
    EXPECT_TRUE(onScreen(box));
    for (int tag = 1; tag <= 12; ++tag) {
        ZebMenu* button = page_findButton(page, tag);
        ASSERT_NE(button, nullptr) << tag;
        // Breathing swells a button by a few per cent: keep 8 units apart.
        const engine::Rect other = worldBox(button);
        // The origin moves out by 8, so each side length grows by 16 to move the far edges out by
        // 8 as well: a button from 100 to 300 becomes 92 to 308.
        const engine::Rect grown(other.minX() - 8, other.minY() - 8, other.size.width + 16, other.size.height + 16);
        EXPECT_FALSE(box.intersectsRect(grown)) << "mode button " << tag;
    }
    grab();
    save("modes");
}

TEST_P(Shapes, TheBestLineStandsBetweenTheCardAndThePreview) {
    // The record is for the same mode as the page opened below, and is stored first so that the
    // start overlay has a best result to show.
    PageData::getInstance()->insert({31.0f, 37}, gm_wave);
    page_next_gm = gm_wave;
    show(PageMover::createScene());
    moverbase* board = runningPage<PageMover>()->getBoard();
    ASSERT_NE(board, nullptr);
    ASSERT_NE(board->overlay_preview, nullptr);
    std::vector<engine::Rect> line;
    engine::Rect card;
    // The overlay's children are told apart by type and size: labels belong to the best line, and
    // of the sprites at z-order 10 the one wider than 400 is the card while narrower ones are part
    // of the line too.
    for (engine::Node* child : board->overlay_layer->getChildren()) {
        if (dynamic_cast<ZebLabel*>(child)) line.push_back(worldBox(child));
        if (dynamic_cast<ZebSprite*>(child) && child->getLocalZOrder() == 10) {
            if (child->getContentSize().width > 400) card = worldBox(child);
            else line.push_back(worldBox(child));
        }
    }
    ASSERT_EQ(line.size(), 2u) << "the caption and the result";
    const engine::Rect preview = worldBox(board->overlay_preview);
    for (const engine::Rect& box : line) {
        EXPECT_TRUE(onScreen(box));
        EXPECT_LE(box.maxY(), card.minY());
        EXPECT_GE(box.minY(), preview.maxY());
    }
    grab();
    save("start_best");
}

// How far apart two boxes are (0 when they touch or overlap).
float apart(const engine::Rect& a, const engine::Rect& b) {
    // At most one of the two differences is positive. For a from 0 to 100 and b from 130 to 200
    // they are 30 and -200, giving 30; where the spans overlap both are negative and the 0 wins.
    const float dx = std::max({0.f, b.minX() - a.maxX(), a.minX() - b.maxX()});
    const float dy = std::max({0.f, b.minY() - a.maxY(), a.minY() - b.maxY()});
    // A gap on one axis is enough to keep boxes clear, so the larger one counts, not the diagonal:
    // gaps of 30 and 4 give 30.
    return std::max(dx, dy);
}

TEST_P(Shapes, EachDuelPreviewKeepsAGapToItsCardAndItsStartButton) {
    page_next_gm = gm_duel;
    show(PageMover::createScene());
    PageMover* host = runningPage<PageMover>();
    for (moverbase* board : {host->getBoard(), host->getSecondBoard()}) {
        ASSERT_NE(board, nullptr);
        ASSERT_NE(board->duel_preview_view, nullptr);
        const engine::Rect preview = worldBox(board->duel_preview_view);
        // Declared inside the loop so that the second board can't pass on boxes left over from the
        // first.
        engine::Rect card, start;
        for (engine::Node* child : board->overlay_layer->getChildren()) {
            if (dynamic_cast<ZebSprite*>(child) && child->getLocalZOrder() == 10) card = worldBox(child);
            if (child->getTag() == kOverlayStartTag) start = worldBox(child);
        }
        // A width of 0 means the search found no such child; the gap checks below would then
        // measure against an empty box.
        ASSERT_GT(card.size.width, 0);
        ASSERT_GT(start.size.width, 0);
        EXPECT_GE(apart(preview, card), 5.f) << "the preview touches the card";
        EXPECT_GE(apart(preview, start), 5.f) << "the preview touches the start button";
    }
    grab();
    save("duel_start");
}

TEST_P(Shapes, TheHelpCardsShowTheirKeysLineInTheirFoot) {
    show(PageHelp::createScene());
    PageHelp* help = runningPage<PageHelp>();
    ASSERT_NE(help, nullptr);
    for (int page : {0, 5, 8}) {
        // The card has to be the current page before grab(), since its foot is read from the drawn
        // frame.
        help->getPager()->setCurrentPage(page);
        const std::vector<ZebSprite*> cards = findAll<ZebSprite>(help->getPager()->getPage(page));
        ASSERT_FALSE(cards.empty()) << page;
        const engine::Rect card = worldBox(cards.front());
        EXPECT_TRUE(onScreen(card)) << page;
        const ShownFrame frame = grab();
        // The foot of the card (the last 36 of its 400 units) holds the keys in a light tint of
        // the mode's colour, where the body's text is white.
        const engine::Rect foot(card.minX(), card.minY() + card.size.height * 8 / 400, card.size.width,
                                card.size.height * 28 / 400);
        // Frames differ in resolution, so the area asked for is scaled: at 1.5 pixels per unit,
        // 400 square units are 900 pixels.
        const float pixelsPerUnit = float(frame.width) / zeb_vsWidth();
        // The sum drops the dark background and the spread drops white and grey: white has a sum
        // of 765 but a spread of 0, while (200, 150, 120) has 470 and 80 and counts.
        const int lit = countIn(frame, foot, [](ShownFrame::Rgb c) {
            return c.r + c.g + c.b > 330 && std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}) > 35;
        });
        EXPECT_GT(float(lit), 400 * pixelsPerUnit * pixelsPerUnit) << "page " << page << ": " << lit << " lit pixels";
        save("help_" + std::to_string(page));
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, Shapes, ::testing::ValuesIn(shownShapes()), shapeName);

// The red of the sound-off slash.
bool slashRed(ShownFrame::Rgb c) { return c.r > 190 && c.g < 110 && c.b < 110; }

class SoundOffTitle : public ShapedGame {
protected:
    // Set ahead of the launch, so the sound is already off when the title page is built and no
    // test has to press the button.
    void beforeLaunch() override { PageData::getInstance()->sound_on = 0; }
};

TEST_P(SoundOffTitle, TheSlashCrossesTheSymbolAndLeavesTheCaptionFree) {
    frames(30);
    PageMain* title = runningPage<PageMain>();
    ASSERT_NE(title, nullptr);
    auto* sound = dynamic_cast<ZebMenu*>(title->getChildByTag(kSoundTag));
    ASSERT_NE(sound, nullptr);
    ASSERT_TRUE(title->getChildByTag(kSoundOffTag)->isVisible());
    const ShownFrame frame = grab();
    save("title_sound_off");
    // The caption fills the lowest third of the button; the symbol lies above it.
    const engine::Rect box = worldBox(sound);
    // The two parts share the border at 0.32 of the height without gap or overlap: in a button 100
    // high the caption takes 0 to 32 and the symbol 32 to 100.
    const engine::Rect caption(box.minX(), box.minY(), box.size.width, box.size.height * 0.32f);
    const engine::Rect symbol(box.minX(), box.minY() + box.size.height * 0.32f, box.size.width, box.size.height * 0.68f);
    // A caption without red would also pass if no slash were drawn, so the count in the symbol has
    // to go with it.
    EXPECT_EQ(countIn(frame, caption, slashRed), 0);
    EXPECT_GT(countIn(frame, symbol, slashRed), 40) << "the slash is drawn";
}

// SoundOffTitle is a suite of its own and gets no sizes from the instantiation of Shapes above.
INSTANTIATE_TEST_SUITE_P(Shapes, SoundOffTitle, ::testing::ValuesIn(shownShapes()), shapeName);

}  // namespace
