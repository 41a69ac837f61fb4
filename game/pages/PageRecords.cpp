/*
 * Lists the kept results of each mode on a page of its own and marks those missing from a
 * remembered snapshot. Building a page copies the current tables, compares them with the snapshot
 * to make the rows, and lays the rows out as labels between the title and the back button. The
 * snapshot and the requested mode are statics that outlive a page, so they carry over from one
 * visit to the next. Leaving by goBack renews the snapshot, while a rebuild for a new window size
 * leaves it alone and so keeps the marks.
 */
#include "game/pages/PageRecords.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "game/pages/PageKit.h"
#include "game/pages/PageMode.h"
#include "kora/hSNode.h"
#include "zeb/ZebScreen.h"
#include "zeb/platform/ZebText.h"
#include "zeb/scene/ZebLabel.h"
#include "zeb/scene/ZebMenu.h"
#include "zeb/scene/ZebScene.h"
#include "zeb/scene/ZebSprite.h"

namespace {

// The modes with a page, in mode order: every mode that keeps results.
constexpr std::array<game_mode, PageRecords::kPageCount> kModes = {
    gm_race, gm_wave, gm_timed, gm_lives, gm_levels, gm_reverse, gm_blackout, gm_colours, gm_parkour, gm_ice};

using Tables = std::array<std::array<saveXdata, kPageDataTableSize>, PageRecords::kPageCount>;

// Copies the entries by value, indexed by page and not by mode, so a snapshot does not change when
// later results go into the records.
Tables currentTables() {
    Tables tables{};
    PageData* records = PageData::getInstance();
    for (int page = 0; page < PageRecords::kPageCount; ++page)
        std::copy_n(records->getBest(kModes[std::size_t(page)]), kPageDataTableSize, tables[std::size_t(page)].begin());
    return tables;
}

// An empty optional means that nothing was remembered yet, which differs from remembering empty
// tables.
std::optional<Tables>& seenTables() {
    static std::optional<Tables> seen;
    return seen;
}

// gm_demo has no page, so here it stands for no request.
game_mode& openMode() {
    static game_mode mode = gm_demo;
    return mode;
}

bool sameEntry(const saveXdata& a, const saveXdata& b) { return a.value == b.value && a.time == b.time; }

// The rows of a table; an entry is new when the seen table holds no copy of it that an earlier
// row has not already claimed (two equal results, one of them new, mark one row).
std::vector<PageRecords::Row> rowsOf(game_mode mode, const std::array<saveXdata, kPageDataTableSize>& table,
                                     const std::array<saveXdata, kPageDataTableSize>* seen) {
    // Each seen entry can excuse one row only. With results 50, 50, 30 now and 50, 30 seen (times
    // equal too), row 0 claims the first, row 1 finds no unclaimed 50 and is marked, and row 2
    // claims the 30.
    std::array<bool, kPageDataTableSize> claimed{};
    std::vector<PageRecords::Row> rows;
    for (int i = 0; i < kPageDataTableSize; ++i) {
        const saveXdata& entry = table[std::size_t(i)];
        PageRecords::Row row;
        row.place = zeb_format("%d.", i + 1);
        // A value of 0 marks an empty place: its time stays empty, which addPage relies on to
        // leave the label out, and it is not marked new.
        if (entry.value == 0) {
            row.result = "-";
            rows.push_back(row);
            continue;
        }
        row.result = saveXdata::autoToString(entry, mode);
        row.time = saveXdata::TimerFloatToString(entry.time);
        row.fresh = true;
        // Without a snapshot the loop does not run, so each filled row counts as new. Otherwise it
        // stops at the first match, claiming just one entry.
        for (int k = 0; seen && k < kPageDataTableSize && row.fresh; ++k)
            if (!claimed[std::size_t(k)] && sameEntry((*seen)[std::size_t(k)], entry)) {
                claimed[std::size_t(k)] = true;
                row.fresh = false;
            }
        rows.push_back(row);
    }
    return rows;
}

// A line's text: the bitmap font of the HUD, scaled to the line, anchored as `anchor` says.
ZebLabel* lineLabel(engine::Node* page, const std::string& text, float x, float y, float scale, float anchorX,
                    engine::Color3B colour) {
    ZebLabel* label = ZebLabel::createWithBMFont("fonts/e-64.fnt", text);
    label->setAnchorPoint(engine::Vec2(anchorX, 0.5f));
    label->setPosition(x, y);
    label->setScale(scale);
    label->setColor(colour);
    page->addChild(label, 5);
    return label;
}

const engine::Color3B kPlain(255, 255, 255), kFresh(255, 213, 79), kHeading(170, 170, 180);

}  // namespace

ZebScene* PageRecords::createScene() { return page_createScene<PageRecords>("PageRecords", &PageRecords::createScene); }

void PageRecords::openOn(game_mode mode) { openMode() = mode; }

void PageRecords::rememberSeen(bool always) {
    if (always || !seenTables()) seenTables() = currentTables();
}

void PageRecords::resetForTests() {
    seenTables().reset();
    openMode() = gm_demo;
}

game_mode PageRecords::modeOfPage(int page) {
    return page >= 0 && page < kPageCount ? kModes[std::size_t(page)] : gm_demo;
}

int PageRecords::pageOfMode(game_mode mode) {
    const auto found = std::find(kModes.begin(), kModes.end(), mode);
    return found == kModes.end() ? -1 : int(found - kModes.begin());
}

ZebScene* PageRecords::getZebScene() const { return dynamic_cast<ZebScene*>(getParent()); }

bool PageRecords::init() {
    if (!engine::Layer::init()) return false;

    page_addShadedAttract(this);  // the darkened attract board behind, as on the help pages

    ZebSprite* title = ZebSprite::create("p10-02.png1");
    addChild(title, 50);
    back_ = ZebMenu::createWithImage("p9-03.png1", "", "");
    back_->setMenuCallback([this](ZebMenu*) { goBack(); });
    addChild(back_, 50);

    pager_ = page_addPager(this, this, kPageCount);
    // The list's limits come from the title and the back button, so both must exist before the
    // pages are filled. Positions are taken as middles, hence the half heights, with a gap of 16
    // units.
    const float top = title->getPositionY() - title->getContentSize().height / 2 - 16;
    const float bottom = back_->getPositionY() + back_->getContentSize().height / 2 + 16;
    const Tables tables = currentTables();
    const std::optional<Tables>& seen = seenTables();
    int firstFresh = -1;
    for (int page = 0; page < kPageCount; ++page) {
        // The rows must be stored before addPage runs, since it reads them from rows_.
        rows_[std::size_t(page)] = rowsOf(kModes[std::size_t(page)], tables[std::size_t(page)],
                                          seen ? &(*seen)[std::size_t(page)] : nullptr);
        for (const Row& row : rows_[std::size_t(page)])
            if (row.fresh && firstFresh < 0) firstFresh = page;
        addPage(page, top, bottom);
    }
    // The request is used up here even when a new result overrides it. If gm_lives was asked for,
    // page 3 opens, unless page 5 is the first with a new result; gm_duel gives -1, which becomes
    // page 0.
    const int asked = pageOfMode(openMode());
    openMode() = gm_demo;
    const int first = firstFresh >= 0 ? firstFresh : std::max(asked, 0);
    if (first != 0) pager_->setCurrentPage(first);
    // Set directly, so that the first turn counts from the right page without waiting for a
    // delegate call.
    heading_ = first;

    page_listenPager(this, pager_, back_, [this](int step) { return turnPage(step); });
    return true;
}

void PageRecords::addPage(int page, float top, float bottom) {
    engine::Layer* layer = pager_->getPage(page);
    const game_mode mode = kModes[std::size_t(page)];
    // The banner is numbered by the mode's value, not by the page, because the list of pages
    // leaves modes out.
    ZebSprite* banner = ZebSprite::create(zeb_format("p8-%02d.png1", int(mode) + 1));
    const float bannerHeight = banner->getContentSize().height;
    banner->setPosition(zeb_vsX(0.5f), top - bannerHeight / 2);
    layer->addChild(banner, 5);

    // A heading line and the twelve rows share the room below the banner, at most 58 units each;
    // a result or a time of two-digit seconds keeps within a fifth of the screen's width.
    const float listTop = top - bannerHeight - 10;
    // Thirteen lines share the room: 650 units give a pitch of 50, while 900 would give about 69
    // and are held to 58.
    const float pitch = std::min(58.f, (listTop - bottom) / float(kPageDataTableSize + 1));
    // This label only measures the sample text at scale 1 and is not added to the page.
    const float timeWidth = ZebLabel::createWithBMFont("fonts/e-64.fnt", "00.00\"")->getContentSize().width;
    // The smaller limit wins: a pitch of 58 allows 0.725, but a sample 200 wide with a fifth of
    // the screen at 120 allows only 0.6. The lower bound of 1 prevents a division by zero.
    const float scale = std::min(pitch * 0.8f / 64, zeb_vsWidth(0.2f) / std::max(timeWidth, 1.f));
    const float placeX = zeb_vsX(0.16f), resultX = zeb_vsX(0.4f), timeX = zeb_vsX(0.66f), markX = zeb_vsX(0.89f);
    // Lines are placed by their middles, so the heading sits half a pitch below the top and each
    // row one pitch further down.
    float y = listTop - pitch / 2;
    lineLabel(layer, "Result", resultX, y, scale * 0.8f, 0.5f, kHeading);
    lineLabel(layer, "Time", timeX, y, scale * 0.8f, 0.5f, kHeading);
    for (const Row& row : rows_[std::size_t(page)]) {
        y -= pitch;
        const engine::Color3B colour = row.fresh ? kFresh : kPlain;
        // Anchored at the right edge, so that "9." and "12." end at the same x.
        lineLabel(layer, row.place, placeX, y, scale, 1.0f, colour);
        lineLabel(layer, row.result, resultX, y, scale, 0.5f, colour);
        if (!row.time.empty()) lineLabel(layer, row.time, timeX, y, scale, 0.5f, colour);
        if (row.fresh) lineLabel(layer, "new", markX, y, scale * 0.8f, 0.5f, kFresh);
    }
}

const std::vector<PageRecords::Row>& PageRecords::getRows(int page) const {
    // The result is a reference, so the empty answer needs a list that outlives the call.
    static const std::vector<Row> none;
    return page >= 0 && page < kPageCount ? rows_[std::size_t(page)] : none;
}

void PageRecords::didScrollToPage(ZebPageView*, int page) { heading_ = page; }

void PageRecords::shouldScrollToPage(ZebPageView*, int page) { heading_ = page; }

// Passes heading_, which may already name the target of a glide, instead of the pager's current
// page.
bool PageRecords::turnPage(int step) { return page_turnPager(pager_, heading_, step); }

void PageRecords::goBack() {
    __kora__::hSNode::getInstance();
    // A refused press returns before the snapshot is renewed, so the marks are kept.
    if (!__kora__::hSNode::lock(true)) return;
    // What the player has seen here is no longer new.
    rememberSeen(true);
    zeb_sceneReplace(PageMode::createScene(), true);
}

void PageRecords::handOverTo(PageRecords& copy) const {
    if (!pager_ || !copy.pager_) return;
    // During a glide the destination is handed over. The copy's heading_ is set by hand, because
    // setCurrentPage is skipped when the copy already shows that page.
    const int page = page_isGliding(pager_) ? heading_ : pager_->getPageCurrent();
    if (page != copy.pager_->getPageCurrent()) copy.pager_->setCurrentPage(page);
    copy.heading_ = page;
}
