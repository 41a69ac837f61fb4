// The title page, the mode page and the game scene host through real touches, keys and stepped
// frames: their buttons, effects, sounds and keys, and the way between them.

#include <cmath>
#include <set>
#include <string>

#include "engine/io/SettingsStore.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/scene/TransitionScene.h"
#include "game/common/Page.h"
#include "game/pages/PageKit.h"
#include "game/pages/PageMain.h"
#include "game/pages/PageMode.h"
#include "game/pages/PageMover.h"
#include "game/tiles/moverbase.h"
#include "zeb/scene/ZebMenu.h"
#include "kora/hSNode.h"
#include "game/support/LaunchedGame.h"
#include "zeb/ZebScreen.h"
#include "zeb/scene/ZebScrollView.h"
#include "zeb/scene/ZebSprite.h"
#include "zeb/zebos/desktop/ZebOsDesktop.h"

namespace {

using engine::KeyCode;

// Tags are looked up under one parent at a time, so 12 can stand for the sound-off mark on the
// title page and for the back button on the mode page.
constexpr int kPlayTag = 8, kSoundTag = 11, kSoundOffTag = 12, kModeBackTag = 12;

// Reuses LaunchedGame's constructors so that a derived fixture can choose the frame size. The
// button helpers look into the page that is running now, so a test must have reached that page
// before it calls them.
class GamePages : public LaunchedGame {
protected:
    using LaunchedGame::LaunchedGame;

    PageMain* title() { return runningPage<PageMain>(); }
    // Gives null when the tag belongs to a child that is no ZebMenu, such as a plain sprite. The
    // title page must be running, since title() is dereferenced unchecked.
    ZebMenu* titleButton(int tag) { return dynamic_cast<ZebMenu*>(title()->getChildByTag(tag)); }
    // The mode page's buttons sit in its container, the page's one plain layer child at z 2.
    ZebMenu* modeButton(int tag) {
        // The search ends at the first child with z 2, whether or not it holds the tag. A tag it
        // lacks gives null, as does a page without such a child.
        for (engine::Node* child : runningPage<PageMode>()->getChildren())
            if (child->getLocalZOrder() == 2) return dynamic_cast<ZebMenu*>(child->getChildByTag(tag));
        return nullptr;
    }
    // Half the content size is the middle in the node's own space, whatever its anchor. The
    // conversion to world space then brings in the scale and position of its parents, such as the
    // mode page's shrunken container.
    static engine::Vec2 centreOf(const engine::Node* node) {
        const engine::Size size = node->getContentSize();
        return node->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2));
    }
    // The wait after the press outlasts the slide between the pages. A failed ASSERT here returns
    // from this helper only, and the calling test runs on.
    void toModePage() {
        frames(6);  // past the press debounce
        ASSERT_TRUE(page_press(titleButton(kPlayTag)));
        seconds(0.6f);
        ASSERT_EQ(runningName(), "PageMode");
        frames(6);  // past the press debounce
    }
    // Replaces the running scene as the pages do, then waits out the press debounce.
    void show(ZebScene* scene) {
        zeb_sceneReplace(scene, false);
        frames(7);
    }
    void openMode(game_mode mode) {
        // The mode reaches the new scene through this global, not as an argument, so it has to be
        // set before the scene is created.
        page_next_gm = mode;
        show(PageMover::createScene());
    }
    // The sound switch as the settings file holds it.
    bool soundSaved() {
        // Drops the copy in memory first and reopens the file, so the answer comes from what was
        // written and not from the switch as the running game last set it. Pointers to the earlier
        // PageData must not be used after this call.
        PageData::destroyInstance();
        engine::SettingsStore::instance().open(settingsFile());
        return PageData::getInstance()->sound_on != 0;
    }
};

TEST_F(GamePages, LaunchShowsTheTitlePageWithItsButtonsAndMusic) {
    EXPECT_EQ(runningName(), "PageMain");
    ASSERT_NE(title(), nullptr);
    for (int tag : {2, 8, 9, 10, 11, 12, 13, 14}) EXPECT_NE(title()->getChildByTag(tag), nullptr) << tag;
    // The records start with the title lock set: the lower of the two help buttons is disabled.
    EXPECT_FALSE(titleButton(9)->isEnabled());
    EXPECT_TRUE(titleButton(10)->isEnabled());
    EXPECT_FALSE(title()->getChildByTag(kSoundOffTag)->isVisible());
    EXPECT_EQ(audioCount("playBackgroundMusic", "music/sbgmusic.mp3"), 1);
    // The demo plays behind the buttons.
    int demos = 0;
    // Preview boards are left out, so the count is of demo boards that really play.
    for (moverbase* board : findAll<moverbase>(title())) demos += board->mode == gm_demo && !board->preview;
    EXPECT_EQ(demos, 1);
}

// Turns the switch off before the launch, so the title page already finds it off when it is first
// built. Setting it in the test body would come too late for that.
class SoundOffAtStart : public GamePages {
protected:
    void beforeLaunch() override { PageData::getInstance()->sound_on = 0; }
};

TEST_F(SoundOffAtStart, NoMusicUntilTheSoundButtonIsTappedAndTheSwitchIsSaved) {
    // Two seconds leave room for music that would start with a delay, not just on the first frame.
    seconds(2.0f);
    EXPECT_EQ(audioCount("playBackgroundMusic"), 0);
    engine::Node* mark = title()->getChildByTag(kSoundOffTag);
    EXPECT_TRUE(mark->isVisible());
    EXPECT_EQ(mark->getPosition(), titleButton(kSoundTag)->getPosition());

    tapOn(titleButton(kSoundTag));
    frames(2);
    EXPECT_EQ(audioCount("playBackgroundMusic", "music/sbgmusic.mp3"), 1);
    EXPECT_FALSE(mark->isVisible());
    EXPECT_TRUE(__kora__::hSNode::getInstance()->_sound);
    // This check also swaps the PageData instance under the running game, so the M key below is
    // tried against settings that were read back from the file.
    EXPECT_TRUE(soundSaved());

    // M is the same button.
    runner().pressKey(KeyCode::M);
    frames(2);
    EXPECT_TRUE(mark->isVisible());
    EXPECT_FALSE(soundSaved());
}

// A frame size and the scale the title page is expected to give its logo and small buttons on it.
struct FrameCase {
    engine::Size frame;
    float factor;
};

// The title page on frames of other shapes.
class TitleOnFrame : public GamePages, public ::testing::WithParamInterface<FrameCase> {
protected:
    // The frame is handed to the base constructor because the game is launched with it before the
    // test body runs.
    TitleOnFrame() : GamePages(GetParam().frame) {}
};

TEST_P(TitleOnFrame, NarrowScreensGetTheLogoAndTheSmallButtonsAtEightTenths) {
    seconds(1.0f);
    const float factor = GetParam().factor;
    EXPECT_FLOAT_EQ(title()->getChildByTag(2)->getScale(), factor);
    // The small buttons breathe by 3 % around their size.
    for (int tag : {11, 13, 14}) {
        // The tolerance of 4 % leaves a little room above the 3 % swing: at factor 0.8 the scale
        // moves by 0.024 and may differ by 0.032, so a button left at 1.0 still fails.
        EXPECT_NEAR(title()->getChildByTag(tag)->getScaleX(), factor, 0.04f * factor) << tag;
        EXPECT_NEAR(title()->getChildByTag(tag)->getScaleY(), factor, 0.04f * factor) << tag;
    }
}

INSTANTIATE_TEST_SUITE_P(Frames, TitleOnFrame,
                         ::testing::Values(FrameCase{engine::Size(720, 1280), 1.0f},
                                           FrameCase{engine::Size(540, 1280), 0.8f},
                                           FrameCase{engine::Size(1080, 1920), 1.0f}));

TEST_F(GamePages, GhostLogosAreGoneSixTenthsOfASecondAfterTheyAppear) {
    // Ghosts are recognised as sprites at z 1 among the page's direct children. The logo has tag 2
    // and is excluded.
    auto ghosts = [this] {
        int n = 0;
        for (engine::Node* child : title()->getChildren())
            n += dynamic_cast<ZebSprite*>(child) && child->getLocalZOrder() == 1 && child->getTag() != 2;
        return n;
    };
    int most = 0, framesWithGhost = 0;
    // 570 steps of a sixtieth of a second make the 9.5 s. Looking after each single frame lets the
    // loop count how long a ghost is there, and a maximum of one shows that a ghost is gone before
    // the next appears.
    for (int i = 0; i < 570; ++i) {
        frames(1);
        most = std::max(most, ghosts());
        framesWithGhost += ghosts() > 0;
    }
    EXPECT_EQ(most, 1);
    // Four pulses in 9.5 s, each ghost there for 0.6 s (36 frames).
    EXPECT_NEAR(framesWithGhost, 4 * 36, 4);
}

TEST_F(GamePages, TwoFastTapsOnPlayChangeTheSceneOnce) {
    frames(6);
    // The point is taken once, before the first tap, because the button moves away with the page
    // as it slides out. Both taps therefore land on the same spot of the screen.
    const engine::Vec2 play = centreOf(titleButton(kPlayTag));
    tapAt(play);
    tapAt(play);  // while the title page slides out
    // Every mode page that comes to run in the next second.
    std::set<PageMode*> shown;
    for (int i = 0; i < 60; ++i) {
        frames(1);
        // While a transition runs there is no running PageMode and the pointer is null. The set
        // keeps distinct pages, so a second scene change would show up as a second entry.
        if (PageMode* page = runningPage<PageMode>()) shown.insert(page);
    }
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_EQ(zeb_sceneGetSceneStackString(), "PageMode");
}

TEST_F(GamePages, TwoTapsTogetherOnTwoModesStartOnlyTheFirst) {
    toModePage();
    const engine::Vec2 first = centreOf(modeButton(3));
    const engine::Vec2 second = centreOf(modeButton(7));
    // Touches are given in view coordinates, while the buttons' centres are in design coordinates.
    const engine::Vec2 a = runner().glView()->convertDesignToView(first);
    const engine::Vec2 b = runner().glView()->convertDesignToView(second);
    // Both fingers go down before a frame is stepped and are lifted together as well, so the two
    // buttons compete within the same frames. Tag 3 is the 30-second mode, and its finger comes
    // first in both steps.
    runner().touchDown(1, a.x, a.y);
    runner().touchDown(2, b.x, b.y);
    frames(1);
    runner().touchUp(1, a.x, a.y);
    runner().touchUp(2, b.x, b.y);
    frames(3);
    EXPECT_EQ(runningName(), "PageMover");
    EXPECT_EQ(page_next_gm, gm_timed);
}

TEST_F(GamePages, ModeButtonsStartTheirModesAndTheTwelfthGoesBackWithASlide) {
    struct Case {
        int tag;
        game_mode mode;
    };
    for (const Case& c : {Case{1, gm_race}, Case{11, gm_ice}}) {
        show(PageMode::createScene());
        tapOn(modeButton(c.tag));
        frames(2);
        EXPECT_EQ(runningName(), "PageMover") << c.tag;
        EXPECT_EQ(page_next_gm, c.mode) << c.tag;
        ASSERT_NE(runningPage<PageMover>(), nullptr);
        EXPECT_EQ(runningPage<PageMover>()->getBoard()->mode, c.mode) << c.tag;
    }

    show(PageMode::createScene());
    tapOn(modeButton(kModeBackTag));
    frames(2);
    EXPECT_NE(dynamic_cast<engine::TransitionScene*>(engine::SceneRunner::instance().getRunningScene()), nullptr);
    // The name stays empty as long as the transition is the running scene. With the two frames
    // above, the slide must still be running after about 0.48 s and be over by about 0.58 s.
    seconds(0.45f);
    EXPECT_EQ(runningName(), "");
    seconds(0.1f);
    EXPECT_EQ(runningName(), "PageMain");
}

TEST_F(GamePages, TheModePageOpensWithTheFirstModeInFocusAndEnterStartsIt) {
    for (KeyCode go : {KeyCode::Enter, KeyCode::Space}) {
        show(PageMode::createScene());
        PageMode* page = runningPage<PageMode>();
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->getFocus(), 1);
        // Checks the other buttons too, so that exactly the focused one looks selected.
        for (ZebMenu* button : findAll<ZebMenu>(page))
            EXPECT_EQ(button->getItem()->isSelected(), button->getTag() == 1) << "button " << button->getTag();
        runner().pressKey(go);
        frames(2);
        EXPECT_EQ(runningName(), "PageMover") << engine::keyName(go);
        EXPECT_EQ(page_next_gm, gm_race) << engine::keyName(go);
    }
}

TEST_F(GamePages, ArrowsChooseAModeAndEnterStartsIt) {
    toModePage();
    PageMode* page = runningPage<PageMode>();
    struct Step {
        KeyCode key;
        int focus;
    };
    // From Race (1): across to Waves (2), down to Six Lives (4) and Duel (6), across to Levels
    // (5), up to 30 Seconds (3) and Race; up from the top row stays.
    const Step steps[] = {{KeyCode::Right, 2}, {KeyCode::Down, 4}, {KeyCode::Down, 6}, {KeyCode::Left, 5},
                          {KeyCode::Up, 3},    {KeyCode::Up, 1},   {KeyCode::Up, 1}};
    for (const Step& s : steps) {
        // One frame between the presses is enough here: moving the focus does not wait for the
        // press debounce as starting a mode does.
        runner().pressKey(s.key);
        frames(1);
        EXPECT_EQ(page->getFocus(), s.focus) << engine::keyName(s.key);
        // Catches a button that stays selected after the focus has left it.
        for (ZebMenu* button : findAll<ZebMenu>(page))
            EXPECT_EQ(button->getItem()->isSelected(), button->getTag() == s.focus) << "button " << button->getTag();
    }
    runner().pressKey(KeyCode::Down);
    frames(1);
    EXPECT_EQ(page->getFocus(), 3);
    runner().pressKey(KeyCode::Enter);
    frames(2);
    EXPECT_EQ(runningName(), "PageMover");
    EXPECT_EQ(page_next_gm, gm_timed);
}

TEST_F(GamePages, ModeButtonsShrinkToNinetyFivePercentAboutTheirContainersCentre) {
    toModePage();
    ZebMenu* button = modeButton(1);
    engine::Node* container = button->getParent();
    EXPECT_FLOAT_EQ(container->getScale(), 0.95f);
    EXPECT_EQ(container->getAnchorPoint(), engine::Vec2(0.5f, 0.5f));
    const engine::Vec2 centre = centreOf(container);
    const engine::Vec2 designed = zeb_gateGetPositionOfPng1InScreen("p2-01.png1");
    const engine::Vec2 shown = container->convertToWorldSpace(button->getPosition());
    // The container is scaled, not the button, so the distance from the container's centre shrinks
    // as well: a button designed 200 units left of the centre appears 190 units left of it.
    EXPECT_NEAR(shown.x, centre.x + 0.95f * (designed.x - centre.x), 0.5f);
    EXPECT_NEAR(shown.y, centre.y + 0.95f * (designed.y - centre.y), 0.5f);
}

TEST_F(GamePages, BackKeysLeadHomeAndQuitOnTheTitlePage) {
    toModePage();
    runner().pressKey(KeyCode::Backspace);
    // Long enough for the slide home to end, so that Escape below reaches the title page and not
    // the transition.
    seconds(0.7f);
    EXPECT_EQ(runningName(), "PageMain");
    frames(6);
    runner().pressKey(KeyCode::Escape);
    frames(2);
    EXPECT_TRUE(engine::SceneRunner::instance().hasEnded());
}

TEST_F(GamePages, GameSceneArrangements) {
    openMode(gm_demo);
    PageMover* page = runningPage<PageMover>();
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->getBoard(), nullptr);
    EXPECT_EQ(page->getBoard()->mode, gm_demo);
    EXPECT_EQ(page->getSecondBoard(), nullptr);
    EXPECT_GE(audioCount("playBackgroundMusic", "music/sbgmusic.mp3"), 1);

    // Forgets the music calls made by the launch and the demo, so the counts below belong to the
    // wave mode alone.
    clearAudio();
    openMode(gm_wave);
    page = runningPage<PageMover>();
    EXPECT_EQ(page->getBoard()->mode, gm_wave);
    EXPECT_GE(audioCount("stopBackgroundMusic"), 1);
    EXPECT_EQ(audioCount("playBackgroundMusic", "music/sbgmusic.mp3"), 0);
    // The board hangs two levels below the scroll view, with the view's inner container between
    // them.
    ASSERT_NE(dynamic_cast<ZebScrollView*>(page->getBoard()->getParent()->getParent()), nullptr);

    openMode(gm_duel);
    page = runningPage<PageMover>();
    moverbase* lower = page->getBoard();
    moverbase* upper = page->getSecondBoard();
    ASSERT_NE(lower, nullptr);
    ASSERT_NE(upper, nullptr);
    EXPECT_EQ(lower->opponent, upper);
    EXPECT_EQ(upper->opponent, lower);
    EXPECT_FLOAT_EQ(lower->getRotation(), -90.0f);
    EXPECT_FLOAT_EQ(upper->getRotation(), 90.0f);
    const engine::Size visible = zeb_vsSize();
    // Each board is turned by a quarter, so its width runs along the screen's height. For a
    // visible area of 720 by 1280 the factors are 0.889 and 0.5625: a board of that size becomes
    // 640 long and 720 across, which is the full width and half the height.
    EXPECT_FLOAT_EQ(lower->getScaleX(), visible.height / (2 * visible.width));
    EXPECT_FLOAT_EQ(lower->getScaleY(), visible.width / visible.height);
    EXPECT_EQ(lower->target, upper->target);
    auto* lowerView = dynamic_cast<ZebScrollView*>(lower->getParent()->getParent());
    auto* upperView = dynamic_cast<ZebScrollView*>(upper->getParent()->getParent());
    ASSERT_NE(lowerView, nullptr);
    ASSERT_NE(upperView, nullptr);
    EXPECT_FALSE(lowerView->isTouchEnabled());
    EXPECT_FALSE(upperView->isTouchEnabled());
    // The centres are 0.501 of the height apart, slightly more than half, which leaves a thin gap
    // between the boards: 1.28 units at a height of 1280.
    EXPECT_NEAR(lowerView->getPositionY(), zeb_vsAt(0.5f, 0.2495f).y, 0.01f);
    EXPECT_NEAR(upperView->getPositionY(), zeb_vsAt(0.5f, 0.7505f).y, 0.01f);

    openMode(gm_parkour);
    page = runningPage<PageMover>();
    // Parkour has no tile board, so getBoard() is null in this mode and callers must not rely on
    // it.
    EXPECT_EQ(page->getBoard(), nullptr);
    EXPECT_TRUE(findAll<moverbase>(page).empty());
    ASSERT_NE(page->getParkour(), nullptr);
    EXPECT_EQ(page->getParkour()->getParent(), page);
    EXPECT_EQ(page->getParkour()->getPosition(), zeb_vsAt(0.5f, 0.5f));
}

TEST_F(GamePages, EveryEntryOfTheGameSceneAsksForAnAdOnce) {
    // The ad decision reads the clock once per request; nothing else in these frames does.
    int clockReads = 0;
    zeb_osSetNowSecFunction([&clockReads] {
        ++clockReads;
        return 1.0e9;
    });
    // Race comes twice to show that entering the same mode again asks again, and the duel shows
    // that two boards still make one request.
    for (game_mode mode : {gm_race, gm_race, gm_duel}) {
        // Read before the scene is created, so that a request made during creation is counted too.
        const int before = clockReads;
        openMode(mode);
        frames(30);
        EXPECT_EQ(clockReads - before, 1) << mode;
    }
}

TEST_F(GamePages, KeysStartTapAndLeaveAGame) {
    openMode(gm_timed);
    moverbase* board = runningPage<PageMover>()->getBoard();
    ASSERT_NE(board, nullptr);
    EXPECT_FALSE(board->running);
    runner().pressKey(KeyCode::Space);
    frames(2);
    EXPECT_TRUE(board->running);

    // The black tile's column by its key: D F J K from the left.
    const KeyCode keys[] = {KeyCode::D, KeyCode::F, KeyCode::J, KeyCode::K};
    for (int i = 0; i < 3; ++i) {
        frames(6);
        // The row's key is the column of its black tile. It is checked against 0 to 3 before it is
        // used as an index into the keys.
        const int column = board->rows[board->current_row].key;
        ASSERT_GE(column, 0);
        ASSERT_LT(column, 4);
        runner().pressKey(keys[column]);
        frames(1);
        EXPECT_EQ(board->score, i + 1);
    }
    // A white tile's key ends the game.
    frames(6);
    const int black = board->rows[board->current_row].key;
    // The next column, wrapping from 3 to 0, so it can never be the black one.
    runner().pressKey(keys[(black + 1) % 4]);
    frames(1);
    EXPECT_TRUE(board->over);

    seconds(3.0f);  // the reaction, then the result layer
    runner().pressKey(KeyCode::Enter);
    frames(2);
    EXPECT_EQ(runningName(), "PageMover");
    // The board is fetched anew because Enter has replaced the scene, and the pointer taken at the
    // start belongs to the page before it.
    EXPECT_FALSE(runningPage<PageMover>()->getBoard()->over);
    EXPECT_EQ(runningPage<PageMover>()->getBoard()->mode, gm_timed);

    frames(6);
    runner().pressKey(KeyCode::Escape);  // the start overlay's back button
    frames(2);
    EXPECT_EQ(runningName(), "PageMode");
}

TEST_F(GamePages, DuelKeysTapEachPlayersOwnBoard) {
    openMode(gm_duel);
    // The first board is the right player's and the second the left player's.
    moverbase* right = runningPage<PageMover>()->getBoard();
    moverbase* left = runningPage<PageMover>()->getSecondBoard();
    runner().pressKey(KeyCode::Enter);
    frames(8);
    ASSERT_TRUE(left->running);
    ASSERT_TRUE(right->running);
    // Indexed by the black tile's column, so a duel row's key has to be 0, 1 or 2.
    const KeyCode leftKeys[] = {KeyCode::Digit1, KeyCode::Digit2, KeyCode::Digit3};
    const KeyCode rightKeys[] = {KeyCode::Digit7, KeyCode::Digit8, KeyCode::Digit9};
    runner().pressKey(leftKeys[left->rows[left->current_row].key]);
    frames(7);
    // Both scores are checked after each press, so a key that also reached the other player's
    // board would be noticed.
    EXPECT_EQ(left->score, 1);
    EXPECT_EQ(right->score, 0);
    runner().pressKey(rightKeys[right->rows[right->current_row].key]);
    frames(1);
    EXPECT_EQ(left->score, 1);
    EXPECT_EQ(right->score, 1);
}

TEST_F(GamePages, TheGameStandsStillInTheBackgroundAndGoesOnOnReturn) {
    openMode(gm_wave);
    moverbase* board = runningPage<PageMover>()->getBoard();
    runner().pressKey(KeyCode::Space);
    seconds(1.0f);
    const float before = board->elapsed;
    EXPECT_GT(before, 0.5f);
    app.enterBackground();
    seconds(2.0f);
    EXPECT_FLOAT_EQ(board->elapsed, before);
    app.enterForeground();
    seconds(0.5f);
    EXPECT_GT(board->elapsed, before + 0.3f);
    // Half a second of play is expected, give or take 0.2 s. If the two seconds in the background
    // were made up on return, the clock would stand near 2.5 s more and fail here.
    EXPECT_LT(board->elapsed, before + 0.7f);
}

}  // namespace

namespace {
TEST_F(GamePages, ReplacingThePagesLeavesNoEngineObjectsBehind) {
    for (auto factory : {&PageMain::createScene, &PageMode::createScene}) {
        show(factory());
        frames(10);
        // The tile pools keep every sprite they make for the rest of the run: not counted.
        auto live = [] { return engine::Ref::liveCount() - std::int64_t(Page::countMade()); };
        // Counted after the page has been shown once, so objects made on its first showing and
        // then kept belong to the baseline. Each round swaps the page for another of its kind, so
        // a single object left behind per round would raise the count by five.
        const std::int64_t before = live();
        for (int round = 0; round < 5; ++round) {
            show(factory());
            frames(3);
        }
        EXPECT_EQ(live(), before);
    }
}
}  // namespace
