#pragma once
// The records page: the twelve best results of every mode that keeps them, one swipeable page per
// mode (in mode order, the duel left out), each under the mode's result banner. A row shows the
// place, the result in the mode's own form and the time played; results entered since the player
// last left the records page (or since the game was launched) are marked new.
// Reached from the mode page's trophy button or its key R; back leads to the mode page.

#include <array>
#include <string>
#include <vector>

#include "engine/scene/Layer.h"
#include "game/records/PageData.h"
#include "zeb/scene/ZebPageView.h"

class ZebMenu;
class ZebScene;

class PageRecords : public engine::Layer, public ZebPageViewDelegate {
public:
    static constexpr int kPageCount = 10;

    /// The page factory: scene "PageRecords" holding a new records page.
    static ZebScene* createScene();
    /// The page the next records page opens on when no result is new: the page of `mode` (the
    /// first page for a mode without one, gm_demo and gm_duel). With new results it opens on the
    /// first page that has one.
    static void openOn(game_mode mode);
    /// Remembers the tables as they are now: what is in them is no longer new. Without `always`
    /// only the first call of a run counts (the launch); leaving the records page takes them
    /// again with `always`.
    static void rememberSeen(bool always = false);
    /// For tests: nothing remembered, no page asked for.
    static void resetForTests();

    /// The mode of page `page` (gm_demo outside the pages), and the page of `mode` (-1 for none).
    static game_mode modeOfPage(int page);
    static int pageOfMode(game_mode mode);

    /// Builds the page; false (building nothing) when the layer itself cannot start.
    bool init() override;
    /// The scene the page is in.
    ZebScene* getZebScene() const;

    void didScrollToPage(ZebPageView* view, int page) override;
    void shouldScrollToPage(ZebPageView* view, int page) override;

    /// One line of the list as it shows.
    struct Row {
        std::string place, result, time;
        bool fresh = false;  ///< entered since the records were last seen
    };
    /// The twelve rows of page `page` (empty outside the pages); an empty entry shows "-".
    const std::vector<Row>& getRows(int page) const;

    /// Turns `step` pages on (negative: back) as a swipe does; false when that would leave them.
    bool turnPage(int step);
    /// What the back button does: back to the mode page (at most once per press window).
    void goBack();

    ZebPageView* getPager() const { return pager_; }
    ZebMenu* getBackButton() const { return back_; }
    /// Gives `copy` (the same page rebuilt for another visible area) the page shown.
    void handOverTo(PageRecords& copy) const;

private:
    void addPage(int page, float top, float bottom);

    std::array<std::vector<Row>, kPageCount> rows_;
    ZebPageView* pager_ = nullptr;
    ZebMenu* back_ = nullptr;
    int heading_ = 0;  // the page shown or glided to: the last page a delegate call named
};
