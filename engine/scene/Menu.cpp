/*
 * Runs a two-state machine over the layer's one-by-one touch handlers. onTouchBegan moves it from
 * Waiting to TrackingTouch when an item is hit, onTouchMoved shifts the selection, and end, cancel
 * or leaving the scene lead back to Waiting. The handlers share state_ and selectedItem_, which
 * may be null while tracking, when the finger is off the items.
 */
#include "engine/scene/Menu.h"

#include "engine/runtime/SceneRunner.h"
#include "engine/runtime/Touch.h"
#include "engine/scene/MenuItem.h"

namespace engine {

Menu* Menu::create() { return createWithArray({}); }

Menu* Menu::create(std::initializer_list<MenuItem*> items) { return createWithArray(std::vector<MenuItem*>(items)); }

Menu* Menu::createWithArray(const std::vector<MenuItem*>& items) {
    auto* menu = new Menu();
    if (!menu->initWithArray(items)) {
        delete menu;
        return nullptr;
    }
    menu->autorelease();
    return menu;
}

bool Menu::initWithArray(const std::vector<MenuItem*>& items) {
    if (!Layer::init()) return false;
    Size win = SceneRunner::instance().getWinSize();
    // The menu's origin lands here, so item positions count from the middle: in a 960 x 640
    // window, an item at (0, 0) sits at (480, 320).
    setPosition(win.width / 2, win.height / 2);
    // The mode is set before touch is enabled, so only one listener is made.
    setTouchMode(TouchMode::OneByOne);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    int z = 0;
    for (MenuItem* item : items)
        if (item) addChild(item, z++);
    state_ = State::Waiting;
    selectedItem_ = nullptr;
    return true;
}

MenuItem* Menu::liveSelection() {
    if (selectedItem_ && selectedItem_->getParent() != this) selectedItem_ = nullptr;
    return selectedItem_;
}

MenuItem* Menu::getItemForTouch(Touch* touch) const {
    Vec2 world = touch->getLocation();
    const auto& children = getChildren();
    // Later children draw on top, so the backward walk lets the topmost of overlapping items win.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        if (!item || !item->isVisible() || !item->isEnabled()) continue;
        if (item->containsWorldPoint(world)) return item;
    }
    return nullptr;
}

bool Menu::onTouchBegan(Touch* touch, Event*) {
    if (state_ != State::Waiting || !isVisible() || !enabled_) return false;
    // A hidden ancestor hides the menu without changing the menu's own flag, so the whole chain is
    // asked.
    for (Node* n = getParent(); n; n = n->getParent())
        if (!n->isVisible()) return false;
    selectedItem_ = getItemForTouch(touch);
    if (!selectedItem_) return false;
    state_ = State::TrackingTouch;
    selectedItem_->selected();
    return true;
}

void Menu::onTouchMoved(Touch* touch, Event*) {
    if (state_ != State::TrackingTouch) return;
    MenuItem* current = getItemForTouch(touch);
    liveSelection();
    if (current == selectedItem_) return;
    if (selectedItem_) selectedItem_->unselected();
    selectedItem_ = current;
    if (selectedItem_) selectedItem_->selected();
}

void Menu::onTouchEnded(Touch*, Event*) {
    if (state_ != State::TrackingTouch) return;
    // State and selection are cleared before activate(), so a callback that takes the menu out of
    // the scene finds no press to undo in onExit.
    state_ = State::Waiting;
    RefPtr<Menu> keep(this);
    if (MenuItem* item = liveSelection()) {
        selectedItem_ = nullptr;
        RefPtr<MenuItem> keepItem(item);
        item->unselected();
        item->activate();
    }
}

void Menu::onTouchCancelled(Touch*, Event*) {
    if (state_ != State::TrackingTouch) return;
    state_ = State::Waiting;
    if (liveSelection()) selectedItem_->unselected();
    selectedItem_ = nullptr;
}

void Menu::onExit() {
    // Left in TrackingTouch, the menu would refuse every new touch after being added again.
    if (state_ == State::TrackingTouch) {
        if (liveSelection()) selectedItem_->unselected();
        selectedItem_ = nullptr;
        state_ = State::Waiting;
    }
    Layer::onExit();
}

}  // namespace engine
