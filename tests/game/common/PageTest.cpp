// Tile pages: the pools' reuse rules, rings by colour, the cell geometry, the colour-tile colours
// and the touch ring marker.

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <unordered_map>
#include <vector>

#include "engine/runtime/HeadlessRunner.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "game/common/Page.h"
#include "game/common/circle_action_node.h"
#include "kora/hPermutation.h"
#include "kora/hRand.h"
#include "kora/hTimer.h"

namespace {

// Gives the page tests a headless runner and one parent node to hang tiles on. The page pools are
// shared by the whole process and keep their sprites from test to test, so a test takes pages
// through take() and TearDown detaches whatever is still held. Counts and ring positions are
// therefore best compared with a value read earlier in the same test.
class Pages : public ::testing::Test {
protected:
    void SetUp() override {
        __kora__::hTimer::getInstance();
        holder_ = engine::Node::create();
        // This reference is paired with the release in TearDown and keeps the node alive while a
        // test steps frames.
        holder_->retain();
    }
    void TearDown() override {
        // The sprites belong to pages that outlive the test, so they are detached before the
        // holder goes.
        holder_->removeAllChildren();
        holder_->release();
    }
    // Takes a page as a board would hold it: the sprite gets a parent and the page an owner. Tests
    // that call Page::getFree directly skip both steps.
    Page* take(page_color c) {
        Page* p = Page::getFree(c);
        holder_->addChild(p->getSprite());
        p->owner = holder_;
        return p;
    }
    engine::HeadlessRunner runner{engine::Size(720, 1280)};
    engine::Node* holder_ = nullptr;
};

TEST_F(Pages, RingsByColour) {
    struct Case {
        int colour;
        int ring;
    };
    // The cases sit on the edges of the two colour runs. From 302 to 308 the ring is the colour
    // less 302, so 308 gives 6. From 401 to 408 it is the colour less 394, so 401 gives 7 and 408
    // gives 14. Values outside both runs, negative ones included, share ring 15.
    for (Case c : {Case{302, 0}, Case{303, 1}, Case{308, 6}, Case{401, 7}, Case{408, 14}, Case{409, 15}, Case{500, 15},
                   Case{301, 15}, Case{0, 15}, Case{-5, 15}, Case{410, 15}})
        EXPECT_EQ(Page::ringOf(static_cast<page_color>(c.colour)), c.ring) << c.colour;
}

TEST_F(Pages, AFreedPageIsNotHandedOutAgainUntilTheRingComesRound) {
    Page* first = take(pc_black);
    Page::FreePage(first);
    EXPECT_EQ(first->getSprite()->getParent(), nullptr);
    Page* second = take(pc_black);
    EXPECT_NE(second, first) << "the position moved on";
    // A page in use is skipped; a free one is reused once the ring comes round.
    first->getSprite()->setOpacity(196);
    // The sprite is altered after FreePage, so only a reset made at hand-out can bring back the
    // defaults checked below.
    first->getSprite()->setRotation(30);
    first->getSprite()->setSkewX(10);
    first->getSprite()->setVisible(false);
    first->getSprite()->setColor(engine::Color3B(1, 2, 3));
    first->getSprite()->addChild(engine::Node::create());
    Page* again = nullptr;
    // A ring has 8192 places, so one lap is enough for the first page to come round. The pages
    // fetched on the way are not given a parent.
    for (int i = 0; i < 8192 && again != first; ++i) {
        again = Page::getFree(pc_black);
        ASSERT_NE(again, second) << "a page in use is never handed out";
    }
    ASSERT_EQ(again, first);
    engine::Sprite* s = again->getSprite();
    EXPECT_EQ(s->getOpacity(), 255);
    EXPECT_FLOAT_EQ(s->getRotation(), 0);
    EXPECT_FLOAT_EQ(s->getSkewX(), 0);
    EXPECT_TRUE(s->isVisible());
    EXPECT_EQ(s->getColor(), engine::Color3B(255, 255, 255));
    EXPECT_EQ(s->getChildrenCount(), 0u);
    // The sprite's user data points back to its page, so the page can be found from the sprite
    // alone.
    EXPECT_EQ(s->getUserData(), again);
}

// A board that keeps a bounded number of pages in use, giving back the oldest as it takes a new
// one, however long it plays: the ring stops making sprites at about that number. A page given
// back is handed out again only in a later frame or, within one frame, after 64 other hand-outs
// (so a burst in one frame takes up to 64 more).
TEST_F(Pages, ARingMakesSpritesOnlyUpToThePagesInUseAtOnce) {
    struct Case {
        page_color colour;
        std::size_t inUse;
        bool frameEach;  // one hand-out per frame, or all in one frame
        std::size_t mostMade;
    };
    __kora__::hTimer* timer = __kora__::hTimer::getInstance();
    // The limits follow from the rule above. A page is taken before the oldest is given back, so
    // one more than inUse is held for a moment: 40 + 1 = 41 with a frame for each hand-out. Within
    // one frame, 64 more are waiting to become reusable: 10 + 1 + 64 = 75 and 300 + 1 + 64 = 365.
    for (Case c : {Case{pc_white, 10, false, 75}, Case{pc_ice, 300, false, 365}, Case{pc_faster, 100, false, 165},
                   Case{pc_red, 1, true, 2}, Case{pc_slower, 40, true, 41}}) {
        // Sprites made by earlier cases and tests still count, so only the growth from here on is
        // measured.
        const std::size_t before = Page::countMade();
        std::deque<Page*> held;
        std::unordered_map<Page*, int> givenBackAt;
        for (int i = 0; i < 20000; ++i) {
            // The frame count is moved on by hand, without the runner, so that each hand-out falls
            // in a frame of its own.
            if (c.frameEach) ++timer->_frames;
            Page* p = take(c.colour);
            const auto back = givenBackAt.find(p);
            if (back != givenBackAt.end())
                ASSERT_GE(i - back->second, c.frameEach ? 1 : 64) << c.colour << " given back at " << back->second;
            held.push_back(p);
            if (held.size() > c.inUse) {
                Page::FreePage(held.front());
                givenBackAt[held.front()] = i;
                held.pop_front();
            }
        }
        EXPECT_LE(Page::countMade() - before, c.mostMade) << c.colour;
        // The pages still held go back, so that the next case does not begin with them in use.
        for (Page* p : held) Page::FreePage(p);
    }
}

TEST_F(Pages, PagesAreScaledToTheSizeGlobalsAndTheMarkIsLarger) {
    Page::__pdx = 100;
    Page::__pdy = 50;
    Page* black = take(pc_black);
    const engine::Size size = black->getSprite()->getContentSize();
    // Content size times scale is the size as drawn, so the check holds whatever the size of the
    // tile's picture.
    EXPECT_NEAR(size.width * black->getSprite()->getScaleX(), 100, 0.01);
    EXPECT_NEAR(size.height * black->getSprite()->getScaleY(), 50, 0.01);
    Page* mark = take(pc_mark);
    const engine::Size m = mark->getSprite()->getContentSize();
    // The mark is drawn 5 larger than the size globals in each direction: 100 + 5 wide and 50 + 5
    // high.
    EXPECT_NEAR(m.width * mark->getSprite()->getScaleX(), 105, 0.01);
    EXPECT_NEAR(m.height * mark->getSprite()->getScaleY(), 55, 0.01);
    EXPECT_EQ(mark->getSprite()->getBlendFunc(), engine::BlendFunc::premultiplied());
}

TEST_F(Pages, ColoursWithoutPicturesShareRingFifteen) {
    Page* done = take(pc_done);
    // Read between the two takes: the second colour has to move this same ring on by exactly one
    // place. The page still records the colour that was asked for, 500, and not the ring it came
    // from.
    const std::uint32_t at = Page::ringPosition(15);
    Page* other = take(static_cast<page_color>(500));
    EXPECT_EQ(Page::ringPosition(15), at + 1);
    EXPECT_NE(done, other);
    EXPECT_EQ(other->colour, 500);
}

TEST_F(Pages, AFullRingGivesUpAfterOneLap) {
    for (int i = 0; i < 8192; ++i) take(pc_slower);
    // The count takes no colour, so this also requires that no page of any other colour is in use
    // at this point.
    EXPECT_EQ(Page::countInUse(), 8192u);
    Page* extra = Page::getFree(pc_slower);  // must return, not loop for ever
    ASSERT_NE(extra, nullptr);
    // Even with the whole ring taken, the page comes back detached, so a caller can add its sprite
    // to a node as usual.
    EXPECT_EQ(extra->getSprite()->getParent(), nullptr);
}

TEST_F(Pages, FreeingNullOrEmptyPagesDoesNothing) {
    Page::FreePage(nullptr);
    // A page that never came from a pool. It is freed directly and through FreePage, and the test
    // passes if neither call crashes.
    Page empty;
    empty.dFree();
    Page::FreePage(&empty);
    SUCCEED();
}

TEST(PageGeometry, CellsDivideTheArea) {
    // The cell size is left in the globals page_dw and page_dh: 768 / 4 = 192 and 1280 / 4 = 320.
    // Three rows do not divide 1280 evenly, and the fraction is kept rather than rounded.
    __setPageWH(768, 1280, 4, 4);
    EXPECT_FLOAT_EQ(page_dw, 192);
    EXPECT_FLOAT_EQ(page_dh, 320);
    __setPageWH(720, 1280, 3, 3);
    EXPECT_FLOAT_EQ(page_dw, 240);
    EXPECT_NEAR(page_dh, 426.667, 0.001);
}

TEST(PageColours, RunThroughShufflesRepeatingTheLastAtEachRefill) {
    __rpage_color_reset();
    __kora__::h_rand_set_state(7);
    auto& perm = __kora__::hPermutation<401, 408>::getInstance();
    const page_color a = __rpage_color();
    // The order is copied after the first draw, which has filled the shared permutation, and
    // before the third, which refills it. Reading perm later would show a different shuffle.
    int first[8];
    for (std::size_t i = 0; i < 8; ++i) first[i] = perm[i];
    EXPECT_EQ(a, first[0]);
    EXPECT_EQ(__rpage_color(), first[1]);
    EXPECT_EQ(__rpage_color(), first[1]) << "a refill returns the previous colour once more";
    for (int i = 0; i < 100; ++i) {
        const int c = __rpage_color();
        ASSERT_GE(c, 401);
        ASSERT_LE(c, 408);
    }
}

TEST_F(Pages, TouchRingIsFourCentredRingsThatPulse) {
    engine::Scene* scene = engine::Scene::create();
    engine::Layer* ring = circle_action_node();
    scene->addChild(ring);
    runner.runScene(scene);
    EXPECT_EQ(ring->getContentSize(), engine::Size(128, 128));
    EXPECT_EQ(ring->getAnchorPoint(), engine::Vec2(0.5f, 0.5f));
    ASSERT_EQ(ring->getChildrenCount(), 4u);
    // Children are read by index below, so they must be in z-order first.
    ring->sortAllChildren();
    const std::vector<engine::Node*>& c = ring->getChildren();
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(c[static_cast<std::size_t>(i)]->getLocalZOrder(), i + 1);
        EXPECT_EQ(c[static_cast<std::size_t>(i)]->getPosition(), engine::Vec2(64, 64));
    }
    engine::Node* wave = c[2];
    engine::Node* shadow = c[3];
    EXPECT_EQ(static_cast<engine::Sprite*>(shadow)->getColor(), engine::Color3B(0, 0, 0));
    // The loop's actions take their first step in the frame after the ring starts: 0.2 s in.
    runner.stepFrames(12);
    // The wave grows from 0.3 by 2.2 over 0.5 s. At 0.2 s it is 0.4 of the way, which gives 0.3 +
    // 0.88 = 1.18. Its opacity has fallen by the same share: 255 * 0.6 = 153.
    EXPECT_NEAR(wave->getScale(), 0.3f + 2.2f * 0.2f / 0.5f, 0.1f);
    EXPECT_NEAR(wave->getOpacity(), 153, 12);
    EXPECT_FALSE(shadow->isVisible());
    // 12 + 7 = 19 frames are about 0.32 s. By then the shadow has appeared and is still close to
    // its starting scale.
    runner.stepFrames(7);
    EXPECT_TRUE(shadow->isVisible());
    EXPECT_NEAR(shadow->getScale(), 0.3f, 0.2f);
}

// What a ring shows: rotation, scale, opacity and visibility of each of its rings, in z-order.
std::vector<float> ringState(engine::Layer* ring) {
    // Sorting first keeps the values of two rings comparable place by place, five values for each
    // child.
    ring->sortAllChildren();
    std::vector<float> state;
    for (engine::Node* n : ring->getChildren())
        state.insert(state.end(), {n->getRotation(), n->getScaleX(), n->getScaleY(), static_cast<float>(n->getOpacity()),
                                   n->isVisible() ? 1.0f : 0.0f});
    return state;
}

TEST_F(Pages, PausedTouchRingStandsStillAndResumesWhereItStopped) {
    engine::Scene* scene = engine::Scene::create();
    engine::Layer* paused = circle_action_node();
    engine::Layer* running = circle_action_node();
    scene->addChild(paused);
    scene->addChild(running);
    runner.runScene(scene);
    runner.stepFrames(20);
    paused->pause();
    const std::vector<float> atPause = ringState(paused);
    runner.stepFrames(10);
    // The running ring is now 20 + 10 = 30 frames in. The paused one stopped at 20 and gets its
    // last 10 after resuming, so the two must match however long the pause was.
    const std::vector<float> thirtyFramesIn = ringState(running);
    runner.stepFrames(40);
    // Exact equality is meant: only the layer was paused, and no value of its children may drift
    // during the 50 frames since.
    EXPECT_EQ(ringState(paused), atPause) << "no part of a paused ring moves";
    paused->resume();
    runner.stepFrames(10);
    const std::vector<float> resumed = ringState(paused);
    ASSERT_EQ(resumed.size(), thirtyFramesIn.size());
    for (std::size_t i = 0; i < resumed.size(); ++i)
        EXPECT_NEAR(resumed[i], thirtyFramesIn[i], 0.01f) << "value " << i << ": thirty running frames in, like a ring never paused";
}

}  // namespace
