// What the pages share: which key taps which column, pressing buttons for keys (only shown and
// enabled ones, through their own callbacks), and the keys every page has (M switches sound).

#include <gtest/gtest.h>
#include <string>

#include "engine/io/SettingsStore.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/HeadlessRunner.h"
#include "engine/runtime/SceneRunner.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "game/pages/PageKit.h"
#include "game/records/PageData.h"
#include "kora/hSNode.h"
#include "support/FreshProcess.h"
#include "zeb/scene/ZebMenu.h"
#include "zeb/scene/ZebScene.h"

namespace {

using engine::KeyCode;

// The column is the key's place in its key set, counted from 0, and -1 means the key taps nothing
// on this board.
TEST(PageKeys, ColumnsFromTheLeftForEveryBoard) {
    struct Case {
        KeyCode key;
        int columns;
        page_keyset keys;
        int column;
    };
    // The cases sit at the edges, where a key depends on the column count: K is column 3 of four
    // but nothing on three, and Semicolon needs six. In a duel the left side counts from Digit1
    // and the right side from Digit7, with Digit0 following Digit9, so Digit0 is column 3 on four
    // columns and -1 on three.
    const Case cases[] = {
        {KeyCode::D, 4, page_keyset::single, 0},        {KeyCode::K, 4, page_keyset::single, 3},
        {KeyCode::Digit1, 4, page_keyset::single, 0},   {KeyCode::Digit4, 4, page_keyset::single, 3},
        {KeyCode::L, 4, page_keyset::single, -1},       {KeyCode::Digit5, 4, page_keyset::single, -1},
        {KeyCode::J, 3, page_keyset::single, 2},        {KeyCode::K, 3, page_keyset::single, -1},
        {KeyCode::Semicolon, 6, page_keyset::single, 5}, {KeyCode::Digit6, 6, page_keyset::single, 5},
        {KeyCode::L, 5, page_keyset::single, 4},        {KeyCode::Semicolon, 5, page_keyset::single, -1},
        {KeyCode::Space, 6, page_keyset::single, -1},   {KeyCode::Digit0, 6, page_keyset::single, -1},
        {KeyCode::Digit1, 3, page_keyset::duel_left, 0}, {KeyCode::Digit3, 3, page_keyset::duel_left, 2},
        {KeyCode::Digit4, 3, page_keyset::duel_left, -1}, {KeyCode::Digit7, 3, page_keyset::duel_left, -1},
        {KeyCode::D, 3, page_keyset::duel_left, -1},    {KeyCode::Digit7, 3, page_keyset::duel_right, 0},
        {KeyCode::Digit9, 3, page_keyset::duel_right, 2}, {KeyCode::Digit0, 3, page_keyset::duel_right, -1},
        {KeyCode::Digit0, 4, page_keyset::duel_right, 3}, {KeyCode::Digit1, 3, page_keyset::duel_right, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(page_columnForKey(c.key, c.columns, c.keys), c.column)
            << engine::keyName(c.key) << " on " << c.columns << " columns, keyset " << int(c.keys);
}

// A running scene with a layer and a button counting its taps; the records on a real settings
// file in a temporary folder.
class PageKitTest : public test_state::FreshProcess {
protected:
    // The base set-up goes first, as the rest uses its runner. The button gets tag 7, which is
    // what page_findButton looks for, and the scene is run last with its tree complete, because a
    // button off the stage cannot be pressed.
    void SetUp() override {
        FreshProcess::SetUp();
        scene = engine::Scene::create();
        page = engine::Layer::create();
        scene->addChild(page);
        button = ZebMenu::createWithNode(box(), box(), box());
        button->setMenuCallback([this](ZebMenu*) { ++taps; });
        page->addChild(button, 1, 7);
        runner().runScene(scene);
    }
    // Makes a new node on each call, since the button needs three and a node has a single parent.
    static engine::Node* box() {
        engine::Node* node = engine::Node::create();
        node->setContentSize(engine::Size(100, 60));
        return node;
    }

    // These pointers are not retained: the scene tree keeps the objects alive, so page and button
    // must not be used once they are taken out of it.
    engine::Scene* scene = nullptr;
    engine::Layer* page = nullptr;
    ZebMenu* button = nullptr;
    int taps = 0;
};

TEST_F(PageKitTest, OnlyShownEnabledButtonsArePressedAndEachPressTapsOnce) {
    EXPECT_EQ(page_findButton(scene, 7), button);
    EXPECT_TRUE(page_press(button));
    EXPECT_EQ(taps, 1);

    // The button's own visible flag stays true here, so both functions have to look at its
    // ancestors as well.
    page->setVisible(false);  // hidden through an ancestor
    EXPECT_EQ(page_findButton(scene, 7), nullptr);
    EXPECT_FALSE(page_press(button));
    page->setVisible(true);

    button->setEnabled(false);
    EXPECT_EQ(page_findButton(scene, 7), nullptr);
    EXPECT_FALSE(page_press(button));
    // Each condition is undone before the next is tried, so every refusal has a single cause.
    button->setEnabled(true);

    // Visible and enabled but never added to a scene, so being off the stage is the only reason to
    // refuse it.
    ZebMenu* offStage = ZebMenu::createWithNode(box(), box(), box());
    EXPECT_FALSE(page_press(offStage));
    EXPECT_FALSE(page_press(nullptr));
    EXPECT_EQ(page_findButton(scene, 8), nullptr);
    // Still the one tap from the start: no refused press reached the callback.
    EXPECT_EQ(taps, 1);
}

TEST_F(PageKitTest, KeysGoToTheHandlerFirstAndMSwitchesSoundAndSaves) {
    std::string heard;
    page_listenKeys(page, [&](KeyCode key) {
        heard += engine::keyName(key) + " ";
        // True means the handler has used up the key. M gets false, so it goes on to the shared
        // keys and switches the sound.
        return key == KeyCode::Space;
    });
    // Sound is held twice, in the saved records and in the live player flag. Both start on, so the
    // test can tell if a switch misses one of them.
    PageData::getInstance()->sound_on = 1;
    __kora__::hSNode::getInstance()->_sound = true;

    runner().pressKey(KeyCode::Space);
    runner().pressKey(KeyCode::M);
    runner().stepFrames(2);
    EXPECT_EQ(heard, "space m ");
    EXPECT_EQ(PageData::getInstance()->sound_on, 0);
    EXPECT_FALSE(__kora__::hSNode::getInstance()->_sound);
    // The switch was saved: a fresh load of the records sees it.
    PageData::destroyInstance();
    // The store is reopened from its file before getInstance builds new records, so the 0 below
    // comes from disk and not from memory.
    engine::SettingsStore::instance().open(settingsFile());
    EXPECT_EQ(PageData::getInstance()->sound_on, 0);

    // The records are a new instance by now, so the key handling has to fetch the current one on
    // each press.
    runner().pressKey(KeyCode::M);
    runner().stepFrames(1);
    EXPECT_EQ(PageData::getInstance()->sound_on, 1);
    EXPECT_TRUE(__kora__::hSNode::getInstance()->_sound);

    // Off the stage the page hears nothing.
    page->removeFromParentAndCleanup(true);
    // The sound was on before this press; had the removed page still been listening, the value
    // would now be 0.
    runner().pressKey(KeyCode::M);
    runner().stepFrames(1);
    EXPECT_EQ(PageData::getInstance()->sound_on, 1);
}

}  // namespace
