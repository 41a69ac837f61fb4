// From a finished game to its record and the next page: where the game scene host enters a result
// and what it answers, a hosted board's game that ends in the records and leads on, and a board
// built outside the host that keeps nothing.

#include <string>
#include <vector>

#include "engine/io/SettingsStore.h"
#include "game/pages/PageKit.h"
#include "game/pages/PageMover.h"
#include "game/support/LaunchedGame.h"
#include "game/tiles/moverbase.h"
#include "zeb/ZebScreen.h"
#include "zeb/scene/ZebMenu.h"

namespace {

// Plays short games on a launched game and looks at what reaches the records. openBoard puts a
// board on screen with or without its host, tapThenMiss plays it to a known score and ends it, and
// table and keptCount read the stored results back. The result layer comes some time after the
// miss, so a test has to run about three seconds before it looks for the layer's buttons.
class GameOver : public LaunchedGame {
protected:
    static std::vector<saveXdata> table(game_mode mode) {
        // The rows are copied out, so a caller's table stays valid when the records change or
        // their instance is destroyed.
        const saveXdata* kept = PageData::getInstance()->getSavePdata(mode);
        return std::vector<saveXdata>(kept, kept + kPageDataTableSize);
    }
    static int keptCount(game_mode mode) {
        int n = 0;
        // A row whose value is 0 counts as empty, and each other row adds one.
        for (const saveXdata& r : table(mode)) n += r.value != 0;
        return n;
    }
    // A tile board of `mode` in a scene of its own, as the game scene host would build it (or
    // not, without `hosted`), started and past the press debounce.
    moverbase* openBoard(game_mode mode, bool hosted) {
        // The mode reaches the board through this global, so it has to be set before either kind
        // of board is created.
        page_next_gm = mode;
        ZebScene* scene = hosted ? PageMover::createScene() : ZebScene::create();
        moverbase* board = hosted ? page_of<PageMover>(*scene)->getBoard() : moverbase::create();
        if (!hosted && board) {
            // Without a host nothing else places the board, so it is centred on the visible screen
            // here.
            board->setPosition(zeb_vsAt(0.5f, 0.5f));
            scene->addChild(board);
        }
        zeb_sceneReplace(scene, false);
        frames(7);
        if (board) board->startGame();
        frames(2);
        return board;
    }
    // Taps `blacks` black tiles, then a white one.
    void tapThenMiss(moverbase* board, int blacks) {
        for (int i = 0; i < blacks; ++i) {
            // The key of the current row is the column of its black tile. The frames that follow
            // let the board take the tap before the next one.
            board->tapColumn(board->rows[board->current_row].key);
            frames(6);
        }
        // The next column along, wrapping at the edge, is a white tile: with 4 columns, key 3
        // gives column 0.
        board->tapColumn((board->rows[board->current_row].key + 1) % board->columns);
        frames(1);
    }
};

TEST_F(GameOver, EnteringAResultSaysWhereItLanded) {
    struct Case {
        const char* what;
        game_mode mode;
        std::vector<saveXdata> kept;
        saveXdata result;
        bool newRecord;
        int rank;
    };
    std::vector<saveXdata> full;
    // Twelve results, from 100 down to 89, fill the table, so a result of 5 finds no place.
    for (int v = 100; v > 88; --v) full.push_back({30.0f, v});
    // Rank counts from 0. In the wave mode more tiles come first and, for equal tiles, the shorter
    // time: 45 lands between 50 and 40 at rank 1. A result level with a kept one goes in front of
    // it but is no record. The race rows have equal tiles, so 18.4 s beats 20 s. In parkour the 99
    // s are ignored: 120 ties with the second row and takes its place at rank 1.
    const Case cases[] = {
        {"first result", gm_wave, {}, {10.0f, 37}, true, 0},
        {"between two", gm_wave, {{30, 50}, {30, 40}, {30, 30}}, {20.0f, 45}, false, 1},
        {"level with the best: before it, but no record", gm_wave, {{30, 50}}, {30.0f, 50}, false, 0},
        {"as many tiles, sooner", gm_wave, {{30, 50}}, {20.0f, 50}, true, 0},
        {"below the twelfth", gm_wave, full, {10.0f, 5}, false, game_entry::kNotKept},
        {"a faster race", gm_race, {{20.0f, 60}}, {18.4f, 60}, true, 0},
        {"a slower race", gm_race, {{18.4f, 60}}, {20.0f, 60}, false, 1},
        {"parkour counts metres only", gm_parkour, {{10, 150}, {10, 120}}, {99.0f, 120}, false, 1},
        {"no tile", gm_timed, {}, {30.0f, 0}, false, game_entry::kNotKept},
        {"the duel keeps nothing", gm_duel, {}, {12.0f, 45}, false, game_entry::kNotKept},
        {"the demo keeps nothing", gm_demo, {}, {12.0f, 45}, false, game_entry::kNotKept},
    };
    for (const Case& c : cases) {
        PageData::getInstance()->reset();
        for (const saveXdata& r : c.kept) PageData::getInstance()->insert(r, c.mode);
        const std::vector<saveXdata> before = table(c.mode);
        const game_entry entry = PageMover::enterResult(c.mode, c.result);
        EXPECT_EQ(entry.new_record, c.newRecord) << c.what;
        ASSERT_EQ(entry.rank, c.rank) << c.what;
        // A save is pending in every case, also when the result was not kept.
        EXPECT_TRUE(PageData::getInstance()->isSavePending()) << c.what;
        if (c.rank >= 0) {
            const saveXdata at = table(c.mode)[std::size_t(c.rank)];
            EXPECT_EQ(at.value, c.result.value) << c.what;
            EXPECT_FLOAT_EQ(at.time, c.result.time) << c.what;
        } else if (c.mode == gm_duel || c.mode == gm_demo) {
            EXPECT_EQ(keptCount(c.mode), 0) << c.what;
        }
        frames(1);  // the save
    }
}

TEST_F(GameOver, AHostedBoardsGameEndsInTheRecordsAndItsButtonsLeadOn) {
    moverbase* board = openBoard(gm_wave, true);
    ASSERT_NE(board, nullptr);
    tapThenMiss(board, 3);
    ASSERT_TRUE(board->over);
    seconds(3.0f);  // the shake, the slide, the result layer
    ASSERT_NE(board->result_holder, nullptr);
    EXPECT_EQ(table(gm_wave)[0].value, 3);
    EXPECT_FALSE(PageData::getInstance()->isSavePending()) << "written on the next tick";
    // Dropping the records instance and opening the settings file again makes the next read come
    // from disk and not from memory.
    PageData::destroyInstance();
    engine::SettingsStore::instance().open(settingsFile());
    EXPECT_EQ(table(gm_wave)[0].value, 3) << "and on disk";

    ASSERT_TRUE(page_press(page_findButton(board->result_holder, kOverAgainTag)));
    frames(2);
    ASSERT_EQ(runningName(), "PageMover");
    // The button has built a new host scene with a new board. The old board went with its scene,
    // so from here on only its address is used.
    moverbase* again = runningPage<PageMover>()->getBoard();
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, board);
    EXPECT_EQ(again->mode, gm_wave);
    frames(7);
    again->startGame();
    frames(2);
    tapThenMiss(again, 1);
    seconds(3.0f);
    ASSERT_NE(again->result_holder, nullptr);
    // The two games scored 3 and 1, and both fit in the table, so the second does not replace the
    // first.
    EXPECT_EQ(keptCount(gm_wave), 2);
    ASSERT_TRUE(page_press(page_findButton(again->result_holder, kOverBackTag)));
    frames(2);
    EXPECT_EQ(runningName(), "PageMode");
}

TEST_F(GameOver, ABoardBuiltOutsideTheHostKeepsNothingAndItsButtonsStay) {
    moverbase* board = openBoard(gm_wave, false);
    ASSERT_NE(board, nullptr);
    tapThenMiss(board, 3);
    ASSERT_TRUE(board->over);
    seconds(3.0f);
    // The result layer is drawn as ever, from a result that went nowhere.
    ASSERT_NE(board->result_holder, nullptr);
    // The same three tiles are kept when a host is there. Here no row is filled and no save is
    // asked for.
    EXPECT_EQ(keptCount(gm_wave), 0);
    EXPECT_FALSE(PageData::getInstance()->isSavePending());
    const std::string scene = runningName();
    for (int tag : {kOverAgainTag, kOverBackTag}) {
        // The press itself is accepted, so the unchanged scene name shows that the button has
        // nowhere to lead.
        EXPECT_TRUE(page_press(page_findButton(board->result_holder, tag))) << tag;
        // Long enough to pass the press debounce, so the second button's press is not swallowed
        // because of the first.
        frames(7);
        EXPECT_EQ(runningName(), scene) << tag;
    }
}

}  // namespace
