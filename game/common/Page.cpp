#include "game/common/Page.h"

#include <cstdio>
#include <cstdlib>
#include <array>

#include "engine/scene/Sprite.h"
#include "kora/hPermutation.h"
#include "kora/hQueue.h"
#include "kora/hTimer.h"
#include "zeb/ZebScreen.h"
#include "zeb/scene/ZebSprite.h"
#include "zeb/platform/ZebText.h"

float page_aw = 0;
float page_ah = 0;
int page_cw = 4;
int page_ch = 4;
float page_dw = 192;
float page_dh = 320;
float Page::__pdx = 192;
float Page::__pdy = 320;

namespace {

using WhitePool = __kora__::hQueue<Page, 16>;
using ColourRing = __kora__::hQueue<Page, 13>;

struct ColourPool {
    ColourRing rings[16];
};

// Where a ring stands: the slot it handed out last, how many slots hold a sprite (they are made in
// slot order, so the slots below `made` are exactly the ones that hold one), and how many pages it
// has handed out (wrapping; only differences are used).
struct RingState {
    std::uint32_t pos = 0;
    std::uint32_t made = 0;
    std::uint32_t served = 0;
};

RingState g_whiteState;
RingState g_colourState[16];

WhitePool* g_white = nullptr;
ColourPool* g_colour = nullptr;

void releaseSlots(Page* first, Page* last) {
    for (Page* p = first; p != last; ++p) p->sprite.reset();
}

// The pool frees itself when the node timer goes at the end of the run.
template <typename Pool>
void registerExit(Pool*& pool, void (*release)(Pool*)) {
    __kora__::hTimer* timer = __kora__::hTimer::peekInstance();
    if (!timer) timer = __kora__::hTimer::getInstance();
    timer->_exits.emplace_back(nullptr, -1, [&pool, release] {
        if (!pool) return;
        release(pool);
        delete pool;
        pool = nullptr;
    });
}

WhitePool& whitePool() {
    if (!g_white) {
        g_white = new WhitePool();
        registerExit<WhitePool>(g_white, [](WhitePool* p) {
            releaseSlots(p->begin(), p->end());
            g_whiteState = RingState{};
        });
    }
    return *g_white;
}

ColourPool& colourPool() {
    if (!g_colour) {
        g_colour = new ColourPool();
        registerExit<ColourPool>(g_colour, [](ColourPool* p) {
            for (ColourRing& r : p->rings) releaseSlots(r.begin(), r.end());
            for (RingState& state : g_colourState) state = RingState{};
        });
    }
    return *g_colour;
}

const char* pictureOf(page_color c) {
    static char name[16];
    const int v = static_cast<int>(c);
    if (v >= 302 && v <= 308) {
        std::snprintf(name, sizeof name, "p3-%02d.png", v - 300);
        return name;
    }
    if (v >= 401 && v <= 409) {
        std::snprintf(name, sizeof name, "p4-%02d.png", v - 400);
        return name;
    }
    return nullptr;
}

void scaleToCell(engine::Sprite* s, page_color c) {
    const float extra = c == pc_mark ? 5.0f : 0.0f;
    const engine::Size size = s->getContentSize();
    s->setScaleX(size.width > 0 ? (Page::__pdx + extra) / size.width : 1.0f);
    s->setScaleY(size.height > 0 ? (Page::__pdy + extra) / size.height : 1.0f);
}

RingState& stateOf(int ring) { return ring == 0 ? g_whiteState : g_colourState[ring]; }

// A slot's first sprite, scaled to the cell.
void makeSprite(Page* page, page_color c) {
    page->saveBc(c);
    engine::Sprite* s = page->getSprite();
    scaleToCell(s, c);
    if (c == pc_mark) s->setBlendFunc(engine::BlendFunc::premultiplied());
}

std::uint32_t frameNow() {
    const __kora__::hTimer* timer = __kora__::hTimer::peekInstance();
    return timer ? timer->_frames : 0;
}

// A page given back is not handed out again in the frame it was given back in, unless its ring has
// handed out this many others since: a board that still holds on to a page it gave back for a
// moment does not find it on another cell.
constexpr std::uint32_t kReuseAfter = 64;

bool readyForReuse(const Page& p, const RingState& state) {
    return p.givenBackFrame != frameNow() || state.served - p.givenBack >= kReuseAfter;
}

// Hands out a slot of one ring. It goes round the slots that hold a sprite, from the one after the
// last handed out, for one whose sprite has no parent and is ready for reuse; only when there is
// none does it take the next empty slot (the caller makes its sprite), so a ring holds about as
// many sprites as a board ever has in use at once. When every slot of the ring is in use, it
// reports that once and hands out the slot after the last (detached here; the board that held it
// loses the page, which is wrong but never crashes).
template <unsigned N>
Page* probe(__kora__::hQueue<Page, N>& ring, RingState& state, int ringNo) {
    constexpr auto size = static_cast<std::uint32_t>(__kora__::hQueue<Page, N>::kSize);
    ++state.served;
    for (std::uint32_t i = 0; i < state.made; ++i) {
        state.pos = state.pos + 1 < state.made ? state.pos + 1 : 0;
        Page& p = ring[state.pos];
        if (!p.sprite) return &p;
        if (p.sprite.template as<engine::Node>()->getParent()) continue;
        if (state.made < size && !readyForReuse(p, state)) continue;
        return &p;
    }
    if (state.made < size) {
        state.pos = state.made++;
        return &ring[state.pos];
    }
    static bool reported[17] = {};
    if (!reported[ringNo]) {
        reported[ringNo] = true;
        __ZEBLOG2("Page::getFree: every slot of ring %d is in use", ringNo);
    }
    state.pos = state.pos + 1 < size ? state.pos + 1 : 0;
    Page& p = ring[state.pos];
    p.dFree();
    return &p;
}

}  // namespace

void __setPageWH(float aw, float ah, int cw, int ch) {
    page_aw = aw;
    page_ah = ah;
    page_cw = cw;
    page_ch = ch;
    page_dw = cw != 0 ? aw / static_cast<float>(cw) : aw;
    page_dh = ch != 0 ? ah / static_cast<float>(ch) : ah;
}

void Page::page_set(int cw, int ch) { __setPageWH(zeb_vsWidth(), zeb_vsHeight(), cw, ch); }

int Page::ringOf(page_color c) {
    static const auto table = [] {
        std::array<unsigned char, 107> t{};
        t.fill(15);
        t[0] = 0;
        for (int i = 1; i <= 6; ++i) t[static_cast<std::size_t>(i)] = static_cast<unsigned char>(i);
        for (int i = 0; i < 8; ++i) t[static_cast<std::size_t>(99 + i)] = static_cast<unsigned char>(7 + i);
        return t;
    }();
    const long index = static_cast<long>(c) - 302;
    if (index < 0 || index > 106) return 15;
    return table[static_cast<std::size_t>(index)];
}

std::uint32_t Page::ringPosition(int ring) {
    if (ring == 0) return g_whiteState.pos;
    if (ring < 0 || ring > 15) return 0;
    return g_colourState[ring].pos;
}

namespace {
// Slots of both pools whose page passes `test`.
template <class Test>
std::size_t countSlots(Test test) {
    std::size_t n = 0;
    auto count = [&n, &test](const Page* first, const Page* last) {
        for (const Page* p = first; p != last; ++p) n += test(*p);
    };
    if (g_white) count(g_white->begin(), g_white->end());
    if (g_colour)
        for (const ColourRing& r : g_colour->rings) count(r.begin(), r.end());
    return n;
}
}  // namespace

std::size_t Page::countInUse() {
    return countSlots([](const Page& p) { return p.sprite && p.sprite.as<engine::Node>()->getParent(); });
}

std::size_t Page::countMade() {
    return countSlots([](const Page& p) { return bool(p.sprite); });
}

void Page::fillRing(page_color c, std::uint32_t slots) {
    const int ring = ringOf(c);
    auto fill = [c, slots](Page* first, Page* last, RingState& state) {
        const auto size = static_cast<std::uint32_t>(last - first);
        const std::uint32_t upTo = slots < size ? slots : size;
        for (; state.made < upTo; ++state.made) {
            makeSprite(first + state.made, c);
        }
    };
    if (ring == 0) {
        WhitePool& pool = whitePool();
        fill(pool.begin(), pool.end(), g_whiteState);
    } else {
        ColourRing& r = colourPool().rings[ring];
        fill(r.begin(), r.end(), g_colourState[ring]);
    }
}

Page* Page::getFree(page_color c) {
    const int ring = ringOf(c);
    Page* page = ring == 0 ? probe(whitePool(), g_whiteState, 0) : probe(colourPool().rings[ring], g_colourState[ring], ring);
    if (!page->sprite) {
        makeSprite(page, c);
        return page;
    }
    engine::Sprite* s = page->getSprite();
    s->setIgnoreAnchorPointForPosition(false);
    s->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    s->setSkewX(0);
    s->setSkewY(0);
    s->setVisible(true);
    s->setOpacity(255);
    s->setColor(engine::Color3B(255, 255, 255));
    s->setRotation(0);
    scaleToCell(s, c);
    s->removeAllChildrenWithCleanup(true);
    return page;
}

void Page::saveBc(page_color c) {
    const char* picture = pictureOf(c);
    engine::Sprite* s = picture ? static_cast<engine::Sprite*>(ZebSprite::create(picture)) : engine::Sprite::create();
    sprite.save(s);
    s->setUserData(this);
    colour = c;
    owner = nullptr;
    made = frameNow();
}

engine::Sprite* Page::getSprite() const { return sprite.as<engine::Sprite>(); }

void Page::dFree() const {
    engine::Sprite* s = getSprite();
    if (!s) return;
    if (s->getParent()) {
        givenBack = stateOf(ringOf(colour)).served;
        givenBackFrame = frameNow();
    }
    s->removeFromParentAndCleanup(true);
    s->removeAllChildrenWithCleanup(true);
}

void Page::FreePage(Page* page) {
    if (page) page->dFree();
}

namespace {
// The colour queue never holds more than 15 colours (a refill happens at 7 or fewer).
struct ColourQueue {
    page_color items[16]{};
    unsigned head = 0;
    unsigned count = 0;
    void push(page_color c) { items[(head + count++) & 15u] = c; }
    void pop() { head = (head + 1) & 15u; --count; }
    page_color front() const { return items[head]; }
};
ColourQueue g_vectmp;
}  // namespace

page_color __rpage_color() {
    if (g_vectmp.count <= 7) {
        auto& perm = __kora__::hPermutation<401, 408>::getInstance();
        perm.rerand();
        for (int v : perm) g_vectmp.push(static_cast<page_color>(v));
    } else {
        g_vectmp.pop();
    }
    return g_vectmp.front();
}

void __rpage_color_reset() { g_vectmp = ColourQueue{}; }
