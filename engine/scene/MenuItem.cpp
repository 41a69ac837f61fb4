/*
 * Keeps the pressed and enabled flags and the callback of a menu item, and tests whether a point
 * hits it. MenuItemSprite adds three picture slots: each change of picture goes through
 * replaceImage, and each change of flag or picture ends in updateImagesVisibility, which leaves
 * one picture visible at most.
 */
#include "engine/scene/MenuItem.h"

namespace engine {

MenuItem* MenuItem::create(Callback callback) {
    auto* item = new MenuItem();
    item->initWithCallback(std::move(callback));
    item->autorelease();
    return item;
}

bool MenuItem::initWithCallback(Callback callback) {
    if (!Node::init()) return false;
    setAnchorPoint({0.5f, 0.5f});
    callback_ = std::move(callback);
    return true;
}

void MenuItem::activate() {
    if (!enabled_ || !callback_) return;
    Callback callback = callback_;  // the callback may replace itself
    // The callback may drop the last other reference to the item, so it is held until the call
    // returns.
    RefPtr<MenuItem> keep(this);
    callback(this);
}

void MenuItem::selected() { selected_ = true; }
void MenuItem::unselected() { selected_ = false; }

bool MenuItem::containsWorldPoint(Vec2 world) const {
    // Testing in the item's own space makes the hit area follow its rotation, scale and skew.
    Vec2 local = convertToNodeSpace(world);
    Size size = getContentSize();
    return Rect(0, 0, size.width, size.height).containsPoint(local);
}

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Node* disabled, Callback callback) {
    auto* item = new MenuItemSprite();
    item->initWithNormalSprite(normal, selected, disabled, std::move(callback));
    item->autorelease();
    return item;
}

bool MenuItemSprite::initWithNormalSprite(Node* normal, Node* selected, Node* disabled, Callback callback) {
    if (!initWithCallback(std::move(callback))) return false;
    setNormalImage(normal);
    setSelectedImage(selected);
    setDisabledImage(disabled);
    return true;
}

void MenuItemSprite::replaceImage(Node*& slot, Node* node, int z) {
    if (slot == node) return;
    if (node) {
        // With anchor and position at zero, the picture's lower left corner meets the item's
        // origin, so the normal picture fills the hit rectangle.
        node->setAnchorPoint({0, 0});
        node->setPosition(0, 0);
        if (node->getParent() != this) addChild(node, z);
    }
    if (slot) removeChild(slot, true);
    slot = node;
    updateImagesVisibility();
}

void MenuItemSprite::setNormalImage(Node* node) {
    replaceImage(normal_, node, 0);
    // The size is copied once; resizing the normal node later does not reach the item.
    if (normal_) setContentSize(normal_->getContentSize());
}
void MenuItemSprite::setSelectedImage(Node* node) { replaceImage(selectedImage_, node, 0); }
void MenuItemSprite::setDisabledImage(Node* node) { replaceImage(disabled_, node, 0); }

void MenuItemSprite::selected() {
    MenuItem::selected();
    updateImagesVisibility();
}

void MenuItemSprite::unselected() {
    MenuItem::unselected();
    updateImagesVisibility();
}

void MenuItemSprite::setEnabled(bool enabled) {
    MenuItem::setEnabled(enabled);
    updateImagesVisibility();
}

void MenuItemSprite::updateImagesVisibility() {
    Node* shown = normal_;
    // Disabled goes before pressed: an item that is both, with no disabled picture, shows the
    // normal one. If the chosen slot is empty, the other pictures are hidden too.
    if (!isEnabled() && disabled_) shown = disabled_;
    else if (isEnabled() && isSelected() && selectedImage_) shown = selectedImage_;
    for (Node* n : {normal_, selectedImage_, disabled_})
        if (n) n->setVisible(n == shown);
}

}  // namespace engine
