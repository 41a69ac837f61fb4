// A resized window through the path the desktop host takes (the offscreen window gets its new
// pixel size, then fitFrameToWindow): the pages are rebuilt for the new visible area once the
// size has settled and then draw what a fresh start at that size draws, back where the player
// was (the help card, the mode page's focus); a game keeps running as it is, whole, in the shape
// it was laid out for between bars, until it is left.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/host/WindowFit.h"
#include "engine/io/SettingsStore.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/GLView.h"
#include "engine/scene/Sprite.h"
#include "game/app/GameOptions.h"
#include "game/pages/PageKit.h"
#include "game/pages/PageHelp.h"
#include "game/pages/PageMain.h"
#include "game/pages/PageMode.h"
#include "game/pages/PageMover.h"
#include "game/support/LaunchedGame.h"
#include "game/tiles/moverbase.h"
#include "kora/hRand.h"
#include "zeb/scene/ZebMenu.h"

namespace {

using engine::Size;

// The random state both runs start their first title page from.
constexpr std::uint32_t kSeed = 20261224;

class ResizedWindow : public LaunchedGame {
protected:
    void beforeLaunch() override {
        renderer_ = engine::Renderer::createOffscreen(720, 1280);
        ASSERT_TRUE(renderer_) << "no offscreen renderer";
        renderer_->attachToSceneRunner();
        fitFrameToWindow(*renderer_, *runner().glView());
        blockgrin_setSeed(kSeed);
    }
    void TearDown() override {
        if (renderer_) renderer_->detachFromSceneRunner();
        renderer_.reset();
        LaunchedGame::TearDown();
    }

    // What the host does on a new window size, then `frames` frames.
    void resize(Size to, int frames = 1) {
        renderer_->setOffscreenSize(int(to.width), int(to.height));
        fitFrameToWindow(*renderer_, *runner().glView());
        runner().stepFrames(frames);
    }
    std::vector<std::uint8_t> window() {
        engine::Image* image = renderer_->captureWindow();
        if (!image) return {};
        return std::vector<std::uint8_t>(image->getData(), image->getData() + image->getDataLen());
    }
    static engine::Scene* running() { return engine::SceneRunner::instance().getRunningScene(); }

    std::unique_ptr<engine::Renderer> renderer_;
};

TEST_F(ResizedWindow, ATitlePageResizedDrawsWhatAFreshStartAtTheNewSizeDraws) {
    frames(30);
    ASSERT_EQ(runningName(), "PageMain");
    const engine::Scene* before = running();
    resize(Size(600, 1400));  // a new size this frame: nothing yet
    EXPECT_EQ(running(), before);
    // The page that comes is built in the next frame, here from the same random state as the
    // fresh start's below, and comes in at the end of that frame, as the first page does at a
    // launch.
    blockgrin_setSeed(kSeed);
    frames(1);
    ASSERT_NE(running(), before);
    ASSERT_EQ(runningName(), "PageMain");
    frames(40);
    const std::vector<std::uint8_t> resized = window();

    // A fresh start at 600 x 1400, shown as long.
    renderer_->detachFromSceneRunner();
    runner().reset();
    test_state::resetProcessState();
    engine::SettingsStore::instance().open(settingsFile());
    renderer_->attachToSceneRunner();
    fitFrameToWindow(*renderer_, *runner().glView());
    // The random state the first page starts from, as --seed sets it.
    const GameOptions options = GameOptions::current();
    GameOptions::current().hasSeed = true;
    GameOptions::current().seed = kSeed;
    AppDelegate fresh;
    const bool launched = fresh.launch();
    GameOptions::current() = options;
    ASSERT_TRUE(launched);
    frames(41);
    ASSERT_EQ(runningName(), "PageMain");
    const std::vector<std::uint8_t> started = window();

    ASSERT_EQ(started.size(), std::size_t(600) * 1400 * 4);
    ASSERT_EQ(resized.size(), started.size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < resized.size(); ++i) differing += resized[i] != started[i];
    EXPECT_EQ(differing, 0u) << "bytes of the resized title page that differ from a fresh start's";
}

TEST_F(ResizedWindow, ADragOfManySizesRebuildsOnceOnTheFirstFrameWithoutANewSize) {
    struct Case {
        const char* what;
        std::vector<Size> drag;  // one new size a frame
        int rebuilds;
    };
    const Case cases[] = {
        {"one new size", {{600, 1400}}, 1},
        {"a drag through many sizes", {{710, 1290}, {690, 1310}, {660, 1340}, {630, 1370}, {600, 1400}, {580, 1420}}, 1},
        {"a drag back to where it began", {{650, 1350}, {600, 1400}, {720, 1280}}, 0},
        {"a larger window of the same shape", {{1080, 1920}}, 0},
        {"a landscape window (the game between bars)", {{1280, 720}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resize(Size(720, 1280), 3);
        engine::Scene* last = running();
        ASSERT_EQ(runningName(), "PageMain");
        int rebuilds = 0;
        for (const Size& size : c.drag) {
            resize(size);
            EXPECT_EQ(running(), last) << "rebuilt while the size was still changing";
        }
        frames(1);  // no new size: the rebuild, if any, comes in at the end of this frame
        rebuilds += running() != last;
        last = running();
        for (int i = 0; i < 20; ++i, last = running()) {
            frames(1);
            rebuilds += running() != last;
        }
        EXPECT_EQ(rebuilds, c.rebuilds);
        auto* page = dynamic_cast<ZebScene*>(running());
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->getBuiltForVisibleRect(), runner().glView()->getVisibleRect());
    }
}

TEST_F(ResizedWindow, APageComingInThroughATransitionIsRebuiltOnceItRuns) {
    frames(6);  // past the press debounce
    ASSERT_TRUE(page_press(dynamic_cast<ZebMenu*>(runningPage<PageMain>()->getChildByTag(8))));  // Play
    frames(3);
    ASSERT_EQ(runningName(), "");  // the slide to the mode page
    resize(Size(600, 1400), 3);
    ASSERT_EQ(runningName(), "");
    seconds(0.6f);
    ASSERT_EQ(runningName(), "PageMode");
    auto* page = dynamic_cast<ZebScene*>(running());
    EXPECT_EQ(page->getBuiltForVisibleRect(), runner().glView()->getVisibleRect());
}

TEST_F(ResizedWindow, ARebuiltHelpPageShowsTheSameCardWithTheSameDemosRunning) {
    struct Case {
        const char* what;
        int presses;  // Right presses from the first card
        bool settle;  // whether the glide ends before the resize
        Size size;
    };
    const Case cases[] = {
        {"on card 5", 5, true, {600, 1400}},
        {"gliding to card 3", 3, false, {720, 1280}},
        {"on card 10, the last", 10, true, {1280, 720}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zeb_sceneReplace(PageHelp::createScene(), true);
        frames(2);
        PageHelp* old = runningPage<PageHelp>();
        ASSERT_NE(old, nullptr);
        for (int i = 0; i < c.presses; ++i) runner().pressKey(engine::KeyCode::Right);
        frames(c.settle ? 40 : 5);
        std::vector<bool> paused, marked;
        for (int k = 0; k < PageHelp::kPageCount; ++k) {
            paused.push_back(old->getDemo(k)->isPaused());
            marked.push_back(old->isMarkedRunning(k));
        }
        EXPECT_FALSE(paused[c.presses]);
        EXPECT_TRUE(paused[c.presses - 1]) << "the card paged past is paused";

        resize(c.size);
        frames(2);
        PageHelp* help = runningPage<PageHelp>();
        ASSERT_NE(help, nullptr);
        ASSERT_NE(help, old) << "not rebuilt";
        EXPECT_EQ(help->getZebScene()->getBuiltForVisibleRect(), runner().glView()->getVisibleRect());
        EXPECT_EQ(help->getPager()->getPageCurrent(), c.presses);
        for (int k = 0; k < PageHelp::kPageCount; ++k) {
            SCOPED_TRACE(k);
            EXPECT_EQ(help->getPager()->getPage(k)->isVisible(), k == c.presses) << "only the card in view shows";
            EXPECT_EQ(help->getDemo(k)->isPaused(), paused[std::size_t(k)]);
            EXPECT_EQ(help->isMarkedRunning(k), marked[std::size_t(k)]);
        }
        // Paging goes on from that card.
        runner().pressKey(engine::KeyCode::Left);
        frames(40);
        EXPECT_EQ(help->getPager()->getPageCurrent(), c.presses - 1);
        EXPECT_FALSE(help->getDemo(c.presses - 1)->isPaused());
        EXPECT_TRUE(help->getDemo(c.presses)->isPaused());
    }
}

TEST_F(ResizedWindow, ARebuiltModePageKeepsTheButtonInFocus) {
    zeb_sceneReplace(PageMode::createScene(), true);
    frames(2);
    for (engine::KeyCode key : {engine::KeyCode::Right, engine::KeyCode::Down}) {
        runner().pressKey(key);
        frames(1);
    }
    PageMode* old = runningPage<PageMode>();
    ASSERT_EQ(old->getFocus(), 4);
    resize(Size(600, 1400));
    frames(2);
    PageMode* mode = runningPage<PageMode>();
    ASSERT_NE(mode, nullptr);
    ASSERT_NE(mode, old) << "not rebuilt";
    EXPECT_EQ(mode->getFocus(), 4);
    for (ZebMenu* button : findAll<ZebMenu>(mode))
        EXPECT_EQ(button->getItem()->isSelected(), button->getTag() == 4) << "button " << button->getTag();
    runner().pressKey(engine::KeyCode::Down);
    frames(1);
    EXPECT_EQ(mode->getFocus(), 6);
}

TEST_F(ResizedWindow, AGameInProgressKeepsRunningThroughAResize) {
    page_next_gm = gm_race;  // the board moves only when tapped
    zeb_sceneReplace(PageMover::createScene(), true);
    frames(7);
    engine::Scene* game = running();
    moverbase* board = runningPage<PageMover>()->getBoard();
    ASSERT_NE(board, nullptr);
    runner().pressKey(engine::KeyCode::Space);
    frames(2);
    ASSERT_TRUE(board->running);
    for (int i = 0; i < 3; ++i) {
        frames(6);
        board->tapColumn(board->rows[board->current_row].key);
        frames(1);
    }
    frames(30);  // the last tap's scroll ends
    ASSERT_EQ(board->score, 3);
    std::vector<int> keys;
    for (const line_type& row : board->rows) keys.push_back(row.key);
    const moverbase::RowPos current = board->current_row;
    const float elapsed = board->elapsed;

    for (Size size : {Size(650, 1350), Size(600, 1400)}) resize(size);
    frames(20);
    EXPECT_EQ(running(), game);
    ASSERT_EQ(runningPage<PageMover>()->getBoard(), board);
    EXPECT_TRUE(board->running);
    EXPECT_FALSE(board->over);
    EXPECT_EQ(board->score, 3);
    EXPECT_TRUE(board->current_row == current);
    std::vector<int> after;
    for (const line_type& row : board->rows) after.push_back(row.key);
    EXPECT_EQ(after, keys);
    EXPECT_GT(board->elapsed, elapsed) << "the game's clock goes on";

    // The next page after the game is built for the new size.
    board->pressBack();
    frames(3);
    ASSERT_EQ(runningName(), "PageMode");
    EXPECT_EQ(dynamic_cast<ZebScene*>(running())->getBuiltForVisibleRect(), runner().glView()->getVisibleRect());
}

TEST_F(ResizedWindow, AGameOnANarrowerWindowStaysWholeAndATouchOnItsBlackTileScores) {
    page_next_gm = gm_race;
    zeb_sceneReplace(PageMover::createScene(), true);
    frames(7);
    moverbase* board = runningPage<PageMover>()->getBoard();
    ASSERT_NE(board, nullptr);
    const engine::Rect builtFor = dynamic_cast<ZebScene*>(running())->getBuiltForVisibleRect();
    runner().pressKey(engine::KeyCode::Space);
    frames(2);
    ASSERT_TRUE(board->running);

    const Size narrower(540, 1260);  // 9:21, where the window's own frame shows 548 of 720 units
    resize(narrower, 3);
    // The game's 9:16 between bars above and below.
    const engine::Rect region = renderer_->getFrameRegion();
    EXPECT_EQ(region, engine::Rect(0, 150, 540, 960));
    EXPECT_EQ(runner().glView()->getVisibleRect(), builtFor);
    auto inside = [&](engine::Vec2 framePoint) {
        return framePoint.x >= 0 && framePoint.x <= region.size.width && framePoint.y >= 0 &&
               framePoint.y <= region.size.height;
    };
    line_type& row = board->rows[board->current_row];
    for (int c = 0; c < board->columns; ++c) {
        SCOPED_TRACE(c);
        const engine::Sprite* tile = row.cells[std::size_t(c)].layer[0]->getSprite();
        ASSERT_NE(tile, nullptr);
        const Size size = tile->getContentSize();
        for (engine::Vec2 corner : {engine::Vec2(0, 0), engine::Vec2(size.width, size.height)})
            EXPECT_TRUE(inside(runner().glView()->convertDesignToView(tile->convertToWorldSpace(corner))))
                << "a tile corner outside the frame";
    }

    // A click on the black tile, from the window through the host's mapping.
    const engine::Sprite* black = row.blackCell()->layer[0]->getSprite();
    const Size blackSize = black->getContentSize();
    const engine::Vec2 onTile =
        runner().glView()->convertDesignToView(black->convertToWorldSpace(engine::Vec2(blackSize.width / 2, blackSize.height / 2)));
    const engine::Vec2 inWindow(onTile.x + region.origin.x, onTile.y + region.origin.y);
    const engine::Vec2 at = engine::windowPointToFrame(*renderer_, inWindow, narrower);
    const int score = board->score;
    runner().tap(0, at.x, at.y);
    frames(1);
    EXPECT_EQ(board->score, score + 1);
    EXPECT_FALSE(board->over);

    // Leaving the game: the window's own shape and a page laid out for it.
    board->pressBack();
    frames(3);
    ASSERT_EQ(runningName(), "PageMode");
    EXPECT_EQ(renderer_->getFrameRegion(), engine::frameRegionForWindow(narrower));
    EXPECT_EQ(dynamic_cast<ZebScene*>(running())->getBuiltForVisibleRect(), runner().glView()->getVisibleRect());
    EXPECT_LT(runner().glView()->getVisibleRect().size.width, 600.0f);
}

}  // namespace

