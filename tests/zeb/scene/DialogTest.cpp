// The dialog layer: cards, toasts and countdowns drawn over the running scene, answered by keys
// and taps, holding the game behind them while the frames go on; and the desktop OS layer's
// questions and message boxes reaching it.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/HeadlessRunner.h"
#include "engine/runtime/Scheduler.h"
#include "engine/runtime/SceneRunner.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "support/FreshProcess.h"
#include "zeb/ZebInit.h"
#include "zeb/ZebScreen.h"
#include "zeb/platform/ZebText.h"
#include "zeb/publish/ZebShare.h"
#include "zeb/scene/ZebDialog.h"
#include "zeb/zebos/ZebOs.h"
#include "zeb/zebos/desktop/ZebOsDesktop.h"

namespace {

using engine::KeyCode;
using engine::Size;
using engine::Vec2;

// Draws cards, countdowns and toasts offscreen over a red scene and judges them by pixels, by
// counters of what the game received and by the answers given. useScreen builds the screen, the
// renderer and the dialog layer anew, and runGame comes after it to put the red scene and its
// listeners in place. Taps go in as device pixels while the layer reports button rectangles in
// design coordinates, so pointToPixel stands between the two. The counters gameFrames_, keys_ and
// touches_ tell whether the layer let frames, keys or touches through to the game.
struct Rgb {
    int r, g, b;
};

// A "game": a red scene whose per-frame callback counts the frames it is given, with a key and a
// touch listener of its own; the framework's portrait design area on a screen of the given size,
// drawn offscreen, with the dialog layer installed and shown without a display.
class DialogTest : public test_state::FreshProcess {
protected:
    void SetUp() override {
        FreshProcess::SetUp();
        // With this off and no display, a question closes at once and a message box is only
        // logged, as the last test checks; the other tests need the cards to stay up.
        zeb_osSetPresentWithoutDisplay(true);
        useScreen(Size(720, 1280));
    }
    void TearDown() override {
        // renderer_ owns the renderer, so the scene runner lets go of it before reset() destroys
        // it.
        engine::SceneRunner::instance().setRenderer(nullptr);
        renderer_.reset();
        FreshProcess::TearDown();
    }

    // Can be called again within a test, once for each screen shape: the old renderer and dialog
    // state go first, then the frame size is set and the runner reset, and only then are the
    // design area, the renderer and the dialog layer set up for the new size. The counters restart
    // at zero, so each round's limits hold by themselves.
    void useScreen(Size pixels) {
        engine::SceneRunner::instance().setRenderer(nullptr);
        renderer_.reset();
        zeb_dialogResetForTests();
        runner().glView()->setFrameSize(pixels);
        runner().reset();
        zeb_initResetForTests();
        zeb_dsAutoSet();
        renderer_ = engine::Renderer::createOffscreen(int(pixels.width), int(pixels.height));
        ASSERT_TRUE(renderer_);
        renderer_->attachToSceneRunner();
        zeb_dialogInstall();
        gameFrames_ = keys_ = touches_ = 0;
    }
    // The red game scene, running after one frame.
    void runGame() {
        engine::Scene* scene = engine::Scene::create();
        // The pixel checks rest on this red of 200: above 190 counts as undimmed, 40 to 120 as
        // dimmed. The layer is larger than the tallest screen used here, 1080 by 2340.
        scene->addChild(engine::LayerColor::create(engine::Color4B(200, 0, 0, 255), 4000, 4000));
        engine::SceneRunner::instance().getScheduler()->scheduleUpdate(scene, 0, false, [this](float) { ++gameFrames_; });
        auto* keys = engine::EventListenerKeyboard::create();
        keys->onKeyPressed = [this](KeyCode, engine::Event*) { ++keys_; };
        auto* touches = engine::EventListenerTouchOneByOne::create();
        // The comparison holds for each count from 1 on, so the listener answers true for the
        // touch it has just counted.
        touches->onTouchBegan = [this](engine::Touch*, engine::Event*) { return ++touches_ > 0; };
        engine::EventDispatcher* dispatcher = engine::SceneRunner::instance().getEventDispatcher();
        dispatcher->addEventListenerWithSceneGraphPriority(keys, scene);
        dispatcher->addEventListenerWithSceneGraphPriority(touches, scene);
        runner().runScene(scene);
    }
    // Captures a frame on each call and reads one pixel of it at a design point. Red is the lowest
    // byte: 0xFF0000C8 gives {200, 0, 0}. A failed capture is reported as a test failure and then
    // read as black, which keeps the null image from being used.
    Rgb pixel(Vec2 design) {
        engine::Image* image = renderer_->captureFrame();
        EXPECT_TRUE(image);
        if (!image) return {0, 0, 0};
        const Vec2 at = renderer_->pointToPixel(design);
        const std::uint32_t p = image->pixelAt(int(at.x), int(at.y));
        return {int(p & 0xFF), int((p >> 8) & 0xFF), int((p >> 16) & 0xFF)};
    }
    // A tap in the middle of button `i` of the card on screen.
    void tapButton(int i) {
        const engine::Rect box = zeb_dialogButtonRect(i);
        // A rectangle without width is taken as a missing button, and the helper ends here before
        // a tap is sent to a meaningless place.
        ASSERT_GT(box.size.width, 0) << "no button " << i;
        const Vec2 at = renderer_->pointToPixel(Vec2(box.midX(), box.midY()));
        runner().tap(1, at.x, at.y);
    }
    // Just under the middle of button `i`: the focus bar when the button has the focus.
    Rgb besideButton(int i) {
        const engine::Rect box = zeb_dialogButtonRect(i);
        // In design coordinates y grows upwards, so minY is the button's lower edge and the sample
        // lies 9 units below it.
        return pixel(Vec2(box.midX(), box.minY() - 9));
    }
    // Accepts a warm yellow: (255, 210, 80) passes, white fails because its green is not below
    // 235, and the game's red fails because 200 is not above 230.
    static bool isFocusRing(Rgb c) { return c.r > 230 && c.g > 190 && c.g < 235 && c.b < 110; }

    std::unique_ptr<engine::Renderer> renderer_;
    int gameFrames_ = 0, keys_ = 0, touches_ = 0;
};

TEST_F(DialogTest, NoticeAskedBeforeTheFirstSceneShowsOverItHoldingTheGameUntilDismissed) {
    // The three shapes have width to height ratios of about 0.56, 0.46 and 0.75, so the card is
    // tried on a middling, a tall and a squat screen.
    for (Size screen : {Size(720, 1280), Size(1080, 2340), Size(360, 480)}) {
        SCOPED_TRACE(screen);
        useScreen(screen);
        zeb_msgBoxUTF8("记录", "The records could not be read.");
        runGame();
        runner().stepFrames(30);
        EXPECT_EQ(zeb_dialogShownTitle(), "记录");
        // One frame is allowed to the game while its scene starts. The runner's own count of 30 or
        // more shows that it is the game that is held, not the loop.
        EXPECT_LE(gameFrames_, 1) << "the game stands while the notice shows";
        EXPECT_GE(engine::SceneRunner::instance().getFrameCount(), 30u) << "the frames go on";

        const Vec2 origin = zeb_vsOrigin();
        const Size visible = zeb_vsSize();
        // The red game, dimmed, at a corner; the card (dark, with a light edge) in the middle.
        const Rgb corner = pixel(origin + Vec2(4, 4));
        EXPECT_GT(corner.r, 40);
        EXPECT_LT(corner.r, 120);
        const engine::Rect ok = zeb_dialogButtonRect(0);
        ASSERT_GT(ok.size.width, 0);
        EXPECT_GE(ok.minX(), origin.x);
        EXPECT_LE(ok.maxX(), origin.x + visible.width);
        // Sampled 24 units below the button, which is past the focus bar looked for at 9 units but
        // still on the card.
        const Rgb card = pixel(Vec2(origin.x + visible.width / 2, ok.minY() - 24));
        EXPECT_LT(card.r, 70) << "the card, not the red game";
        EXPECT_LT(card.g, 70);
        EXPECT_TRUE(isFocusRing(besideButton(0)));

        // Counting from zero here, keys_ must end the round at exactly 1: the M and the Enter
        // pressed under the notice are not counted, only the M pressed after it has closed.
        keys_ = touches_ = 0;
        runner().pressKey(KeyCode::M);  // not a card key: still the layer's
        runner().stepFrames(1);
        EXPECT_EQ(keys_, 0);
        EXPECT_EQ(zeb_dialogShownTitle(), "记录");

        runner().pressKey(KeyCode::Enter);
        runner().stepFrames(3);
        EXPECT_FALSE(zeb_dialogIsShowing());
        // The game had at most one frame while the notice was up, so a count of 2 proves at least
        // one new frame since it closed.
        EXPECT_GE(gameFrames_, 2) << "the game runs again";
        EXPECT_GT(pixel(origin + Vec2(4, 4)).r, 190) << "nothing dims the game any more";
        runner().pressKey(KeyCode::M);
        runner().stepFrames(1);
        EXPECT_EQ(keys_, 1) << "keys reach the game again";
    }
}

TEST_F(DialogTest, ARatePromptsThreeButtonsStackInsideTheScreenOfEveryShape) {
    // The fourth shape, 549 by 1280, is the narrowest at a ratio of about 0.43 and so the hardest
    // for the width checks.
    for (Size screen : {Size(720, 1280), Size(1080, 2340), Size(360, 480), Size(549, 1280)}) {
        SCOPED_TRACE(screen);
        useScreen(screen);
        runGame();
        // The 1 names "Later" as the cancel button. The answer callback is left empty because only
        // the layout is looked at.
        zeb_dialogAsk("Rate Blockgrin", "Enjoying Blockgrin?\nPlease rate it in the store.", {"Rate now", "Later", "Never"}, 1,
                      {});
        runner().stepFrames(1);
        const Vec2 origin = zeb_vsOrigin();
        const Size visible = zeb_vsSize();
        for (int i = 0; i < 3; ++i) {
            const engine::Rect box = zeb_dialogButtonRect(i);
            EXPECT_GE(box.minX(), origin.x) << i;
            EXPECT_LE(box.maxX(), origin.x + visible.width) << i;
            EXPECT_GE(box.minY(), origin.y) << i;
            EXPECT_LE(box.maxY(), origin.y + visible.height) << i;
            // With y growing upwards, a button lies below the previous one when its top edge is
            // under that one's bottom edge; the strict comparison also rules out touching or
            // overlapping buttons.
            if (i > 0) EXPECT_LT(box.maxY(), zeb_dialogButtonRect(i - 1).minY()) << "stacked top to bottom";
        }
        // The focus starts on the first button, not on the cancel button, which is number 1 here.
        EXPECT_TRUE(isFocusRing(besideButton(0)));
        EXPECT_FALSE(isFocusRing(besideButton(1)));
    }
}

TEST_F(DialogTest, KeysMoveTheFocusChooseAndCancelAndTapsChooseTheButtonTheyEndOn) {
    runGame();
    std::vector<int> answers;
    auto ask = [&] { zeb_dialogAsk("Rate", "Enjoying it?", {"Rate now", "Later", "Never"}, 1, [&](int i) { answers.push_back(i); }); };
    struct Case {
        std::vector<KeyCode> keys;
        int answer;
    };
    // The focus starts at 0 and wraps both ways: three Tabs go 0, 1, 2, 0, and Up from 0 lands on
    // 2. Down twice moves the focus to 2, yet Escape still answers 1, because cancelling ignores
    // the focus.
    const Case cases[] = {
        {{KeyCode::Enter}, 0},
        {{KeyCode::Right, KeyCode::Space}, 1},
        {{KeyCode::Tab, KeyCode::Tab, KeyCode::Enter}, 2},
        {{KeyCode::Tab, KeyCode::Tab, KeyCode::Tab, KeyCode::Enter}, 0},  // round again
        {{KeyCode::Up, KeyCode::Enter}, 2},
        {{KeyCode::Down, KeyCode::Down, KeyCode::Escape}, 1},  // Escape: the cancel button
        {{KeyCode::Backspace}, 1},
    };
    for (const Case& c : cases) {
        answers.clear();
        ask();
        runner().stepFrames(1);
        for (KeyCode key : c.keys) {
            runner().pressKey(key);
            runner().stepFrames(1);
        }
        // Comparing the whole list also catches a card that answers twice or not at all.
        EXPECT_EQ(answers, std::vector<int>{c.answer}) << engine::keyName(c.keys.front());
        EXPECT_FALSE(zeb_dialogIsShowing());
    }
    EXPECT_EQ(keys_, 0) << "no key of a card reached the game";

    answers.clear();
    ask();
    runner().stepFrames(1);
    EXPECT_TRUE(isFocusRing(besideButton(0)));
    runner().pressKey(KeyCode::Right);
    runner().stepFrames(1);
    EXPECT_FALSE(isFocusRing(besideButton(0)));
    EXPECT_TRUE(isFocusRing(besideButton(1)));
    // A touch beside the buttons, or one that leaves its button, chooses nothing.
    runner().tap(1, 2, 2);
    const engine::Rect never = zeb_dialogButtonRect(2);
    const Vec2 from = renderer_->pointToPixel(Vec2(never.midX(), never.midY()));
    // The touch begins on "Never" but ends in the corner, so it must not answer. The card has to
    // outlast this and the tap beside it, since tapButton(2) below answers the same card.
    runner().touchDown(1, from.x, from.y);
    runner().stepFrames(1);
    runner().touchMove(1, 2, 2);
    runner().touchUp(1, 2, 2);
    runner().stepFrames(1);
    EXPECT_TRUE(answers.empty());
    tapButton(2);
    runner().stepFrames(1);
    EXPECT_EQ(answers, std::vector<int>{2});
    EXPECT_EQ(touches_, 0) << "no touch of a card reached the game";
}

TEST_F(DialogTest, CardsWaitTheirTurnAndACountdownHoldsTheGameUntilItsLastNumber) {
    runGame();
    std::vector<std::string> order;
    zeb_dialogAsk("first", "", {"OK"}, 0, [&](int) { order.push_back("first"); });
    zeb_dialogAsk("second", "", {"Yes", "No"}, 1, [&](int i) { order.push_back("second " + std::to_string(i)); });
    bool counted = false;
    // Three numbers of half a second each make 1.5 seconds, about 90 frames at 60 a second, which
    // fits in the loop's limit of 120. It is queued behind both cards and starts once they are
    // answered.
    zeb_dialogCountdown(3, 0.5f, [&] { counted = true; });
    runner().stepFrames(1);
    EXPECT_EQ(zeb_dialogShownTitle(), "first");
    EXPECT_TRUE(zeb_dialogAnswer(0));
    // No frame is stepped between the answer and this check, so the next card must be up by the
    // time zeb_dialogAnswer returns.
    EXPECT_EQ(zeb_dialogShownTitle(), "second") << "the next card follows at once";
    EXPECT_EQ(zeb_dialogShownButtons(), (std::vector<std::string>{"Yes", "No"}));
    // The valid indexes are 0 and 1. A refused answer must leave the card up and its callback
    // uncalled, which is why order later holds "second 1" and nothing for the 2.
    EXPECT_FALSE(zeb_dialogAnswer(2)) << "not one of its buttons";
    EXPECT_TRUE(zeb_dialogAnswer(1));
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second 1"}));

    const int before = gameFrames_;
    std::vector<int> numbers;
    for (int frame = 0; frame < 120 && !counted; ++frame) {
        // A number is kept only when it differs from the last one, so a run such as 3, 3, 2, 2, 1
        // is stored as 3, 2, 1. The loop ends as soon as the callback has run, before another
        // number is read.
        if (numbers.empty() || numbers.back() != zeb_dialogCountdownNumber()) numbers.push_back(zeb_dialogCountdownNumber());
        runner().pressKey(KeyCode::Enter);  // keys during the countdown reach neither it nor the game
        runner().stepFrames(1);
    }
    EXPECT_TRUE(counted);
    EXPECT_EQ(numbers, (std::vector<int>{3, 2, 1}));
    EXPECT_LE(gameFrames_, before + 1) << "the board stands through the countdown (it moves in the frame of its end)";
    EXPECT_EQ(keys_, 0);
    runner().stepFrames(2);
    EXPECT_GT(gameFrames_, before);
}

TEST_F(DialogTest, ToastFadesByItselfAndLetsTheGameRun) {
    const char* home = getenv("HOME");
    // The value is copied because setenv may invalidate the pointer getenv returned. Afterwards
    // home is only tested for null, to tell an unset HOME from an empty one when it is put back.
    const std::string savedHome = home ? home : "";
    setenv("HOME", "/home/player", 1);
    for (Size screen : {Size(720, 1280), Size(1080, 2340), Size(360, 480)}) {
        SCOPED_TRACE(screen);
        useScreen(screen);
        runGame();
        zeb_osToast(L"Screenshot saved to /home/player/Pictures/screenshot-20270102-120000.png");
        runner().stepFrames(30);
        EXPECT_FALSE(zeb_dialogIsShowing());
        // Of the 30 frames stepped the game may miss one at most; a toast, unlike a card, does not
        // hold it.
        EXPECT_GE(gameFrames_, 29);
        // The window writes the home folder "~"; the record keeps the path as it was given.
        EXPECT_EQ(zeb_dialogShownToast(), "Screenshot saved to ~/Pictures/screenshot-20270102-120000.png");
        EXPECT_EQ(zeb_osRecordedToasts().back(), L"Screenshot saved to /home/player/Pictures/screenshot-20270102-120000.png");
        // The strip along the top edge covers the red game; the middle stays red.
        const Vec2 origin = zeb_vsOrigin();
        const Size visible = zeb_vsSize();
        // Sampled 3 units in from the left and top edges, inside the strip but clear of its
        // centred text.
        EXPECT_LT(pixel(origin + Vec2(3, visible.height - 3)).r, 120);
        EXPECT_GT(pixel(origin + Vec2(visible.width / 2, visible.height / 2)).r, 190);
        // With the 30 frames above this makes 270, by which time the toast must be gone and the
        // strip red again.
        runner().stepFrames(4 * 60);
        EXPECT_EQ(zeb_dialogShownToast(), "");
        EXPECT_GT(pixel(origin + Vec2(3, visible.height - 3)).r, 190);
    }
    if (home) setenv("HOME", savedHome.c_str(), 1); else unsetenv("HOME");
}

TEST_F(DialogTest, RatePromptAndPromotionAreCardsWhoseAnswersDoWhatTheBoxesDid) {
    // An answer function would settle the questions at once; without one they become cards that
    // the keys and taps below can answer.
    zeb_osSetDialogAnswerFunction(nullptr);
    std::vector<std::string> opened;
    zeb_osSetOpenURLFunction([&](const std::string& url) { opened.push_back(url); });
    runGame();

    // The name is passed as GBK here and as a plain literal further down. Both give the same
    // bytes, since ASCII letters are encoded alike in GBK and UTF-8.
    zeb_osRate(zeb_utf8ToGbk("Blockgrin"), "https://play.example.com/store/apps/details?id=com.blockgrin.tiles");
    runner().stepFrames(1);
    ASSERT_EQ(zeb_dialogShownTitle(), "Rate Blockgrin");
    EXPECT_EQ(zeb_dialogShownButtons(), (std::vector<std::string>{"Rate now", "Later", "Never"}));
    // The size is asserted before element 0 is read, so a missing record ends the test instead of
    // reading past an empty list.
    ASSERT_EQ(zeb_osRecordedDialogs().size(), 1u);
    EXPECT_EQ(zeb_osRecordedDialogs()[0].cancel, 1);
    runner().pressKey(KeyCode::Escape);  // Later
    runner().stepFrames(1);
    EXPECT_TRUE(opened.empty());
    // "Later" keeps the rating wanted, so it may be asked again; "Never" below turns it off.
    EXPECT_TRUE(zeb_isNeedRate());

    zeb_osRate("Blockgrin", "https://play.example.com/store/apps/details?id=com.blockgrin.tiles");
    runner().stepFrames(1);
    tapButton(2);  // Never
    runner().stepFrames(1);
    EXPECT_FALSE(zeb_isNeedRate());

    zeb_osConfirmURL("Try Stackgrin", "A new game", "https://example.com/stackgrin", "Yes", "No");
    runner().stepFrames(1);
    EXPECT_EQ(zeb_dialogShownTitle(), "Try Stackgrin");
    EXPECT_TRUE(opened.empty()) << "nothing opens before the answer";
    // Enter takes the focused button, which is the first one, "Yes"; only that answer opens the
    // link.
    runner().pressKey(KeyCode::Enter);
    runner().stepFrames(1);
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.com/stackgrin"});
}

TEST_F(DialogTest, WithoutADisplayQuestionsCloseAtOnceAndBoxesAreOnlyLogged) {
    // Undoes what SetUp switched on, for this test alone.
    zeb_osSetPresentWithoutDisplay(false);
    runGame();
    std::vector<std::string> opened;
    zeb_osSetOpenURLFunction([&](const std::string& url) { opened.push_back(url); });
    zeb_osConfirmURL("Try", "it", "https://example.com/x", "Yes", "No");
    zeb_msgBoxUTF8("t", "x");
    runner().stepFrames(2);
    EXPECT_FALSE(zeb_dialogIsShowing());
    EXPECT_TRUE(opened.empty());
    // The question and the box are recorded although neither was shown, and closing the question
    // does not count as a yes, so nothing was opened.
    EXPECT_EQ(zeb_osRecordedDialogs().size(), 1u);
    EXPECT_EQ(zeb_osRecordedMsgBoxes().size(), 1u);
    // A test's answer function still answers at once, with or without a display.
    zeb_osSetDialogAnswerFunction([](const ZebOsDialogRecord&) { return 0; });
    zeb_osConfirmURL("Try", "it", "https://example.com/x", "Yes", "No");
    // Answer 0 is "Yes". No frame is stepped before this check, so the link is opened within the
    // zeb_osConfirmURL call itself.
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.com/x"});
}

}  // namespace
