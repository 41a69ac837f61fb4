// The result layer on its own, as a board of the game scene host and the parkour game call it
// (the host's hook enters the result, then the layer draws): the count-up, the best line, the
// new-record badge, what the duel shows, the records kept and saved once, the buttons and the
// music.

#include <algorithm>
#include <string>
#include <vector>

#include "engine/io/SettingsStore.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Sprite.h"
#include "game/pages/PageKit.h"
#include "game/pages/PageMover.h"
#include "game/tiles/moverbase.h"
#include "zeb/scene/ZebMenu.h"
#include "game/support/LaunchedGame.h"
#include "game/support/ResultScene.h"
#include "zeb/ZebScreen.h"
#include "zeb/scene/ZebLabel.h"

namespace {

class ResultLayer : public LaunchedGame {
protected:
    void show(game_mode mode, saveXdata result, unsigned flags) {
        holder = showResultScene(runner(), mode, result, flags, [] { clearAudio(); });
    }
    ZebLabel* label(const char* font) {
        for (ZebLabel* l : findAll<ZebLabel>(holder))
            if (l->getBMFontFilePath().find(font) != std::string::npos) return l;
        return nullptr;
    }
    // The texts the label shows, frame by frame, while `n` frames pass (changes only).
    std::vector<std::string> watch(ZebLabel* l, int n) {
        std::vector<std::string> texts;
        for (int i = 0; i < n; ++i) {
            frames(1);
            if (texts.empty() || texts.back() != l->getString()) texts.push_back(l->getString());
        }
        return texts;
    }
    static void record(game_mode mode, saveXdata result) { PageData::getInstance()->insert(result, mode); }

    engine::Layer* holder = nullptr;
};

TEST_F(ResultLayer, WaveResultCountsUpInStepsOfTwoEverySecondFrameAfterOneAndAHalfSeconds) {
    record(gm_wave, {50.0f, 50});
    show(gm_wave, {31.0f, 37}, of_wrong | of_failure);
    ZebLabel* result = label("e-128");
    ASSERT_NE(result, nullptr);
    // No outcome picture in this mode: the only sprites with a ".png1" look are the title,
    // the caption and the three buttons' pictures.
    EXPECT_EQ(result->getString(), "");
    frames(87);
    EXPECT_EQ(result->getString(), "");

    std::vector<std::string> texts;
    int framesSeen = 0, lastChange = -1, shortestGap = 1000;
    for (int i = 0; i < 120; ++i) {
        frames(1);
        ++framesSeen;
        if (result->getString().empty()) continue;
        if (texts.empty() || texts.back() != result->getString()) {
            texts.push_back(result->getString());
            if (lastChange >= 0) shortestGap = std::min(shortestGap, framesSeen - lastChange);
            lastChange = framesSeen;
        }
    }
    std::vector<std::string> expected;
    for (int v = 2; v <= 36; v += 2) expected.push_back(std::to_string(v));
    expected.push_back("37");
    EXPECT_EQ(texts, expected);
    EXPECT_EQ(shortestGap, 2);
    // The count-up ends with a pop back to scale 1 and then stays.
    EXPECT_FLOAT_EQ(result->getScale(), 1.0f);
    EXPECT_EQ(watch(result, 30), std::vector<std::string>{"37"});

    // The best line: the best entry after the insert, shown from 2.5 s on.
    ZebLabel* best = label("e-64");
    ASSERT_NE(best, nullptr);
    EXPECT_EQ(best->getString(), "50");
    EXPECT_TRUE(best->isVisible());
    EXPECT_EQ(PageData::getInstance()->getBest(gm_wave)[1].value, 37);
    EXPECT_EQ(audioCount("playEffect", "music/new_record.wav"), 0);
}

TEST_F(ResultLayer, RaceWinThatBeatsTheBestGetsTheBadgeAfterOneAndAHalfSecondsAndCountsUpToItsExactTime) {
    record(gm_race, {20.0f, 60});
    show(gm_race, {18.4f, 60}, of_target);
    EXPECT_EQ(audioCount("playEffect", "music/over_good.wav"), 1);
    frames(88);
    EXPECT_EQ(audioCount("playEffect", "music/new_record.wav"), 0);
    const std::size_t spritesBefore = findAll<engine::Sprite>(holder).size();
    frames(4);
    EXPECT_EQ(audioCount("playEffect", "music/new_record.wav"), 1);
    // The blinking "score" animation joins the badge.
    EXPECT_EQ(findAll<engine::Sprite>(holder).size(), spritesBefore + 1);

    ZebLabel* result = label("e-128");
    ASSERT_NE(result, nullptr);
    seconds(1.5f);  // 3 s in: the count-up starts now
    std::vector<std::string> texts = watch(result, 120);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back(), "18.40\"");
    // Counts rise to 57, then the time shows.
    EXPECT_NE(std::find(texts.begin(), texts.end(), "57"), texts.end());
    EXPECT_EQ(PageData::getInstance()->getBest(gm_race)[0].time, 18.4f);
}

TEST_F(ResultLayer, FirstResultOfNoTilesIsKeptButIsNoRecord) {
    show(gm_timed, {30.0f, 0}, of_timeup);
    seconds(4.0f);
    EXPECT_EQ(audioCount("playEffect", "music/new_record.wav"), 0);
    const saveXdata kept = PageData::getInstance()->getBest(gm_timed)[0];
    EXPECT_EQ(kept.value, 0);
    EXPECT_FLOAT_EQ(kept.time, 30.0f);
}

TEST_F(ResultLayer, DuelShowsNeitherResultNorBestAndKeepsNothing) {
    const std::vector<saveXdata> before(PageData::getInstance()->getBest(gm_duel),
                                        PageData::getInstance()->getBest(gm_duel) + 12);
    show(gm_duel, {12.0f, 45}, of_target);
    seconds(3.0f);
    ZebLabel* result = label("e-128");
    ZebLabel* best = label("e-64");
    ASSERT_NE(result, nullptr);
    ASSERT_NE(best, nullptr);
    EXPECT_FALSE(page_isShown(result));
    EXPECT_FALSE(page_isShown(best));
    EXPECT_EQ(audioCount("playEffect", "music/over_good.wav"), 0);
    const saveXdata* after = PageData::getInstance()->getBest(gm_duel);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(after[i].value, before[std::size_t(i)].value) << i;
    // The buttons stand on their bottom middle, left and right corners, grown as far as they
    // stay apart: none overlaps another.
    std::vector<ZebMenu*> buttons;
    for (int tag : {kOverAgainTag, kOverShareTag, kOverBackTag}) buttons.push_back(page_findButton(holder, tag));
    for (ZebMenu* b : buttons) ASSERT_NE(b, nullptr);
    EXPECT_EQ(buttons[0]->getAnchorPoint(), engine::Vec2(0.5f, 0.0f));
    EXPECT_EQ(buttons[1]->getAnchorPoint(), engine::Vec2(0.0f, 0.0f));
    EXPECT_EQ(buttons[2]->getAnchorPoint(), engine::Vec2(1.0f, 0.0f));
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        EXPECT_GE(buttons[i]->getScale(), 1.0f);
        EXPECT_LE(buttons[i]->getScale(), 1.5f);
        for (std::size_t j = i + 1; j < buttons.size(); ++j)
            EXPECT_FALSE(buttons[i]->getBoundingBox().intersectsRect(buttons[j]->getBoundingBox())) << i << " " << j;
    }
}

TEST_F(ResultLayer, TheResultIsSavedOnceAndSurvivesAReload) {
    show(gm_lives, {40.0f, 23}, of_wrong | of_failure);
    EXPECT_TRUE(PageData::getInstance()->isSavePending());
    seconds(5.0f);
    EXPECT_FALSE(PageData::getInstance()->isSavePending());
    int kept = 0;
    for (int i = 0; i < 12; ++i) kept += PageData::getInstance()->getBest(gm_lives)[i].value != 0;
    EXPECT_EQ(kept, 1);
    PageData::destroyInstance();
    engine::SettingsStore::instance().open(settingsFile());
    EXPECT_EQ(PageData::getInstance()->getBest(gm_lives)[0].value, 23);
}

TEST_F(ResultLayer, MusicStopsAndTheResultMusicStartsSixTenthsOfASecondLater) {
    show(gm_ice, {20.0f, 12}, of_miss | of_failure);
    EXPECT_EQ(audioCount("playBackgroundMusic", "music/over_bg.mp3"), 0);
    frames(34);
    EXPECT_EQ(audioCount("playBackgroundMusic", "music/over_bg.mp3"), 0);
    frames(4);
    EXPECT_EQ(audioCount("playBackgroundMusic", "music/over_bg.mp3"), 1);
}

TEST_F(ResultLayer, ButtonsPlayAgainInTheSameModeOrGoBackToTheModes) {
    struct Case {
        int tag;
        const char* scene;
    };
    for (const Case& c : {Case{kOverAgainTag, "PageMover"}, Case{kOverBackTag, "PageMode"}}) {
        show(gm_blackout, {20.0f, 12}, of_miss | of_failure);
        seconds(2.0f);
        ASSERT_TRUE(page_press(page_findButton(holder, c.tag))) << c.tag;
        seconds(1.0f);
        EXPECT_EQ(runningName(), c.scene) << c.tag;
        // Playing again keeps the mode; the mode page shows its demo.
        if (c.tag == kOverAgainTag) EXPECT_EQ(page_next_gm, gm_blackout);
    }
}

}  // namespace
