// The application shell: launch, the lifecycle callbacks and the publishing identity.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/SceneRunner.h"
#include "game/app/AppDelegate.h"
#include "game/records/PageData.h"
#include "kora/hSNode.h"
#include "kora/hTimer.h"
#include "support/FreshProcess.h"
#include "zeb/ZebInit.h"
#include "zeb/platform/ZebText.h"
#include "zeb/publish/ZebCallback.h"
#include "zeb/scene/ZebPlayer.h"
#include "zeb/scene/ZebScene.h"
#include "zeb/zebos/desktop/ZebOsDesktop.h"

namespace {

using engine::AudioEngine;
using engine::SceneRunner;

// A fresh process as far as the shell can tell: a real settings file in a temporary folder, a
// headless runner, the framework not started, no audio calls and no message boxes yet.
class Launch : public test_state::FreshProcess {
protected:
    // Counts the recorded audio calls of one name; an empty `file` accepts every file, otherwise
    // the file must match as well. Each comparison adds 0 or 1.
    static int count(const char* what, const std::string& file = "") {
        int n = 0;
        for (const engine::AudioCall& call : AudioEngine::instance().recorder().calls())
            n += call.what == what && (file.empty() || call.file == file);
        return n;
    }

    AppDelegate app_;
};

// Checks the state right after launch, before a frame has run, and then again once the first scene
// is up.
TEST_F(Launch, RunsItsStepsInOrder) {
    // Both switches are off before launch, so the sound node and the player can be seen to take
    // their state from the records.
    PageData::getInstance()->sound_on = 0;
    PageData::getInstance()->music_on = 0;
    SceneRunner& scenes = SceneRunner::instance();
    // Turned on beforehand so that finding it off after launch shows that launch itself cleared
    // it.
    scenes.setDisplayStats(true);

    ASSERT_TRUE(app_.launch());
    EXPECT_TRUE(zeb_isInited());
    // The framework switched multi-touch off; launch switched it on afterwards.
    EXPECT_TRUE(scenes.getEventDispatcher()->isMultiTouchEnabled());
    // The cast succeeds only if launch has put the game's own scheduler in place of a plain one.
    EXPECT_NE(dynamic_cast<MyScheduler*>(scenes.getScheduler()), nullptr);
    // 1/60 s as a double, compared exactly.
    EXPECT_EQ(scenes.getAnimationInterval(), 0.016666666666666666);
    EXPECT_EQ(page_aw, 720.0f);
    EXPECT_EQ(page_ah, 1280.0f);
    EXPECT_FALSE(scenes.isDisplayStats());

    // The sound node exists and already has the records' switch; the first scene has not started.
    __kora__::hSNode* sound = __kora__::hSNode::peekInstance();
    ASSERT_NE(sound, nullptr);
    EXPECT_FALSE(sound->_sound);
    EXPECT_EQ(zeb_sceneGetRunning(), nullptr);

    // The audio player asks the records on every call.
    ZebPlayer* player = ZebPlayer::getInstance();
    EXPECT_FALSE(player->isSoundEnable());
    EXPECT_FALSE(player->isMusicEnable());
    // Changed after launch with no call to the player: the next query must already give the new
    // value, so a copy taken at launch would fail here.
    PageData::getInstance()->music_on = 1;
    EXPECT_TRUE(player->isMusicEnable());
    PageData::getInstance()->music_on = 0;

    // No scene was running after launch; these frames let the first one start.
    runner().stepFrames(10);
    auto* first = dynamic_cast<ZebScene*>(zeb_sceneGetRunning());
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->getSceneName(), "PageMain");
    EXPECT_EQ(zeb_sceneGetSceneStackString(), "PageMain");
    // Silent: nothing but the framework's start-up sound was asked for.
    EXPECT_EQ(count("playEffect"), count("playEffect", "nothing2play.wav"));
    EXPECT_EQ(count("playBackgroundMusic"), 0);
    EXPECT_TRUE(zeb_osRecordedMsgBoxes().empty());
}

TEST_F(Launch, TwoFingersDownTogetherAreBothDelivered) {
    ASSERT_TRUE(app_.launch());
    runner().stepFrames(1);
    std::vector<int> began;
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&began](engine::Touch* touch, engine::Event*) {
        began.push_back(touch->getId());
        return true;
    };
    SceneRunner::instance().getEventDispatcher()->addEventListenerWithFixedPriority(listener, -1);
    // Both fingers go down before the next frame is stepped, so they arrive together; the expected
    // {0, 1} needs both ids, in the order of pressing.
    runner().touchDown(0, 200, 600);
    runner().touchDown(1, 500, 600);
    runner().stepFrames(1);
    EXPECT_EQ(began, (std::vector<int>{0, 1}));
}

// Takes the sound node, the number of kept timer entries and the scheduler after the first launch
// and compares them after the second.
TEST_F(Launch, ASecondLaunchMakesNothingTwice) {
    ASSERT_TRUE(app_.applicationDidFinishLaunching());
    runner().stepFrames(1);
    __kora__::hSNode* sound = __kora__::hSNode::peekInstance();
    const std::size_t keeps = __kora__::hTimer::getInstance()->_keeps.size();
    engine::Scheduler* scheduler = SceneRunner::instance().getScheduler();

    ASSERT_TRUE(app_.applicationDidFinishLaunching());
    runner().stepFrames(1);
    EXPECT_EQ(__kora__::hSNode::peekInstance(), sound);
    EXPECT_EQ(__kora__::hTimer::getInstance()->_keeps.size(), keeps);
    EXPECT_EQ(SceneRunner::instance().getScheduler(), scheduler);
    // The count covers both launches, so the start-up sound has been played by the first one only.
    EXPECT_EQ(count("playEffect", "nothing2play.wav"), 1);
    // A repeated start of the first scene would leave two entries on the stack.
    EXPECT_EQ(zeb_sceneGetSceneStack().size(), 1u);
}

TEST_F(Launch, BackgroundAndForegroundRunInOrder) {
    ASSERT_TRUE(app_.launch());
    runner().stepFrames(1);
    SceneRunner& scenes = SceneRunner::instance();
    std::vector<std::string> seen;
    // Registered after the framework's hooks, so these run after them.
    scenes.getEventDispatcher()->addCustomEventListener(engine::Application::kEventBackground, [&](engine::EventCustom*) {
        // The values are read while the event is being delivered, so the line shows what the
        // framework's hooks had done by then, such as the music pause already counted.
        seen.push_back(zeb_format("background animating=%d paused=%d musicPaused=%d", scenes.isAnimating(),
                                  scenes.isPaused(), count("pauseBackgroundMusic")));
    });
    scenes.getEventDispatcher()->addCustomEventListener(engine::Application::kEventForeground, [&](engine::EventCustom*) {
        seen.push_back(zeb_format("foreground animating=%d paused=%d musicResumed=%d", scenes.isAnimating(),
                                  scenes.isPaused(), count("resumeBackgroundMusic")));
    });

    app_.enterBackground();
    // Taken after the pause, so the five steps that follow must leave it unchanged.
    const unsigned long long frames = scenes.getFrameCount();
    runner().stepFrames(5);
    EXPECT_EQ(scenes.getFrameCount(), frames);  // the frame loop stands still
    app_.enterBackground();                     // twice without a return: still paused
    EXPECT_TRUE(scenes.isPaused());
    // One return ends the pause although the background was entered twice: the entries are not
    // counted against each other, and the next step draws exactly one frame more.
    app_.enterForeground();
    runner().stepFrames(1);
    EXPECT_EQ(scenes.getFrameCount(), frames + 1);
    // A second round trip with no frame in between; both events must still be delivered at once.
    app_.enterBackground();
    app_.enterForeground();

    // Three entries and two returns in call order. The music counts are running totals, so the
    // second entry gives musicPaused=2 even though the game was already paused.
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "background animating=0 paused=1 musicPaused=1",
                        "background animating=0 paused=1 musicPaused=2",
                        "foreground animating=1 paused=0 musicResumed=1",
                        "background animating=0 paused=1 musicPaused=3",
                        "foreground animating=1 paused=0 musicResumed=2",
                    }));
}

// Uses no fixture, so it empties the list of recorded message boxes itself, before and after.
TEST(PublishingIdentity, RegistersOnceAndRefusesALinkWithoutAStorePage) {
    zeb_osClearRecordedMsgBoxes();
    zeb_call_callback();
    EXPECT_TRUE(zeb_osRecordedMsgBoxes().empty());  // every value was given
    EXPECT_EQ(zeb_get_app_name(), "Blockgrin");
    // Kept as a string of its own to compare with after the refused call.
    const std::string link = zeb_get_app_url();
    EXPECT_NE(link.find("details?id="), std::string::npos);
    // Only the lengths of the three keys are checked, not their contents.
    EXPECT_EQ(zeb_get_cb_key().size(), 32u);
    EXPECT_EQ(zeb_get_cb_sign().size(), 56u);
    EXPECT_EQ(zeb_get_admob_key().size(), 52u);

    zeb_set_share_url_android("Other", "https://example.com/apps/blockgrin");
    // An assertion, because the next lines read element 0 and must not run on an empty list.
    ASSERT_EQ(zeb_osRecordedMsgBoxes().size(), 1u);
    EXPECT_EQ(zeb_osRecordedMsgBoxes()[0].title, L"ERROR");
    EXPECT_EQ(zeb_osRecordedMsgBoxes()[0].text, L"Need Google Play URL. Invalid URL: https://example.com/apps/blockgrin");
    EXPECT_EQ(zeb_get_app_name(), "Blockgrin");  // the name is not taken either
    EXPECT_EQ(zeb_get_app_url(), link);

    // The registration does not run again: a later good link stays.
    zeb_set_share_url_android("Blockgrin Beta", "https://play.google.com/store/apps/details?id=com.blockgrin.beta");
    EXPECT_EQ(zeb_get_app_name(), "Blockgrin Beta");
    // Registering again would bring back the name \"Blockgrin\"; that the later name stays shows
    // the call did nothing.
    zeb_call_callback();
    EXPECT_EQ(zeb_get_app_name(), "Blockgrin Beta");
    // Still the one box from the refused link: neither the good link nor the repeated call added
    // another.
    EXPECT_EQ(zeb_osRecordedMsgBoxes().size(), 1u);
    zeb_osClearRecordedMsgBoxes();
}

}  // namespace
