// The help pages under real touches and frames: the layout of each page on screens of several
// shapes, which demos run as the player pages through them, and the way back to the title page.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/runtime/HeadlessRunner.h"
#include "engine/runtime/SceneRunner.h"
#include "game/app/AppDelegate.h"
#include "game/common/Page.h"
#include "game/pages/PageKit.h"
#include "game/pages/PageHelp.h"
#include "game/parkour/parkourbase.h"
#include "game/records/PageData.h"
#include "game/tiles/moverbase.h"
#include "support/FreshProcess.h"
#include "zeb/ZebScreen.h"
#include "zeb/scene/ZebMenu.h"
#include "zeb/scene/ZebScene.h"
#include "zeb/scene/ZebScrollView.h"

namespace {

using engine::Node;
using engine::SceneRunner;
using engine::Size;
using engine::Vec2;

// A launched game on a headless screen of `frame` pixels.
class HelpPage : public test_state::FreshProcess {
protected:
    explicit HelpPage(Size frame = Size(720, 1280)) : FreshProcess(frame) {}

    void SetUp() override {
        FreshProcess::SetUp();
        ASSERT_TRUE(app_.launch());
        runner().stepFrames(1);
    }

    // Builds a plain node filling each demo area, so that which demos run shows on the nodes.
    void useMarkerDemos() {
        PageHelp::setDemoBuilder([](engine::Layer* page, int, const Size& size, const Vec2& centre) {
            Node* demo = Node::create();
            demo->setContentSize(size);
            demo->setAnchorPoint(Vec2(0.5f, 0.5f));
            demo->setPosition(centre);
            page->addChild(demo, 101);
            return demo;
        });
    }

    // The help page as the title page opens it.
    PageHelp* open() {
        zeb_sceneReplace(PageHelp::createScene(), true);
        runner().stepFrames(1);
        return page();
    }
    static PageHelp* page() {
        auto* scene = dynamic_cast<ZebScene*>(zeb_sceneGetRunning());
        if (!scene || scene->getChildrenCount() == 0) return nullptr;
        return dynamic_cast<PageHelp*>(scene->getChildren().front());
    }

    // A drag of `dx` view pixels across the middle of the screen, released at once.
    void swipe(float dx) {
        const Size frame = runner().glView()->getFrameSize();
        const float x = frame.width / 2, y = frame.height / 2;
        runner().touchDown(1, x, y);
        runner().stepFrames(1);
        const float armed = dx < 0 ? x - 8 : x + 8;
        runner().touchMove(1, armed, y);
        runner().stepFrames(1);
        runner().touchMove(1, armed + dx, y);
        runner().stepFrames(1);
        runner().touchUp(1, armed + dx, y);
        runner().stepFrames(40);
    }

    // Which demos are paused, as "0100..." (1 = paused) for pages 0 to 10.
    static std::string pausedDemos(const PageHelp* help) {
        std::string out;
        for (int i = 0; i < PageHelp::kPageCount; ++i) out += help->getDemo(i)->isPaused() ? '1' : '0';
        return out;
    }

    // Where `node`'s centre shows, in view pixels (y down).
    Vec2 onScreen(const Node* node) {
        const Vec2 at = node->convertToWorldSpaceAR(Vec2());
        const Size frame = runner().glView()->getFrameSize(), design = zeb_dsSize();
        const float scale = std::max(frame.width / design.width, frame.height / design.height);
        return Vec2(frame.width / 2 + (at.x - design.width / 2) * scale, frame.height / 2 - (at.y - design.height / 2) * scale);
    }
    static std::string runningSceneName() {
        auto* scene = dynamic_cast<ZebScene*>(zeb_sceneGetRunning());
        return scene ? scene->getSceneName() : "";
    }

    AppDelegate app_;
};

class HelpPageShapes : public HelpPage, public ::testing::WithParamInterface<Size> {
protected:
    HelpPageShapes() : HelpPage(GetParam()) {}
};

}  // namespace

// From 3:4 to 9:21: the text hangs 20 below the title on every page, and the demo fills the room
// between the text and the back button (20 clear of each), in the screen's shape, centred on it.
TEST_P(HelpPageShapes, DemoAreasFillTheRoomBetweenTextAndBack) {
    useMarkerDemos();
    PageHelp* help = open();
    ASSERT_NE(help, nullptr);
    const Node* title = nullptr;
    for (Node* child : help->getChildren())
        if (child->getLocalZOrder() == 50 && child != help->getBackButton()) title = child;
    ASSERT_NE(title, nullptr);
    const float textTop = title->getPositionY() - title->getContentSize().height / 2 - 20;
    const ZebMenu* back = help->getBackButton();
    const float demoBottom = back->getPositionY() + back->getContentSize().height / 2 + 20;
    const Size visible = zeb_vsSize();

    ZebPageView* pager = help->getPager();
    ASSERT_EQ(pager->getPageCount(), 11);
    EXPECT_FALSE(pager->isIndicatorVisible());
    for (int i = 0; i < PageHelp::kPageCount; ++i) {
        SCOPED_TRACE("page " + std::to_string(i));
        engine::Layer* page = pager->getPage(i);
        ASSERT_NE(page, nullptr);
        const Node* text = page->getChildren().front();
        EXPECT_FLOAT_EQ(text->getPositionY(), textTop);
        EXPECT_EQ(text->getAnchorPoint(), Vec2(0.5f, 1));
        const engine::Rect area = help->getDemoArea(i);
        EXPECT_NEAR(area.maxY(), textTop - text->getContentSize().height - 20, 0.01);
        EXPECT_NEAR(area.minY(), demoBottom, 0.01);
        EXPECT_NEAR(area.size.width / area.size.height, visible.width / visible.height, 1e-4);
        EXPECT_NEAR(area.midX(), zeb_vsX(0.5f), 0.01);
        EXPECT_EQ(help->getDemo(i)->getParent(), page);
        EXPECT_FALSE(help->isMarkedRunning(i));
    }
    // The builders read the mode from the globals; the last page leaves them at 10.
    EXPECT_EQ(page_next_gm, 10);
    EXPECT_EQ(page_gm, 10);
}

INSTANTIATE_TEST_SUITE_P(Screens, HelpPageShapes,
                         ::testing::Values(Size(720, 960), Size(720, 1280), Size(720, 1480), Size(540, 1260)),
                         [](const auto& info) {
                             return std::to_string(int(info.param.width)) + "x" + std::to_string(int(info.param.height));
                         });

// Every tile page shows a preview board of its own mode that plays by itself; the attract board
// behind the pages runs the demo mode and takes no touches.
TEST_F(HelpPage, EveryTilePageDemonstratesItsOwnMode) {
    PageHelp* help = open();
    ASSERT_NE(help, nullptr);
    auto* attract = dynamic_cast<moverbase*>(help->getAttractDemo());
    ASSERT_NE(attract, nullptr);
    EXPECT_EQ(attract->mode, gm_demo);
    EXPECT_FALSE(attract->isTouchEnabled());
    EXPECT_EQ(attract->getLocalZOrder(), -9);

    // Four seconds: past each preview's one-second start and its first taps.
    runner().stepFrames(240);
    for (int i = 0; i < PageHelp::kPageCount; ++i) {
        if (i == gm_parkour) continue;
        SCOPED_TRACE("page " + std::to_string(i));
        auto* board = dynamic_cast<moverbase*>(help->getDemo(i));
        ASSERT_NE(board, nullptr);
        EXPECT_EQ(board->mode, static_cast<game_mode>(i));
        EXPECT_TRUE(board->preview);
        // The board sits in its clipped window on its own page.
        EXPECT_EQ(board->getParent()->getParent()->getParent(), help->getPager()->getPage(i));
        EXPECT_GT(board->score, 0);
    }
}

// The parkour page shows the self-playing runner in its window; paged away it stands still, and it
// runs on when its page is back.
TEST_F(HelpPage, TheParkourPageShowsTheRunnerPlayingByItself) {
    PageHelp* help = open();
    auto* window = dynamic_cast<ZebScrollView*>(help->getDemo(gm_parkour));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->getParent(), help->getPager()->getPage(gm_parkour));
    EXPECT_FALSE(window->isTouchEnabled());
    auto runner_in = [window]() -> parkourbase* {
        for (Node* shown : window->getContainer()->getChildren())
            if (auto* run = dynamic_cast<parkourbase*>(shown)) return run;
        return nullptr;
    };
    runner().stepFrames(120);
    parkourbase* run = runner_in();
    ASSERT_NE(run, nullptr);
    EXPECT_TRUE(run->demo);
    EXPECT_TRUE(run->running);
    EXPECT_GT(run->distance, 0);

    // To the parkour page and on past it: its demo is paused with the layer it shows.
    for (int i = 0; i < gm_parkour + 1; ++i) {
        help->turnPage(1);
        runner().stepFrames(35);
    }
    ASSERT_EQ(help->getPager()->getPageCurrent(), gm_parkour + 1);
    run = runner_in();
    ASSERT_NE(run, nullptr);
    const float distance = run->distance;
    runner().stepFrames(120);
    EXPECT_EQ(runner_in(), run);
    EXPECT_EQ(run->distance, distance);

    help->turnPage(-1);
    runner().stepFrames(120);
    // It ran on, or crashed and made way for a fresh runner.
    parkourbase* now = runner_in();
    ASSERT_NE(now, nullptr);
    EXPECT_TRUE(now != run || now->distance > distance);
}

// A paused preview stands still until its page comes back into view.
TEST_F(HelpPage, APausedPreviewNeitherScrollsNorTaps) {
    PageHelp* help = open();
    runner().stepFrames(120);
    help->turnPage(1);
    runner().stepFrames(40);
    help->turnPage(1);
    runner().stepFrames(40);
    auto* board = dynamic_cast<moverbase*>(help->getDemo(1));
    ASSERT_NE(board, nullptr);
    ASSERT_TRUE(board->auto_flags & moverbase::af_paused);
    const int score = board->score;
    const float elapsed = board->elapsed;
    runner().stepFrames(180);
    EXPECT_EQ(board->score, score);
    EXPECT_EQ(board->elapsed, elapsed);

    help->turnPage(-1);
    runner().stepFrames(180);
    EXPECT_FALSE(board->auto_flags & moverbase::af_paused);
    EXPECT_GT(board->elapsed, elapsed);
}

TEST_F(HelpPage, TallerScreensGrowTheDemoAreas) {
    useMarkerDemos();
    float previous = 0;
    for (Size frame : {Size(720, 960), Size(720, 1040), Size(720, 1160), Size(720, 1280)}) {
        SCOPED_TRACE(std::to_string(int(frame.height)));
        runner().glView()->setFrameSize(frame);
        zeb_frameUpdate();
        const engine::Rect area = open()->getDemoArea(0);
        EXPECT_GT(area.size.height, previous + 40);
        EXPECT_NEAR(area.size.width / area.size.height, frame.width / frame.height, 1e-4);
        previous = area.size.height;
    }
}

TEST_F(HelpPage, SwipesRunOnlyTheDemoInView) {
    useMarkerDemos();
    PageHelp* help = open();
    EXPECT_EQ(pausedDemos(help), "00000000000");

    swipe(-120);
    ASSERT_EQ(help->getPager()->getPageCurrent(), 1);
    EXPECT_TRUE(help->isMarkedRunning(1));
    EXPECT_EQ(pausedDemos(help), "00000000000");

    swipe(-120);
    ASSERT_EQ(help->getPager()->getPageCurrent(), 2);
    EXPECT_FALSE(help->isMarkedRunning(1));
    EXPECT_TRUE(help->isMarkedRunning(2));
    // Page 0 was never marked running: it keeps playing.
    EXPECT_EQ(pausedDemos(help), "01000000000");

    swipe(120);
    ASSERT_EQ(help->getPager()->getPageCurrent(), 1);
    EXPECT_EQ(pausedDemos(help), "00100000000");

    // A short drag glides back without a delegate call: nothing changes.
    swipe(-40);
    EXPECT_EQ(help->getPager()->getPageCurrent(), 1);
    EXPECT_EQ(pausedDemos(help), "00100000000");
}

// A demo that is a window swapping in fresh layers (as the parkour runner's restarts do): paging
// away pauses the window and the layer it shows at that moment.
TEST_F(HelpPage, ADemoWindowPausesTheLayerItShowsNow) {
    PageHelp::setDemoBuilder([](engine::Layer* page, int, const Size& size, const Vec2& centre) {
        ZebScrollView* window = ZebScrollView::create(size);
        window->setPosition(centre);
        window->addChild(Node::create());
        page->addChild(window, 101);
        return window;
    });
    PageHelp* help = open();
    auto* window = dynamic_cast<ZebScrollView*>(help->getDemo(1));
    ASSERT_NE(window, nullptr);
    Node* first = window->getContainer()->getChildren().front();
    swipe(-120);
    swipe(-120);
    EXPECT_TRUE(window->isPaused());
    EXPECT_TRUE(first->isPaused());

    swipe(120);
    EXPECT_FALSE(window->isPaused());
    EXPECT_FALSE(first->isPaused());
    first->removeFromParent();
    Node* fresh = Node::create();
    window->addChild(fresh);
    swipe(-120);
    EXPECT_TRUE(window->isPaused());
    EXPECT_TRUE(fresh->isPaused());
}

TEST_F(HelpPage, PagingThroughAllLeavesOneDemoRunning) {
    useMarkerDemos();
    PageHelp* help = open();
    for (int i = 1; i < PageHelp::kPageCount; ++i) swipe(-120);
    ASSERT_EQ(help->getPager()->getPageCurrent(), 10);
    EXPECT_EQ(pausedDemos(help), "01111111110");
    // Back to the first page: it was never marked running, so it is resumed as it is marked.
    for (int i = 1; i < PageHelp::kPageCount; ++i) swipe(120);
    EXPECT_EQ(pausedDemos(help), "01111111111");
}

TEST_F(HelpPage, KeysAndTheWheelTurnPagesAsASwipeDoes) {
    useMarkerDemos();
    PageHelp* help = open();
    using engine::KeyCode;
    struct Step {
        const char* input;
        std::function<void()> send;
        int page;
        const char* paused;
    };
    engine::HeadlessRunner& r = runner();
    const Step steps[] = {
        {"right", [&] { r.pressKey(KeyCode::Right); }, 1, "00000000000"},
        {"right", [&] { r.pressKey(KeyCode::Right); }, 2, "01000000000"},
        {"left", [&] { r.pressKey(KeyCode::Left); }, 1, "00100000000"},
        {"left at the first page stays", [&] { r.pressKey(KeyCode::Left); r.pressKey(KeyCode::Left); }, 0, "01100000000"},
        // Page 0 is marked running now, so leaving it pauses its demo.
        {"wheel towards the user", [&] { r.scrollWheel(0, -1); }, 1, "10100000000"},
        {"wheel tilted right", [&] { r.scrollWheel(1, 0); }, 2, "11000000000"},
        {"wheel away from the user", [&] { r.scrollWheel(0, 2); }, 1, "10100000000"},
        {"other keys do nothing", [&] { r.pressKey(KeyCode::Up); r.pressKey(KeyCode::Space); }, 1, "10100000000"},
        // A touch pad's stroke: a stream of turns, one page.
        {"a stream of wheel turns", [&] { for (int i = 0; i < 5; ++i) r.scrollWheel(0, -1), r.stepFrames(2); }, 2,
         "11000000000"},
        // Keys pressed quickly each turn a page (page 3 was marked on the way, so it is paused).
        {"two quick rights", [&] { r.pressKey(KeyCode::Right); r.stepFrames(3); r.pressKey(KeyCode::Right); }, 4,
         "11110000000"},
    };
    for (const Step& step : steps) {
        step.send();
        runner().stepFrames(40);
        EXPECT_EQ(help->getPager()->getPageCurrent(), step.page) << step.input;
        EXPECT_EQ(pausedDemos(help), step.paused) << step.input;
    }
}

TEST_F(HelpPage, EscapeAndBackspaceAreTheBackButton) {
    for (engine::KeyCode key : {engine::KeyCode::Escape, engine::KeyCode::Backspace}) {
        ASSERT_NE(open(), nullptr);
        runner().stepFrames(10);
        runner().pressKey(key);
        runner().stepFrames(3);
        EXPECT_EQ(page(), nullptr) << engine::keyName(key);
    }
}

TEST_F(HelpPage, TurnPageStepsFromWhereThePagerIsHeading) {
    useMarkerDemos();
    PageHelp* help = open();
    EXPECT_FALSE(help->turnPage(-1));
    EXPECT_TRUE(help->turnPage(1));
    runner().stepFrames(5);
    // Mid-glide a second step goes on from page 1, not from the page still current.
    EXPECT_TRUE(help->turnPage(1));
    runner().stepFrames(40);
    EXPECT_EQ(help->getPager()->getPageCurrent(), 2);
    EXPECT_EQ(pausedDemos(help), "01000000000");
    for (int i = 0; i < 8; ++i) {
        EXPECT_TRUE(help->turnPage(1));
        runner().stepFrames(40);
    }
    EXPECT_EQ(help->getPager()->getPageCurrent(), 10);
    EXPECT_FALSE(help->turnPage(1));
}

TEST_F(HelpPage, TwoFastBackTapsChangeTheSceneOnce) {
    PageHelp* help = open();
    // Past the press window of whatever was pressed before.
    runner().stepFrames(10);
    ZebScene* helpScene = help->getZebScene();
    ASSERT_NE(helpScene, nullptr);
    EXPECT_STREQ(helpScene->getSceneName(), "PageHelp");
    const Vec2 at = onScreen(help->getBackButton());
    int changes = 0;
    engine::Scene* last = zeb_sceneGetRunning();
    runner().tap(1, at.x, at.y);
    runner().tap(1, at.x, at.y);
    for (int frame = 0; frame < 30; ++frame) {
        runner().stepFrames(1);
        if (zeb_sceneGetRunning() != last) ++changes, last = zeb_sceneGetRunning();
    }
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(runningSceneName(), "PageMain");
    EXPECT_EQ(zeb_sceneGetSceneStackString(), "PageMain");
}

TEST_F(HelpPage, TheTitlePagesHelpButtonOpensItAndBackReturns) {
    runner().stepFrames(90);
    ASSERT_EQ(runningSceneName(), "PageMain");
    Node* title = zeb_sceneGetRunning()->getChildren().front();
    ZebMenu* help = page_findButton(title, 10);
    ASSERT_NE(help, nullptr);
    const Vec2 at = onScreen(help);
    runner().tap(1, at.x, at.y);
    runner().stepFrames(3);
    ASSERT_EQ(runningSceneName(), "PageHelp");
    ASSERT_NE(page(), nullptr);
    runner().stepFrames(10);
    const Vec2 back = onScreen(page()->getBackButton());
    runner().tap(1, back.x, back.y);
    runner().stepFrames(3);
    EXPECT_EQ(runningSceneName(), "PageMain");
}

TEST_F(HelpPage, OpeningAndLeavingFiftyTimesLeavesNoEngineObjects) {
    // A first long visit warms every cache (sheets, textures, fonts, effects) the page and its
    // demos use.
    open();
    runner().stepFrames(600);
    page()->goBack();
    runner().stepFrames(10);
    ASSERT_EQ(page(), nullptr);
    // What lives for the run is not the page's: the tile pools keep every sprite they make (and
    // reuse them once a ring wraps), the caches every picture and frame loaded on first use.
    auto live = [] {
        const std::size_t kept = Page::countMade() + engine::TextureCache::instance().getTextureCount() +
                                 engine::SpriteFrameCache::instance().getSpriteFrameCount();
        return engine::Ref::liveCount() - static_cast<std::int64_t>(kept);
    };
    const std::int64_t before = live();
    for (int round = 0; round < 50; ++round) {
        ASSERT_NE(open(), nullptr);
        // Past the previews' first second, when their auto players start.
        runner().stepFrames(75);
        page()->goBack();
        runner().stepFrames(10);  // the title page as long as after the first visit
        ASSERT_EQ(page(), nullptr);
    }
    EXPECT_EQ(live(), before);
}
