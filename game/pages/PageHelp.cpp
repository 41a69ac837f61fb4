#include "game/pages/PageHelp.h"

#include <cstdio>

#include "game/pages/PageKit.h"
#include "game/pages/PageMain.h"
#include "game/parkour/parkourbase.h"
#include "game/records/PageData.h"
#include "game/tiles/moverbase.h"
#include "kora/hSNode.h"
#include "zeb/ZebScreen.h"
#include "zeb/scene/ZebMenu.h"
#include "zeb/scene/ZebScene.h"
#include "zeb/scene/ZebScrollView.h"
#include "zeb/scene/ZebSprite.h"

namespace {

PageHelp::DemoBuilder& demoBuilder() {
    static PageHelp::DemoBuilder builder;
    return builder;
}

// The game's own demos: a preview board of the page's mode (the builder reads page_next_gm), or
// the parkour runner on its page.
engine::Node* buildGameDemo(engine::Layer* page, int mode, const engine::Size& size, const engine::Vec2& centre) {
    if (mode == gm_parkour) return parkourbase::create_auto_mover(page, size, centre);
    return moverbase::create_auto_circle(page, size, centre);
}

}  // namespace

ZebScene* PageHelp::createScene() { return page_createScene<PageHelp>("PageHelp", &PageHelp::createScene); }

void PageHelp::setDemoBuilder(DemoBuilder builder) { demoBuilder() = std::move(builder); }

bool PageHelp::init() {
    if (!engine::Layer::init()) return false;

    // The background picture goes under the attract board, which covers it.
    ZebSprite* background = ZebSprite::create("p9-01.png");
    addChild(background, -10);

    attract_ = page_addShadedAttract(this);
    background->setVisible(false);

    ZebSprite* title = ZebSprite::create("p9-02.png1");
    addChild(title, 50);

    back_ = ZebMenu::createWithImage("p9-03.png1", "", "");
    back_->setMenuCallback([this](ZebMenu*) { goBack(); });
    addChild(back_, 50);

    const float textTop = title->getPositionY() - title->getContentSize().height / 2 - 20;
    const float demoBottom = back_->getPositionY() + back_->getContentSize().height / 2 + 20;
    addPages(textTop, demoBottom);

    // Desktop: the arrow keys and the wheel turn the page as a swipe does, Escape and Backspace
    // press the back button.
    page_listenPager(this, pager_, back_, [this](int step) { return turnPage(step); });

    showPagesInView();
    scheduleUpdate();
    return true;
}

void PageHelp::update(float) { showPagesInView(); }

void PageHelp::onEnter() {
    engine::Layer::onEnter();
    for (int k = 0; k < kPageCount; ++k)
        if (paused_[k]) setDemoPaused(k, true);
}

void PageHelp::showPagesInView() {
    // Pages out of the view are not drawn (their demos play on all the same): eleven boards
    // would otherwise all be drawn, clipped away, every frame.
    const engine::Node* container = pager_->getContainer();
    const float x = container ? container->getPositionX() : 0;
    const float width = pager_->getPageWidthPixels();
    for (int i = 0; i < pager_->getPageCount(); ++i) {
        const float left = pager_->getPageX(i) + x;
        pager_->getPage(i)->setVisible(left < width && left + width > 0);
    }
}

void PageHelp::addPages(float textTop, float demoBottom) {
    pager_ = page_addPager(this, this, kPageCount);

    const DemoBuilder& build = demoBuilder() ? demoBuilder() : DemoBuilder(buildGameDemo);
    char name[32];
    for (int i = 0; i < kPageCount; ++i) {
        engine::Layer* page = pager_->getPage(i);
        std::snprintf(name, sizeof name, "p9-%02d.png1", i + 4);
        ZebSprite* text = ZebSprite::create(name);
        page->addChild(text);
        text->setIgnoreAnchorPointForPosition(false);
        text->setAnchorPoint(engine::Vec2(0.5f, 1));
        text->setPositionY(textTop);
        const float demoTop = textTop - text->getContentSize().height - 20;

        page_next_gm = static_cast<game_mode>(i);
        page_gm = static_cast<game_mode>(i);
        // The demo keeps the screen's shape, as large as the room between the text and the back
        // button allows, centred on the screen (the visible area may start right of x = 0).
        const float share = (demoTop - demoBottom) / zeb_vsHeight();
        const engine::Size size = zeb_vsSize(share, share);
        const engine::Vec2 centre(zeb_vsX(0.5f), (demoBottom + demoTop) * 0.5f);
        demoAreas_[i] = engine::Rect(centre.x - size.width / 2, centre.y - size.height / 2, size.width, size.height);
        demos_[i] = build(page, i, size, centre);
    }
}

void PageHelp::didScrollToPage(ZebPageView*, int page) { pauseNotPosAndresunPos(page); }

void PageHelp::shouldScrollToPage(ZebPageView*, int page) { pauseNotPosAndresunPos(page); }

void PageHelp::pauseNotPosAndresunPos(int page) {
    if (page >= 0 && page < kPageCount) heading_ = page;
    for (int k = 0; k < kPageCount; ++k) {
        if (k == page && !running_[k]) {
            setDemoPaused(k, false);
            running_[k] = true;
        } else if (k != page && running_[k]) {
            setDemoPaused(k, true);
            running_[k] = false;
        }
    }
}

void PageHelp::handOverTo(PageHelp& copy) const {
    if (!pager_ || !copy.pager_) return;
    const int page = isGliding() ? heading_ : pager_->getPageCurrent();
    if (page != copy.pager_->getPageCurrent()) copy.pager_->setCurrentPage(page);
    copy.heading_ = page;
    for (int k = 0; k < kPageCount; ++k) {
        if (copy.paused_[k] != paused_[k]) copy.setDemoPaused(k, paused_[k]);
        copy.running_[k] = running_[k];
    }
    copy.showPagesInView();
}

void PageHelp::setDemoPaused(int page, bool paused) {
    paused_[page] = paused;
    engine::Node* demo = demos_[page].as<engine::Node>();
    if (!demo) return;
    auto pause = [paused](engine::Node* node) {
        if (paused)
            node->pause();
        else
            node->resume();
    };
    // A preview board stands still on its flag; the node's own work stops with it.
    if (auto* board = dynamic_cast<moverbase*>(demo)) {
        if (paused)
            board->auto_flags |= moverbase::af_paused;
        else
            board->auto_flags &= ~static_cast<unsigned>(moverbase::af_paused);
        pause(board);
        return;
    }
    // A demo window (the parkour runner's) swaps in a fresh layer at every restart: pause the
    // window's own work and whatever it shows now, not only the layer it started with.
    pause(demo);
    if (auto* window = dynamic_cast<ZebScrollView*>(demo))
        if (engine::Node* container = window->getContainer())
            for (engine::Node* shown : container->getChildren()) pause(shown);
}

ZebScene* PageHelp::getZebScene() const { return dynamic_cast<ZebScene*>(getParent()); }

bool PageHelp::turnPage(int step) { return page_turnPager(pager_, heading_, step); }

bool PageHelp::isGliding() const { return page_isGliding(pager_); }

void PageHelp::goBack() {
    // The sound node gives the press its click and its debounce; make it as launch does when the
    // page runs without it.
    __kora__::hSNode::getInstance();
    if (__kora__::hSNode::lock(true)) zeb_sceneReplace(PageMain::createScene(), true);
}

engine::Node* PageHelp::getDemo(int page) const {
    return page >= 0 && page < kPageCount ? demos_[page].as<engine::Node>() : nullptr;
}

bool PageHelp::isMarkedRunning(int page) const { return page >= 0 && page < kPageCount && running_[page]; }

engine::Rect PageHelp::getDemoArea(int page) const {
    return page >= 0 && page < kPageCount ? demoAreas_[page] : engine::Rect();
}
