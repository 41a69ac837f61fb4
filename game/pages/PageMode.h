#pragma once
// The mode page: the self-playing board behind twelve breathing buttons, eleven of which start a
// game mode and the twelfth leads back to the title page, and under them the records button.

#include "engine/runtime/EventKeyboard.h"
#include "engine/scene/Layer.h"
#include "game/records/PageData.h"

class ZebScene;
class moverbase;

class PageMode : public engine::Layer {
public:
    /// The page factory: scene "PageMode" holding a new mode page.
    static ZebScene* createScene();

    /// Builds the page; false (building nothing) when the layer itself cannot start.
    bool init() override;
    /// The scene the page is in.
    ZebScene* getZebScene() const;

    /// The tag of the records button (key R).
    static constexpr int kRecordsTag = 13;

    /// The button in focus (tag 1 to 13): the first mode when the page opens, then where the
    /// arrow keys put it.
    int getFocus() const { return _focus; }
    /// Gives `copy` (the same page rebuilt for another visible area) the button in focus.
    void handOverTo(PageMode& copy) const;

private:
    // Desktop keys: back, the sound switch, arrows to choose a button, Space or Enter to press it,
    // R for the records.
    bool onKey(engine::KeyCode key);
    // The mode of the button in focus; gm_demo for the back and records buttons.
    game_mode focusedMode() const;
    // Moves the focus to the button tagged `tag` (0: none), showing it pressed.
    void setFocus(int tag);

    moverbase* _demo = nullptr;           // the attract demo, owned by the node tree
    engine::Layer* _buttons = nullptr;    // the container of the twelve buttons
    int _focus = 0;
};
