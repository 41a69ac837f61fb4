/*
 * Holds what several pages share: keyboard and wheel input, button lookup and pressing, pager
 * turns, the sound switch and the help backdrop. A key goes from the page's listener to its
 * handler, which usually ends in page_press, so it runs the same callback as a tap, or in
 * page_turnPager. Button search and pressing both rely on page_isShown, so a hidden button cannot
 * be triggered from the keyboard. The pager helpers keep no state of their own: the caller passes
 * in the page it is heading for, and a glide is read from the pager's container.
 */
#include "game/pages/PageKit.h"

#include <algorithm>

#include "engine/runtime/EventDispatcher.h"
#include "engine/scene/LayerColor.h"
#include "game/records/PageData.h"
#include "game/tiles/moverbase.h"
#include "kora/hSNode.h"
#include "zeb/ZebScreen.h"
#include "zeb/scene/ZebMenu.h"
#include "zeb/scene/ZebPageView.h"

// The saved switch decides the direction, and the sound node's flag is set to match it. Switching
// off stops the music whatever menuMusic says.
bool page_switchSound(bool menuMusic) {
    PageData* records = PageData::getInstance();
    __kora__::hSNode* sound = __kora__::hSNode::getInstance();
    if (records->sound_on) {
        records->sound_on = 0;
        sound->_sound = false;
        __kora__::hSNode::StopBack();
    } else {
        records->sound_on = 1;
        sound->_sound = true;
        if (menuMusic) __kora__::hSNode::PlayBack("music/sbgmusic.mp3");
    }
    records->save();
    return records->sound_on != 0;
}

int page_columnForKey(engine::KeyCode key, int columns, page_keyset keys) {
    using engine::KeyCode;
    static const KeyCode letters[] = {KeyCode::D, KeyCode::F, KeyCode::J, KeyCode::K, KeyCode::L, KeyCode::Semicolon};
    static const KeyCode digits[] = {KeyCode::Digit1, KeyCode::Digit2, KeyCode::Digit3,
                                     KeyCode::Digit4, KeyCode::Digit5, KeyCode::Digit6};
    static const KeyCode left[] = {KeyCode::Digit1, KeyCode::Digit2, KeyCode::Digit3, KeyCode::Digit4};
    static const KeyCode right[] = {KeyCode::Digit7, KeyCode::Digit8, KeyCode::Digit9, KeyCode::Digit0};
    // The search stops at the smaller of the two counts, so columns beyond the row's keys have no
    // key and zero columns gives -1. On a single board of 4 columns K gives 3, while L, fifth in
    // its row, gives -1.
    auto find = [&](const KeyCode* row, int length) {
        for (int c = 0; c < std::min(columns, length); ++c)
            if (row[c] == key) return c;
        return -1;
    };
    switch (keys) {
        case page_keyset::single: {
            int c = find(letters, 6);
            return c >= 0 ? c : find(digits, 6);
        }
        case page_keyset::duel_left: return find(left, 4);
        case page_keyset::duel_right: return find(right, 4);
    }
    return -1;
}

bool page_isShown(const engine::Node* node) {
    if (!node || !node->isRunning()) return false;
    // A node's own visible flag says nothing of its ancestors, so the walk goes up to the root.
    for (const engine::Node* n = node; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

ZebMenu* page_findButton(engine::Node* root, const std::function<bool(ZebMenu*)>& match) {
    // A hidden node ends the search of its whole subtree.
    if (!root || !root->isVisible()) return nullptr;
    if (auto* button = dynamic_cast<ZebMenu*>(root)) {
        // A button that fails here does not end the search: its children and later siblings are
        // still tried.
        if (button->isEnabled() && page_isShown(button) && match(button)) return button;
    }
    for (engine::Node* child : root->getChildren())
        if (ZebMenu* found = page_findButton(child, match)) return found;
    return nullptr;
}

ZebMenu* page_findButton(engine::Node* root, int tag) {
    return page_findButton(root, [tag](ZebMenu* button) { return button->getTag() == tag; });
}

bool page_press(ZebMenu* button) {
    if (!button || !button->isEnabled() || !page_isShown(button)) return false;
    ZebMenuItem* item = button->getItem();
    if (!item || !item->isEnabled()) return false;
    // The same calls a tap makes: press, release over the button, activation.
    item->selected();
    item->unselected();
    // The callback may replace the scene, so it comes last, with the item already released.
    item->activate();
    return true;
}

void page_listenKeys(engine::Node* page, std::function<bool(engine::KeyCode)> handler) {
    auto* listener = engine::EventListenerKeyboard::create();
    listener->onKeyPressed = [handler = std::move(handler)](engine::KeyCode key, engine::Event* event) {
        // Stops the key even when neither the handler nor M uses it.
        event->stopPropagation();
        if (handler && handler(key)) return;
        if (key == engine::KeyCode::M) page_switchSound(false);
    };
    engine::SceneRunner::instance().getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, page);
}

bool page_isGliding(const ZebPageView* pager) {
    // Any action running on the container counts as a glide.
    const engine::Node* container = pager ? pager->getContainer() : nullptr;
    return container && container->getNumberOfRunningActions() > 0;
}

bool page_turnPager(ZebPageView* pager, int heading, int step) {
    if (!pager) return false;
    // While the pager glides, count from where it is going; a drag that stopped a glide leaves
    // the page it started from current.
    const int target = (page_isGliding(pager) ? heading : pager->getPageCurrent()) + step;
    // With 11 pages, a glide to page 9 and a step of 1 give target 10, which is accepted; one more
    // step gives 11 and is refused.
    if (step == 0 || target < 0 || target >= pager->getPageCount()) return false;
    pager->moveToPage(target);
    return true;
}

// Both listeners keep plain pointers, so the pager and back button must live as long as the page
// listens.
void page_listenPager(engine::Node* page, const ZebPageView* pager, ZebMenu* back, std::function<bool(int)> turn) {
    page_listenKeys(page, [back, turn](engine::KeyCode key) {
        if (page_isBackKey(key)) return page_press(back);
        if (key == engine::KeyCode::Left) return turn(-1);
        if (key == engine::KeyCode::Right) return turn(1);
        return false;
    });
    auto* wheel = engine::EventListenerMouse::create();
    wheel->onMouseScroll = [pager, turn](float scrollX, float scrollY, engine::Event* event) {
        // A touch pad sends a stream of turns for one stroke.
        const float onwards = scrollX - scrollY;
        // Opposing amounts cancel out: scrollX 1 with scrollY 1 turns nothing and lets the event
        // pass on.
        if (onwards == 0) return;
        event->stopPropagation();
        if (!page_isGliding(pager)) turn(onwards > 0 ? 1 : -1);
    };
    engine::SceneRunner::instance().getEventDispatcher()->addEventListenerWithSceneGraphPriority(wheel, page);
}

moverbase* page_addShadedAttract(engine::Layer* page) {
    // Set before the board is created, and left at gm_demo afterwards, so a caller that builds
    // other boards must set the mode again.
    page_next_gm = gm_demo;
    moverbase* attract = moverbase::create();
    if (attract) {
        attract->setTouchEnabled(false);
        attract->setPosition(zeb_vsAt(0.5f, 0.5f));
        page->addChild(attract, -9);
    }
    // Added even without a board; alpha 196 of 255 hides about 77 percent of what lies beneath.
    page->addChild(engine::LayerColor::create(engine::Color4B(0, 0, 0, 196), 768, 1280), -8);
    return attract;
}

ZebPageView* page_addPager(engine::Layer* page, ZebPageViewDelegate* delegate, int count) {
    ZebPageView* pager = ZebPageView::create(zeb_dsSize(), 0.0625f);
    page->addChild(pager, 10);
    pager->setPageViewDelegate(delegate);
    // The pages exist from here on, so the caller can fill them through getPage as soon as this
    // returns.
    pager->appendPage(count);
    pager->setIndicatorVisible(false);
    return pager;
}
