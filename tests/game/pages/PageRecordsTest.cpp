// The records page through real keys, taps and stepped frames: every mode's twelve results in the
// mode's own form with their times, the results entered since the player last looked marked new,
// the way there from the mode page (trophy button, key R, the arrows) and back, paging by mode,
// and the best result on a start overlay.

#include <string>
#include <vector>

#include "engine/scene/Label.h"
#include "game/pages/PageKit.h"
#include "game/pages/PageMain.h"
#include "game/pages/PageMode.h"
#include "game/pages/PageMover.h"
#include "game/pages/PageRecords.h"
#include "game/parkour/parkourbase.h"
#include "game/support/LaunchedGame.h"
#include "game/tiles/moverbase.h"
#include "zeb/scene/ZebLabel.h"
#include "zeb/scene/ZebMenu.h"
#include "zeb/scene/ZebPageView.h"

namespace {

using engine::KeyCode;

class RecordsPage : public LaunchedGame {
protected:
    // Replaces the running scene as the pages do, then waits out the press debounce.
    void show(ZebScene* scene) {
        zeb_sceneReplace(scene, false);
        frames(7);
    }
    static void enter(game_mode mode, saveXdata result) { PageData::getInstance()->insert(result, mode); }
    PageRecords* records() { return runningPage<PageRecords>(); }
    // Presses a key and lets the page react (a scene change takes the next frame).
    void press(KeyCode key) {
        runner().pressKey(key);
        frames(2);
    }
    // The texts of a page's labels, in the order they were added.
    static std::vector<std::string> textsOn(engine::Node* page) {
        std::vector<std::string> texts;
        for (ZebLabel* label : findAll<ZebLabel>(page)) texts.push_back(label->getString());
        return texts;
    }
};

TEST_F(RecordsPage, EveryModeListsItsTwelveResultsInItsOwnFormWithTheirTimes) {
    frames(2);  // the title page has remembered the empty tables
    enter(gm_race, {21.5f, 60});
    enter(gm_race, {15.0f, 45});
    enter(gm_parkour, {40.0f, 120});
    enter(gm_wave, {31.0f, 37});
    show(PageRecords::createScene());
    PageRecords* page = records();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->getPager()->getPageCount(), PageRecords::kPageCount);

    struct Case {
        game_mode mode;
        std::vector<std::string> first;  // place, result and time of the first rows
    };
    const Case cases[] = {
        {gm_race, {"1.", "21.50\"", "21.50\"", "2.", "45", "15.00\""}},
        {gm_wave, {"1.", "37", "31.00\""}},
        {gm_parkour, {"1.", "120 m", "40.00\""}},
        {gm_ice, {}},
    };
    for (const Case& c : cases) {
        const int index = PageRecords::pageOfMode(c.mode);
        ASSERT_GE(index, 0) << c.mode;
        EXPECT_EQ(PageRecords::modeOfPage(index), c.mode);
        const std::vector<PageRecords::Row>& rows = page->getRows(index);
        ASSERT_EQ(rows.size(), 12u) << c.mode;
        std::vector<std::string> shown;
        for (const PageRecords::Row& row : rows)
            if (row.result != "-") shown.insert(shown.end(), {row.place, row.result, row.time});
        EXPECT_EQ(shown, c.first) << c.mode;
        EXPECT_EQ(rows.back().place, "12.");
        EXPECT_EQ(rows.back().result, "-");
        // What the rows say is what the page draws.
        const std::vector<std::string> drawn = textsOn(page->getPager()->getPage(index));
        for (const std::string& text : c.first) EXPECT_NE(std::find(drawn.begin(), drawn.end(), text), drawn.end()) << text;
    }
    EXPECT_EQ(PageRecords::pageOfMode(gm_duel), -1) << "the duel keeps nothing";
    EXPECT_EQ(PageRecords::pageOfMode(gm_demo), -1);
}

TEST_F(RecordsPage, ResultsEnteredSinceTheLastLookAreMarkedNewUntilThePageIsLeft) {
    enter(gm_timed, {30.0f, 50});  // there when the run began
    PageRecords::rememberSeen(true);
    enter(gm_timed, {30.0f, 50});  // the same result once more, and a better one
    enter(gm_timed, {30.0f, 61});
    show(PageRecords::createScene());
    PageRecords* page = records();
    const int timed = PageRecords::pageOfMode(gm_timed);
    EXPECT_EQ(page->getPager()->getPageCurrent(), timed) << "it opens on the first page with a new result";
    const std::vector<PageRecords::Row>& rows = page->getRows(timed);
    EXPECT_TRUE(rows[0].fresh) << "61";
    EXPECT_NE(rows[1].fresh, rows[2].fresh) << "one of the two 50s is new";
    EXPECT_FALSE(rows[3].fresh) << "an empty row";
    for (int other = 0; other < PageRecords::kPageCount; ++other)
        if (other != timed)
            for (const PageRecords::Row& row : page->getRows(other)) EXPECT_FALSE(row.fresh) << other;
    const std::vector<std::string> drawn = textsOn(page->getPager()->getPage(timed));
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), "new"), 2);

    // Back on the mode page and in again: nothing is new any more.
    press(KeyCode::Escape);
    ASSERT_EQ(runningName(), "PageMode");
    frames(6);
    press(KeyCode::R);
    ASSERT_EQ(runningName(), "PageRecords");
    for (int p = 0; p < PageRecords::kPageCount; ++p)
        for (const PageRecords::Row& row : records()->getRows(p)) EXPECT_FALSE(row.fresh) << p;
}

TEST_F(RecordsPage, TheModePageLeadsThereByItsTrophyButtonKeyROrTheArrows) {
    // The trophy button, tapped.
    show(PageMode::createScene());
    ZebMenu* trophy = page_findButton(runningPage<PageMode>(), PageMode::kRecordsTag);
    ASSERT_NE(trophy, nullptr);
    tapOn(trophy);
    frames(2);
    EXPECT_EQ(runningName(), "PageRecords");

    // The arrows: down the left column past Ice to the trophy, Enter; it opens on the mode that
    // was in focus last (none is new).
    show(PageMode::createScene());
    PageMode* modes = runningPage<PageMode>();
    press(KeyCode::Right);  // Waves
    for (int i = 0; i < 5; ++i) press(KeyCode::Down);
    EXPECT_EQ(modes->getFocus(), 12);
    press(KeyCode::Down);
    EXPECT_EQ(modes->getFocus(), PageMode::kRecordsTag);
    press(KeyCode::Down);
    EXPECT_EQ(modes->getFocus(), PageMode::kRecordsTag) << "nothing under it";
    press(KeyCode::Up);
    EXPECT_EQ(modes->getFocus(), 11);
    press(KeyCode::Down);
    press(KeyCode::Enter);
    EXPECT_EQ(runningName(), "PageRecords");
    EXPECT_EQ(records()->getPager()->getPageCurrent(), 0) << "the trophy in focus names no mode";

    // Key R with Six Lives in focus opens on its page.
    show(PageMode::createScene());
    press(KeyCode::Down);
    press(KeyCode::Right);
    press(KeyCode::R);
    ASSERT_EQ(runningName(), "PageRecords");
    EXPECT_EQ(records()->getPager()->getPageCurrent(), PageRecords::pageOfMode(gm_lives));
}

TEST_F(RecordsPage, ArrowsTurnThePagesByModeAndBackLeadsToTheModePage) {
    show(PageRecords::createScene());
    PageRecords* page = records();
    ZebPageView* pager = page->getPager();
    EXPECT_FALSE(pager->isIndicatorVisible());
    press(KeyCode::Left);
    seconds(0.6f);
    EXPECT_EQ(pager->getPageCurrent(), 0) << "no page before the first";
    press(KeyCode::Right);
    press(KeyCode::Right);
    seconds(0.6f);
    EXPECT_EQ(pager->getPageCurrent(), 2) << "two quick presses turn two pages";
    for (int i = 0; i < 12; ++i) {
        press(KeyCode::Right);
        seconds(0.6f);
    }
    EXPECT_EQ(pager->getPageCurrent(), PageRecords::kPageCount - 1);
    tapOn(page->getBackButton());
    frames(2);
    EXPECT_EQ(runningName(), "PageMode");
}

TEST_F(RecordsPage, AStartOverlayShowsTheBestUnderTheCardWhenThereIsOne) {
    struct Case {
        game_mode mode;
        saveXdata entered;  // value 0: nothing entered
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        {gm_wave, {31.0f, 37}, {"37"}},
        {gm_race, {21.5f, 60}, {"21.50\""}},
        {gm_ice, {0.0f, 0}, {}},
        {gm_duel, {0.0f, 0}, {}},
        {gm_parkour, {40.0f, 120}, {"120 m"}},
    };
    for (const Case& c : cases) {
        PageData::getInstance()->reset();
        if (c.entered.value) enter(c.mode, c.entered);
        page_next_gm = c.mode;
        show(PageMover::createScene());
        PageMover* host = runningPage<PageMover>();
        ASSERT_NE(host, nullptr) << c.mode;
        // The overlay's own labels (a preview board under it has labels of its own).
        engine::Node* overlay = c.mode == gm_parkour ? static_cast<parkourbase*>(host->getParkour())->overlay()
                                                     : host->getBoard()->overlay_layer;
        ASSERT_NE(overlay, nullptr) << c.mode;
        std::vector<std::string> shown;
        for (engine::Node* child : overlay->getChildren())
            if (auto* label = dynamic_cast<ZebLabel*>(child)) shown.push_back(label->getString());
        EXPECT_EQ(shown, c.shown) << c.mode;
    }
}

}  // namespace
