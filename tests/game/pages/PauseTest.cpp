// The game's cards in the dialog layer: the pause card of a game in play (P, or the window losing
// its focus; Resume or the window coming back counts 3-2-1), and a notice raised during start-up
// showing over the title page, drawn in the game's look on screens of several shapes.

#include <memory>
#include <string>
#include <vector>

#include "engine/host/WindowFit.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "game/pages/PageKit.h"
#include "game/pages/PageMover.h"
#include "game/pages/PagePause.h"
#include "game/parkour/parkourbase.h"
#include "game/support/LaunchedGame.h"
#include "game/tiles/moverbase.h"
#include "zeb/ZebScreen.h"
#include "zeb/platform/ZebText.h"
#include "zeb/scene/ZebDialog.h"
#include "zeb/scene/ZebMenu.h"
#include "zeb/zebos/desktop/ZebOsDesktop.h"

namespace {

using engine::KeyCode;
using engine::Size;

// The launched game drawn offscreen on a frame of the given size.
class GameCards : public LaunchedGame {
protected:
    explicit GameCards(Size frame = Size(720, 1280)) : LaunchedGame(frame), frame_(frame) {}

    void beforeLaunch() override {
        renderer_ = engine::Renderer::createOffscreen(int(frame_.width), int(frame_.height));
        ASSERT_TRUE(renderer_) << "no offscreen renderer";
        renderer_->attachToSceneRunner();
        fitFrameToWindow(*renderer_, *runner().glView());
    }
    void TearDown() override {
        if (renderer_) renderer_->detachFromSceneRunner();
        renderer_.reset();
        LaunchedGame::TearDown();
    }

    PageMover* game() { return runningPage<PageMover>(); }
    // Opens `mode` in the game scene and presses its start button.
    void startGame(game_mode mode) {
        page_next_gm = mode;
        zeb_sceneReplace(PageMover::createScene(), false);
        frames(7);  // past the press debounce
        ASSERT_NE(game(), nullptr);
        ASSERT_TRUE(page_press(page_findButton(game(), kOverlayStartTag)));
        seconds(0.25f);
        ASSERT_TRUE(page_gameInPlay(*game()));
    }
    // What moves while the game runs: the boards' clocks, the parkour layer's.
    float clock() {
        PageMover* page = game();
        float t = 0;
        if (page->getBoard()) t += page->getBoard()->elapsed;
        if (page->getSecondBoard()) t += page->getSecondBoard()->elapsed;
        if (auto* parkour = dynamic_cast<parkourbase*>(page->getParkour())) t += parkour->time;
        return t;
    }
    void press(KeyCode key) {
        runner().pressKey(key);
        frames(1);
    }
    // The colour (r, g, b) at a design position.
    std::vector<int> colourAt(engine::Vec2 design) {
        engine::Image* image = renderer_->captureFrame();
        if (!image) return {0, 0, 0};
        const engine::Vec2 at = renderer_->pointToPixel(design);
        const std::uint32_t p = image->pixelAt(int(at.x), int(at.y));
        return {int(p & 0xFF), int((p >> 8) & 0xFF), int((p >> 16) & 0xFF)};
    }
    // The first button of the card on screen shows the green blank piece of the dialog sheet.
    bool firstButtonIsGreen() {
        const engine::Rect box = zeb_dialogButtonRect(0);
        const std::vector<int> c = colourAt(engine::Vec2(box.minX() + 12, box.midY()));
        return c[1] > 120 && c[0] < 110 && c[2] < 110;
    }

    Size frame_;
    std::unique_ptr<engine::Renderer> renderer_;
};

TEST_F(GameCards, PHoldsEveryKindOfGameUnderTheCardAndResumeCountsDownFirst) {
    for (game_mode mode : {gm_race, gm_duel, gm_parkour, gm_ice}) {
        SCOPED_TRACE(int(mode));
        startGame(mode);
        press(KeyCode::P);
        ASSERT_EQ(zeb_dialogShownTitle(), kPauseTitle);
        EXPECT_EQ(zeb_dialogShownButtons(), (std::vector<std::string>{kPauseResume, kPauseModes}));
        const float held = clock();
        const unsigned long long frame = engine::SceneRunner::instance().getFrameCount();
        seconds(2.0f);
        EXPECT_EQ(clock(), held) << "the game stands under the card";
        EXPECT_GT(engine::SceneRunner::instance().getFrameCount(), frame + 100) << "the frames go on";
        press(KeyCode::D);  // a column key taps nothing while the card shows
        press(KeyCode::Digit7);
        EXPECT_TRUE(page_gameInPlay(*game()));

        press(KeyCode::Enter);  // Resume
        EXPECT_EQ(zeb_dialogCountdownNumber(), 3);
        seconds(3 * kPauseCountdownStep - 0.1f);
        EXPECT_EQ(clock(), held) << "the board waits for the end of the 3-2-1";
        EXPECT_EQ(zeb_dialogCountdownNumber(), 1);
        seconds(0.5f);
        EXPECT_FALSE(zeb_dialogIsShowing());
        EXPECT_GT(clock(), held) << "and moves after it";
    }
}

TEST_F(GameCards, EscapeOnTheCardResumesAndModesLeavesForTheModePage) {
    startGame(gm_wave);
    press(KeyCode::P);
    press(KeyCode::Escape);
    EXPECT_EQ(zeb_dialogCountdownNumber(), 3) << "Escape is the card's cancel answer, Resume";
    EXPECT_EQ(runningName(), "PageMover");
    seconds(2.0f);

    press(KeyCode::P);
    press(KeyCode::Right);
    press(KeyCode::Enter);  // Modes
    EXPECT_FALSE(zeb_dialogIsShowing());
    seconds(1.0f);
    EXPECT_EQ(runningName(), "PageMode");
}

TEST_F(GameCards, PDoesNothingOutsidePlay) {
    press(KeyCode::P);  // the title page's board is a demo
    EXPECT_FALSE(zeb_dialogIsShowing());

    page_next_gm = gm_race;
    zeb_sceneReplace(PageMover::createScene(), false);
    frames(7);
    press(KeyCode::P);  // the start overlay: the game has not started
    EXPECT_FALSE(zeb_dialogIsShowing());
    EXPECT_FALSE(page_gameInPlay(*game()));
}

TEST_F(GameCards, LosingTheFocusPausesAndItsReturnCountsDownButACardThePlayerOpenedStays) {
    startGame(gm_timed);
    app.enterBackground();
    EXPECT_EQ(zeb_dialogShownTitle(), kPauseTitle);
    app.enterForeground();
    EXPECT_EQ(zeb_dialogCountdownNumber(), 3) << "back at once to the 3-2-1";
    const float held = clock();
    seconds(3 * kPauseCountdownStep - 0.1f);
    EXPECT_EQ(clock(), held);
    seconds(0.5f);
    EXPECT_GT(clock(), held);

    press(KeyCode::P);
    app.enterBackground();
    app.enterForeground();
    frames(2);
    EXPECT_EQ(zeb_dialogShownTitle(), kPauseTitle) << "the player's own pause waits for Resume";
}

class GameCardsOnScreen : public GameCards, public ::testing::WithParamInterface<Size> {
protected:
    GameCardsOnScreen() : GameCards(GetParam()) {}
    void beforeLaunch() override {
        GameCards::beforeLaunch();
        // The settings store's report, raised before the framework (and its layer) has started.
        zeb_osSetPresentWithoutDisplay(true);
        zeb_msgBoxUTF8("Records", "The records could not be read; the game starts with none.");
    }
};

TEST_P(GameCardsOnScreen, AStartUpNoticeShowsOverTheTitlePageAndThePauseCardOverTheGame) {
    frames(10);
    EXPECT_EQ(runningName(), "PageMain");
    ASSERT_EQ(zeb_dialogShownTitle(), "Records");
    const engine::Rect ok = zeb_dialogButtonRect(0);
    const engine::Vec2 origin = zeb_vsOrigin();
    const Size visible = zeb_vsSize();
    EXPECT_GE(ok.minX(), origin.x);
    EXPECT_LE(ok.maxX(), origin.x + visible.width);
    EXPECT_GE(ok.minY(), origin.y);
    EXPECT_LE(ok.maxY(), origin.y + visible.height);
    EXPECT_TRUE(firstButtonIsGreen());
    tapAt(engine::Vec2(ok.midX(), ok.midY()));
    EXPECT_FALSE(zeb_dialogIsShowing());

    startGame(gm_lives);
    press(KeyCode::P);
    ASSERT_EQ(zeb_dialogShownTitle(), kPauseTitle);
    EXPECT_TRUE(firstButtonIsGreen());
    const engine::Rect modes = zeb_dialogButtonRect(1);
    EXPECT_GE(zeb_dialogButtonRect(0).minX(), origin.x);
    EXPECT_LE(modes.maxX(), origin.x + visible.width);
    EXPECT_GT(modes.minX(), zeb_dialogButtonRect(0).maxX()) << "side by side";

    // The 3-2-1 on its own small card in the middle, whatever the board is under it.
    press(KeyCode::Enter);
    ASSERT_EQ(zeb_dialogCountdownNumber(), 3);
    const engine::Vec2 centre = origin + engine::Vec2(visible.width / 2, visible.height / 2);
    const float side = zeb_dialogGetStyle().countdownSize * 1.15f;
    for (float dx : {-side / 2 + 8, side / 2 - 8}) {
        const std::vector<int> c = colourAt(centre + engine::Vec2(dx, 0));
        const engine::Color4B card = zeb_dialogGetStyle().panel;
        EXPECT_NEAR(c[0], card.r, 8) << "the countdown's card at " << dx;
        EXPECT_NEAR(c[1], card.g, 8);
        EXPECT_NEAR(c[2], card.b, 8);
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, GameCardsOnScreen,
                         ::testing::Values(Size(720, 1280), Size(1080, 2340), Size(360, 480)),
                         [](const ::testing::TestParamInfo<Size>& info) {
                             return std::to_string(int(info.param.width)) + "x" + std::to_string(int(info.param.height));
                         });

}  // namespace
