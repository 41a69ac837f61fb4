/*
 * Runs a button made of an engine menu around one item with up to three pictures. The create
 * functions build the nodes, initWithNode wraps them in the item and sizes the menu to it, and
 * finish places and autoreleases the result or deletes it. The menu refuses touches outside a
 * clipping scroll view and hands long drags over to that view. The item's selected, unselected and
 * activate run the callbacks, the first two also the springs. The item reads the effect settings
 * from its parent, so a spring needs a ZebMenu around it.
 */
#include "zeb/scene/ZebMenu.h"

#include <algorithm>

#include "engine/actions/ActionInterval.h"
#include "engine/runtime/Touch.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "zeb/ZebScreen.h"
#include "zeb/platform/ZebSheet.h"
#include "zeb/scene/ZebEvent.h"
#include "zeb/scene/ZebLabel.h"
#include "zeb/scene/ZebScene.h"
#include "zeb/scene/ZebScrollView.h"
#include "zeb/scene/ZebSprite.h"

using engine::Node;
using engine::Size;
using engine::Vec2;

namespace {

const engine::Color3B kDisabledGrey{127, 127, 127};

bool endsWith1(const std::string& name) { return !name.empty() && name.back() == '1'; }

// The nearest scene above `node` (the scene a page's button belongs to).
engine::Scene* owningScene(const Node* node) {
    for (const Node* n = node; n; n = n->getParent())
        if (auto* scene = dynamic_cast<const engine::Scene*>(n)) return const_cast<engine::Scene*>(scene);
    return nullptr;
}

void stopSpring(Node* node) {
    if (node) node->stopActionByTag(ZebMenu::kEffectActionTag);
}

}  // namespace

// ---- ZebMenuItem ----------------------------------------------------------------------------------

ZebMenuItem* ZebMenuItem::create(Node* normal, Node* selected, Node* disabled) {
    auto* item = new ZebMenuItem();
    if (!item->initWithNormalSprite(normal, selected, disabled, nullptr)) {
        delete item;
        return nullptr;
    }
    item->autorelease();
    return item;
}

void ZebMenuItem::updateMenuItemContentSize() {
    if (getChildren().empty()) return;
    Size size;
    // The largest width and height are taken separately: pictures of 100 x 40 and 90 x 50 give an
    // item of 100 x 50, with each picture centred at (50, 25).
    for (Node* node : {getNormalImage(), getSelectedImage(), getDisabledImage()}) {
        if (!node) continue;
        size.width = std::max(size.width, node->getContentSize().width);
        size.height = std::max(size.height, node->getContentSize().height);
    }
    setContentSize(size);
    for (Node* node : {getNormalImage(), getSelectedImage(), getDisabledImage()}) {
        if (!node) continue;
        node->setAnchorPoint(Vec2(0.5f, 0.5f));
        node->setIgnoreAnchorPointForPosition(false);
        node->setPosition(size.width / 2, size.height / 2);
    }
}

// Null when the item's parent is not a ZebMenu; the press and release callbacks then receive null
// and no spring runs.
ZebMenu* ZebMenuItem::menu() const { return dynamic_cast<ZebMenu*>(getParent()); }

Vec2 ZebMenuItem::centre() const { return Vec2(getContentSize().width / 2, getContentSize().height / 2); }

void ZebMenuItem::selected() {
    MenuItemSprite::selected();
    ZebMenu* owner = menu();
    // The callback runs before the spring reads the menu's settings, so a callback that changes
    // the effect's scale or duration already affects this press.
    if (selectedCallback_) selectedCallback_(owner);
    spring(owner, true);
}

void ZebMenuItem::unselected() {
    MenuItemSprite::unselected();
    ZebMenu* owner = menu();
    if (unselectedCallback_) unselectedCallback_(owner);
    spring(owner, false);
}

void ZebMenuItem::spring(ZebMenu* owner, bool pressing) {
    if (!isEnabled() || !owner || !owner->isEffectEnable()) return;
    Node* normal = getNormalImage();
    // Without a selected node the normal one is the pressed picture, and springs itself.
    Node* pressed = getSelectedImage() ? getSelectedImage() : normal;
    if (!normal) return;
    // Both springs stop before the copy below, or a running one would go on moving a picture away
    // from the place and scale just given to it.
    stopSpring(normal);
    stopSpring(pressed);
    // The picture that springs starts from wherever the other one has got to: a quick re-press
    // continues the release spring, and a release springs back from wherever the press got to.
    Node* from = pressing ? normal : pressed;
    Node* moving = pressing ? pressed : normal;
    moving->setPosition(from->getPosition());
    moving->setScale(from->getScaleX(), from->getScaleY());
    float seconds = owner->getEffectDuration();
    float scale = pressing ? owner->getEffectScale() : 1.0f;
    // With the default effect and an item of 100 x 50, a press heads for scale 1.2 at (54, 21).
    // Released halfway, at 1.1 and (52, 23), the normal picture starts there and returns to 1 at
    // (50, 25).
    Vec2 place = pressing ? centre() + owner->getEffectOffset() : centre();
    auto* action = engine::Spawn::createWithTwoActions(engine::ScaleTo::create(seconds, scale),
                                                       engine::MoveTo::create(seconds, place));
    action->setTag(ZebMenu::kEffectActionTag);
    moving->runAction(action);
}

void ZebMenuItem::activate() {
    // Taps on a page that is leaving (drawn under a transition to the newest page) do nothing.
    engine::Scene* mine = owningScene(this);
    engine::Scene* newest = zeb_getNewestSceneForMenu();
    // An item under no scene has a null `mine` and is ignored too once a newest scene is recorded.
    // With none recorded, the tapped item's own scene becomes the newest and the tap goes on.
    if (newest && mine != newest) return;
    if (!newest) zeb_setNewestSceneForMenu(mine);
    MenuItemSprite::activate();
}

// ---- ZebMenu: creation ------------------------------------------------------------------------------

ZebMenu* ZebMenu::finish(ZebMenu* menu, bool initialised) {
    // The new menu belongs to this function until autorelease, hence the delete on failure. A
    // false `initialised` also covers a missing picture, for which no init was tried.
    if (!initialised) {
        delete menu;
        return nullptr;
    }
    menu->setPosition(zeb_vsAt(0.5f, 0.5f));
    menu->autorelease();
    menu->assignStackLevel(1);
    return menu;
}

ZebMenu* ZebMenu::createWithImage(const std::string& normal, const std::string& selected, const std::string& disabled) {
    auto sprite = [&normal](const std::string& name) -> Node* {
        const std::string& use = name.empty() ? normal : name;
        zeb_gateCompilePlistForPng1(use);
        return engine::Sprite::createWithSpriteFrameName(ZebSprite::engineName(use));
    };
    // Three separate sprites even when the names repeat, because a node can have only one parent.
    Node* normalNode = sprite(normal);
    Node* selectedNode = sprite(selected);
    Node* disabledNode = sprite(disabled);
    auto* menu = new ZebMenu();
    ZebMenu* made = finish(menu, normalNode && menu->initWithNode(normalNode, selectedNode, disabledNode));
    // This comes after finish, which would otherwise put the button back at the centre. The last
    // character of the normal name alone decides.
    if (made && endsWith1(normal)) made->setPosition(zeb_gateGetPositionOfPng1InScreen(normal));
    return made;
}

ZebMenu* ZebMenu::createWithNode(Node* normal, Node* selected, Node* disabled) {
    auto* menu = new ZebMenu();
    return finish(menu, normal && menu->initWithNode(normal, selected, disabled));
}

// `label` must return a new label on each call: the three become pictures of one item, and the
// grey set on the last must not show on the others.
ZebMenu* ZebMenu::fromLabels(const std::function<ZebLabel*()>& label) {
    ZebLabel* normal = label();
    ZebLabel* selected = label();
    ZebLabel* disabled = label();
    if (disabled) disabled->setColor(kDisabledGrey);
    auto* menu = new ZebMenu();
    return finish(menu, normal && selected && disabled && menu->initWithLabel(normal, selected, disabled));
}

ZebMenu* ZebMenu::createWithBMFont(const std::string& fontFile, const std::string& text) {
    auto label = [&] { return ZebLabel::createWithBMFont(fontFile, text, engine::TextHAlignment::Left, 0, Vec2(0, 0)); };
    return fromLabels(label);
}

ZebMenu* ZebMenu::createWithSystemFont(const std::string& text, float fontSize, const std::string& fontName,
                                       Size dimensions, engine::TextHAlignment hAlignment,
                                       engine::TextVAlignment vAlignment) {
    auto label = [&] {
        return ZebLabel::createWithSystemFont(text, fontSize, fontName, dimensions, hAlignment, vAlignment);
    };
    return fromLabels(label);
}

bool ZebMenu::initWithNode(Node* normal, Node* selected, Node* disabled) {
    ZebMenuItem* item = ZebMenuItem::create(normal, selected, disabled);
    if (!item) return false;
    item->updateMenuItemContentSize();
    item->setAnchorPoint(Vec2(0.5f, 0.5f));
    item->setIgnoreAnchorPointForPosition(false);
    if (!initWithArray({item})) return false;
    // item_ is set only once the engine menu has taken the item; until then the setters that test
    // it do nothing and the node getters give null.
    item_ = item;
    updateContentSize();
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setIgnoreAnchorPointForPosition(false);
    isLabel_ = false;
    return true;
}

bool ZebMenu::initWithLabel(Node* normal, Node* selected, Node* disabled) {
    if (!initWithNode(normal, selected, disabled)) return false;
    isLabel_ = true;
    return true;
}

void ZebMenu::updateContentSize() {
    if (!item_) return;
    item_->updateMenuItemContentSize();
    const Size& size = item_->getContentSize();
    setContentSize(size);
    item_->setPosition(size.width / 2, size.height / 2);
}

// ---- ZebMenu: settings --------------------------------------------------------------------------------

void ZebMenu::setMenuCallback(Callback callback) {
    if (!item_) return;
    // An empty callback is passed on as null: wrapped in the lambda below it would look set, and
    // calling it on a tap would throw std::bad_function_call.
    if (!callback) {
        item_->setCallback(nullptr);
        return;
    }
    item_->setCallback([this, callback = std::move(callback)](engine::Ref*) { callback(this); });
}

void ZebMenu::setSelectedCallback(Callback callback) {
    if (item_) item_->setSelectedCallback(std::move(callback));
}

void ZebMenu::setUnselectedCallback(Callback callback) {
    if (item_) item_->setUnselectedCallback(std::move(callback));
}

void ZebMenu::setEnabled(bool enabled) {
    Menu::setEnabled(enabled);
    if (item_) item_->setEnabled(enabled);
}

Node* ZebMenu::getNormalNode() const { return item_ ? item_->getNormalImage() : nullptr; }
Node* ZebMenu::getSelectedNode() const { return item_ ? item_->getSelectedImage() : nullptr; }
Node* ZebMenu::getDisabledNode() const { return item_ ? item_->getDisabledImage() : nullptr; }

void ZebMenu::setString(const std::string& text) {
    if (!isLabel_) return;
    for (Node* node : {getNormalNode(), getSelectedNode(), getDisabledNode()})
        if (auto* label = dynamic_cast<ZebLabel*>(node)) label->setString(text);
    // New text can change the labels' sizes, so the item, the menu and the centring are worked out
    // again.
    updateContentSize();
}

void ZebMenu::setWString(const std::wstring& text) {
    if (!isLabel_) return;
    for (Node* node : {getNormalNode(), getSelectedNode(), getDisabledNode()})
        if (auto* label = dynamic_cast<ZebLabel*>(node)) label->setWString(text);
    updateContentSize();
}

std::string ZebMenu::getString() const {
    auto* label = isLabel_ ? dynamic_cast<ZebLabel*>(getNormalNode()) : nullptr;
    return label ? std::string(label->getString()) : std::string();
}

std::wstring ZebMenu::getWString() const {
    auto* label = isLabel_ ? dynamic_cast<ZebLabel*>(getNormalNode()) : nullptr;
    return label ? std::wstring(label->getWString()) : std::wstring();
}

// ---- ZebMenu: touches ---------------------------------------------------------------------------------

void ZebMenu::onEnter() {
    Menu::onEnter();
    if (ancestorSearched_) return;
    // Set even when no view is found: a button that first enters outside a scroll view and is
    // later moved into one does not search again.
    ancestorSearched_ = true;
    for (Node* n = getParent(); n; n = n->getParent())
        if (auto* view = dynamic_cast<ZebScrollView*>(n)) {
            scrollView_ = view;
            break;
        }
}

ZebScrollView* ZebMenu::liveScrollView() const {
    // The view found on entry counts only while the button is still inside it.
    for (Node* n = getParent(); n && scrollView_; n = n->getParent())
        if (n == scrollView_) return scrollView_;
    return nullptr;
}

bool ZebMenu::onTouchBegan(engine::Touch* touch, engine::Event* event) {
    ZebScrollView* view = liveScrollView();
    if (!view) return Menu::onTouchBegan(touch, event);
    Vec2 point = view->convertTouchToNodeSpace(touch);
    const Size& window = view->getContentSize();
    // A button scrolled out of the view's window cannot be pressed there.
    bool outside = point.x < 0 || point.y < 0 || point.x > window.width || point.y > window.height;
    // A clipping view of 400 x 300 refuses a press at (410, 50); one at (400, 50) lies on the edge
    // and passes. Without clipping the position refuses nothing here.
    if (view->isClippingToBounds() && outside) return false;
    if (!Menu::onTouchBegan(touch, event)) return false;
    touchStart_ = point;
    return true;
}

void ZebMenu::onTouchMoved(engine::Touch* touch, engine::Event* event) {
    Menu::onTouchMoved(touch, event);
    ZebScrollView* view = liveScrollView();
    if (!view) return;
    Vec2 point = view->convertTouchToNodeSpace(touch);
    // Squared lengths avoid a root: a move of (36, 48) gives 3600, exactly 60 squared, and stays
    // with the button, while (40, 48) gives 3904 and goes on to the hand-over.
    if ((point - touchStart_).lengthSquared() <= kHandOverDistance * kHandOverDistance) return;
    engine::EventListenerTouchOneByOne* from = zeb_eventGetSceneGraphPriorityOneByOneListener(this);
    engine::EventListenerTouchOneByOne* to = zeb_eventGetSceneGraphPriorityOneByOneListener(view);
    // On success the button's listener hears a cancel and loses the touch. When the view refuses,
    // the button keeps it and the next move beyond the limit tries again.
    if (from && to) zeb_eventChangeOwner(to, touch, from);
}

// ---- ZebMenu: diagnostics -------------------------------------------------------------------------------

void ZebMenu::assignStackLevel(int level) { assignStackLevelFor("ZebMenu", level); }

void ZebMenu::assignFileLine(const char* file, int line) {
    if (!file || !*file || line == 0) return;
    ZebStackInfo site;
    site.file = file;
    site.line = line;
    attachStackHint("ZebMenu", site);
}

void ZebMenu::visit(engine::Renderer* renderer, const engine::AffineTransform& parentTransform,
                    std::uint32_t parentFlags) {
    Menu::visit(renderer, parentTransform, parentFlags);
    if (renderer && isVisible() && isHintShowing())
        hint_->drawAround(renderer, getVisitTransform(), getContentSize(), getGlobalZOrder());
}
