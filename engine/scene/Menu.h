#pragma once
// A layer of menu items that tracks one touch at a time: a touch that begins on an enabled,
// visible item selects it; moving over another item moves the selection; ending the touch on
// the selected item activates it; cancelling only unselects. The menu swallows the touches it
// takes. A disabled menu takes none.

#include <vector>

#include "engine/scene/Layer.h"

namespace engine {

class MenuItem;

class Menu : public Layer {
public:
    enum class State { Waiting, TrackingTouch };

    /// A menu of the given items (children), centred on the design area; autoreleased.
    static Menu* create();
    static Menu* create(std::initializer_list<MenuItem*> items);
    static Menu* createWithArray(const std::vector<MenuItem*>& items);
    bool initWithArray(const std::vector<MenuItem*>& items);

    virtual void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    State getState() const { return state_; }
    /// The item a touch holds now, or null.
    MenuItem* getSelectedItem() const { return selectedItem_; }

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;
    void onExit() override;

    /// The enabled, visible item under a touch, or null.
    MenuItem* getItemForTouch(Touch* touch) const;

protected:
    Menu() = default;

private:
    /// The selected item, unless it has left the menu meanwhile.
    MenuItem* liveSelection();

    bool enabled_ = true;
    State state_ = State::Waiting;
    MenuItem* selectedItem_ = nullptr;
};

}  // namespace engine
