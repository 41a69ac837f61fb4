#pragma once
// What the pages share: the page factory, the sound switch, and the desktop keys (a key presses
// the button a player would tap, through the button's own callback, so keys and touches take
// the same path).

#include <functional>

#include "engine/runtime/EventKeyboard.h"
#include "engine/scene/Layer.h"
#include "engine/runtime/SceneRunner.h"
#include "game/common/button_tags.h"
#include "zeb/ZebInit.h"
#include "zeb/scene/ZebScene.h"

class ZebMenu;
class ZebPageView;
class ZebPageViewDelegate;
class moverbase;


/// The page layer of `scene` (its first child), as Page; null otherwise.
template <class Page>
Page* page_of(const ZebScene& scene) {
    const auto& children = scene.getChildren();
    return children.empty() ? nullptr : dynamic_cast<Page*>(children.front());
}

/// The page factory: checks the framework version, makes the scene named `name` whose clone
/// callback is `factory`, adds a new `Page` sized to the window and only then runs its init().
/// A page with `void handOverTo(Page& copy) const` passes its state on with it when the scene is
/// rebuilt for a new visible area.
template <class Page>
ZebScene* page_createScene(const char* name, ZebScene* (*factory)()) {
    zeb_checkVersion(ZEB_VERSION_MAJOR, ZEB_VERSION_MINOR);
    ZebScene* scene = ZebScene::create();
    if (!scene) return nullptr;
    scene->setSceneName(name);
    scene->setCloneCallback(factory);
    if constexpr (requires(const Page& from, Page& to) { from.handOverTo(to); }) {
        scene->setHandOverCallback([](const ZebScene& from, ZebScene& to) {
            const Page* old = page_of<Page>(from);
            Page* fresh = page_of<Page>(to);
            if (old && fresh) old->handOverTo(*fresh);
        });
    }
    Page* page = new Page();
    page->setContentSize(engine::SceneRunner::instance().getWinSize());
    scene->addChild(page);
    page->init();
    page->autorelease();
    return scene;
}

/// Switches sound off or on as the title page's sound button does: the records' switch and the
/// sound node's, the music stopped, or (when `menuMusic`) the menu music started; the records
/// are saved. Returns whether sound is on now.
bool page_switchSound(bool menuMusic);

/// Whether `node` is running and it and all its ancestors are visible.
bool page_isShown(const engine::Node* node);
/// The first button under `root` (depth first, in child order) that is shown, enabled and
/// accepted by `match`; null when there is none.
ZebMenu* page_findButton(engine::Node* root, const std::function<bool(ZebMenu*)>& match);
/// The first shown, enabled button under `root` with `tag`.
ZebMenu* page_findButton(engine::Node* root, int tag);
/// Presses and releases `button` and runs its callback, as a tap on it does; false when the
/// button is null, not shown or disabled.
bool page_press(ZebMenu* button);

/// Keys for `page` while it runs: `handler` gets each key going down and says whether it used
/// it; keys it leaves go to the common ones (M switches sound, without menu music).
void page_listenKeys(engine::Node* page, std::function<bool(engine::KeyCode)> handler);

/// Which player's keys: the one board of a game, or the duel's left and right player.
enum class page_keyset { single, duel_left, duel_right };
/// The column (0 from the left) that `key` taps on a board of `columns` columns, or -1. One
/// board: the letters D F J K L ; and the digits 1 to 6, as many from the left as there are
/// columns. In the duel the left player has the digits 1 to 4 and the right player 7 8 9 0,
/// again from the left.
int page_columnForKey(engine::KeyCode key, int columns, page_keyset keys);

/// Escape and Backspace: the back key of every page.
inline bool page_isBackKey(engine::KeyCode key) {
    return key == engine::KeyCode::Escape || key == engine::KeyCode::Backspace;
}
/// Space and Enter: the start and retry key.
inline bool page_isGoKey(engine::KeyCode key) {
    return key == engine::KeyCode::Space || key == engine::KeyCode::Enter;
}

/// Whether `pager` is gliding to a page.
bool page_isGliding(const ZebPageView* pager);
/// Turns `pager` by `step` pages (negative: back) as a swipe does, a 0.5 s glide; counts from
/// `heading` (the page it shows or glides to) so that two quick presses turn two pages. False
/// when that would leave the pages.
bool page_turnPager(ZebPageView* pager, int heading, int step);
/// The desktop's way through a paged page: Escape and Backspace press `back`, Left and Right
/// turn a page, and so does the mouse wheel (towards the user or to the right is onwards); turns
/// of a stroke that come while `pager` glides to a page are dropped, so one stroke turns one page.
/// `turn` does the turning.
void page_listenPager(engine::Node* page, const ZebPageView* pager, ZebMenu* back, std::function<bool(int)> turn);

/// The backdrop of the help and records pages: the attract board (touch off, z -9) under a
/// darkening layer (z -8), added to `page`. Returns the board (null when it cannot be made).
moverbase* page_addShadedAttract(engine::Layer* page);
/// A pager the size of the design area with `count` pages and its indicator hidden, added to
/// `page` at z 10 and reporting to `delegate`.
ZebPageView* page_addPager(engine::Layer* page, ZebPageViewDelegate* delegate, int count);
