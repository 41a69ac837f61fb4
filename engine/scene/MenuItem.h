#pragma once
// Something a menu can press: it is selected while a touch holds it, unselected when the touch
// leaves or ends, and activated (its callback runs) when a touch ends on it. A disabled item
// ignores all three.

#include <functional>

#include "engine/scene/Node.h"

namespace engine {

class MenuItem : public Node {
public:
    using Callback = std::function<void(Ref* sender)>;

    /// An item of no size with `callback`; autoreleased.
    static MenuItem* create(Callback callback = nullptr);
    bool initWithCallback(Callback callback);

    void setCallback(Callback callback) { callback_ = std::move(callback); }
    /// Runs the callback (enabled items only).
    virtual void activate();
    /// The press starts / ends.
    virtual void selected();
    virtual void unselected();
    bool isSelected() const { return selected_; }
    virtual void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    /// The item's content rectangle in its parent's space.
    Rect rect() const { return getBoundingBox(); }
    /// Whether a world-space point lies on the item.
    bool containsWorldPoint(Vec2 world) const;

protected:
    MenuItem() = default;

private:
    Callback callback_;
    bool selected_ = false;
    bool enabled_ = true;
};

/// A menu item of up to three nodes (children): the normal one, the one shown while pressed and
/// the one shown while disabled (the normal one stands in for a missing one). Its size is the
/// normal node's.
class MenuItemSprite : public MenuItem {
public:
    static MenuItemSprite* create(Node* normal, Node* selected, Node* disabled = nullptr, Callback callback = nullptr);
    bool initWithNormalSprite(Node* normal, Node* selected, Node* disabled, Callback callback);

    void setNormalImage(Node* node);
    void setSelectedImage(Node* node);
    void setDisabledImage(Node* node);
    Node* getNormalImage() const { return normal_; }
    Node* getSelectedImage() const { return selectedImage_; }
    Node* getDisabledImage() const { return disabled_; }

    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

protected:
    MenuItemSprite() = default;

private:
    void replaceImage(Node*& slot, Node* node, int z);
    void updateImagesVisibility();

    Node* normal_ = nullptr;
    Node* selectedImage_ = nullptr;
    Node* disabled_ = nullptr;
};

}  // namespace engine
