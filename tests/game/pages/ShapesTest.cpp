// What the player sees of the pages at every screen shape the game is checked at: pieces that
// must stay clear of each other, read from the drawn frame.

#include "game/pages/PageMain.h"
#include "game/records/PageData.h"
#include "game/support/ShownGame.h"
#include "zeb/scene/ZebMenu.h"
#include "zeb/scene/ZebSprite.h"

namespace {

constexpr int kSoundTag = 11, kSoundOffTag = 12;

class ShapedGame : public ShownGame, public ::testing::WithParamInterface<engine::Size> {
protected:
    ShapedGame() : ShownGame(GetParam()) {}
};

// The red of the sound-off slash.
bool slashRed(ShownFrame::Rgb c) { return c.r > 190 && c.g < 110 && c.b < 110; }

class SoundOffTitle : public ShapedGame {
protected:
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
    const engine::Rect caption(box.minX(), box.minY(), box.size.width, box.size.height * 0.32f);
    const engine::Rect symbol(box.minX(), box.minY() + box.size.height * 0.32f, box.size.width, box.size.height * 0.68f);
    EXPECT_EQ(countIn(frame, caption, slashRed), 0);
    EXPECT_GT(countIn(frame, symbol, slashRed), 40) << "the slash is drawn";
}

INSTANTIATE_TEST_SUITE_P(Shapes, SoundOffTitle, ::testing::ValuesIn(shownShapes()), shapeName);

}  // namespace
