#pragma once
// The help pages: one swipeable page per game mode (page i explains mode i), each with a text
// card and under it a small self-playing demo of that mode, over the darkened attract board. A
// back button returns to the title page.
//
// All eleven demos start running. When the pager starts or ends a turn to a page, that page's demo
// is resumed and every demo marked running elsewhere is paused; a demo never marked running is
// left alone, so once pages have been visited only the one in view keeps playing.

#include <array>
#include <functional>

#include "engine/base/Geometry.h"
#include "engine/scene/Layer.h"
#include "kora/hSaveRef.h"
#include "zeb/scene/ZebPageView.h"

class ZebMenu;
class ZebScene;

class PageHelp : public engine::Layer, public ZebPageViewDelegate {
public:
    static constexpr int kPageCount = 11;

    /// The page factory: scene "PageHelp" holding a new help page.
    static ZebScene* createScene();

    /// Builds the page; false (building nothing) when the layer itself cannot start.
    bool init() override;
    /// Shows only the pages in the view.
    void update(float dt) override;
    /// Entering resumes every node: the demos the pager paused are paused again.
    void onEnter() override;

    /// Both run pauseNotPosAndresunPos(page).
    void didScrollToPage(ZebPageView* view, int page) override;
    void shouldScrollToPage(ZebPageView* view, int page) override;
    /// Resumes the demo of `page` unless it is marked running, and pauses every other demo that is.
    void pauseNotPosAndresunPos(int page);

    /// The scene the page is in.
    ZebScene* getZebScene() const;
    /// Gives `copy` (the same page rebuilt for another visible area) the card this page shows or
    /// glides to, and the demos running and paused as they are here.
    void handOverTo(PageHelp& copy) const;

    /// Turns `step` pages on (negative: back) as a swipe does: the pager glides there in 0.5 s
    /// with both delegate calls. Counts from the page the pager is heading for, so two quick
    /// presses turn two pages. False when that would leave the pages.
    bool turnPage(int step);
    /// What the back button does: back to the title page (at most once per press window).
    void goBack();

    ZebPageView* getPager() const { return pager_; }
    ZebMenu* getBackButton() const { return back_; }
    /// The attract board behind the pages.
    engine::Node* getAttractDemo() const { return attract_.as<engine::Node>(); }
    /// The demo of `page` (null outside 0 to 10).
    engine::Node* getDemo(int page) const;
    /// Whether `page` is marked running (false outside 0 to 10).
    bool isMarkedRunning(int page) const;
    /// The demo area of `page`: its size and centre in the page's space (design units).
    engine::Rect getDemoArea(int page) const;

    /// Builds the demo of a page in `page` (mode = the page's index); returns it.
    using DemoBuilder = std::function<engine::Node*(engine::Layer* page, int mode, const engine::Size& size,
                                                    const engine::Vec2& centre)>;
    /// Replaces the game's demo builders for the pages made from now on (an empty builder puts
    /// the game's back). For tests.
    static void setDemoBuilder(DemoBuilder builder);

private:
    void addPages(float textTop, float demoBottom);
    void setDemoPaused(int page, bool paused);
    void showPagesInView();
    /// Whether the pager is gliding to a page.
    bool isGliding() const;

    std::array<bool, kPageCount> running_{};
    std::array<bool, kPageCount> paused_{};  // demos the pager has paused (the rest play)
    std::array<__kora__::hSaveRef, kPageCount> demos_;
    std::array<engine::Rect, kPageCount> demoAreas_{};
    __kora__::hSaveRef attract_;
    ZebPageView* pager_ = nullptr;
    ZebMenu* back_ = nullptr;
    // The page the pager shows or is gliding to: the last page a delegate call named.
    int heading_ = 0;
};
