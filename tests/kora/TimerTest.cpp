// The node timer: frame counting, ordering against other per-frame work, the deferral rules of
// both registries, scheduler replacement and the end of the run.

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "engine/runtime/HeadlessRunner.h"
#include "engine/runtime/SceneRunner.h"
#include "engine/runtime/Scheduler.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "kora/hTimer.h"

namespace {

using namespace __kora__;

class TimerTest : public ::testing::Test {
protected:
    engine::SceneRunner& runner() { return engine::SceneRunner::instance(); }
    // Each test gets its own runner, and with it a timer that starts at frame 0.
    engine::HeadlessRunner headless_;
    std::vector<std::string> log_;
};

TEST_F(TimerTest, IsTheNotificationNodeAndCountsFrames) {
    hTimer* timer = hTimer::getInstance();
    EXPECT_EQ(hTimer::getInstance(), timer);
    EXPECT_EQ(runner().getNotificationNode(), timer);
    // Being the runner's notification node is what keeps the timer alive; the tests hold plain
    // pointers to it.
    EXPECT_EQ(timer->referenceCount(), 1u);  // the runner's
    EXPECT_EQ(timer->_frames, 0u);

    // `_dt` is the length of the last step and `_time` the sum: 3 * 0.25 = 0.75.
    headless_.stepFrames(3, 0.25f);
    EXPECT_EQ(timer->_frames, 3u);
    EXPECT_FLOAT_EQ(timer->_dt, 0.25f);
    EXPECT_FLOAT_EQ(timer->_time, 0.75f);
}

TEST_F(TimerTest, TicksBeforeOtherPerFrameCallbacks) {
    // Registered first on purpose, so that only the priority can put the timer in front.
    engine::RefPtr<engine::Node> early(engine::Node::create());
    std::vector<std::uint32_t> seen;
    // Lower priorities run earlier. Seeing 1 in the first frame means that the timer had already
    // counted it when this callback ran.
    runner().getScheduler()->scheduleUpdate(early.get(), INT_MIN + 2, false, [&](float) {
        seen.push_back(hTimer::getInstance()->_frames);
    });
    hTimer* timer = hTimer::getInstance();
    headless_.stepFrames(2);
    EXPECT_EQ(seen, (std::vector<std::uint32_t>{1, 2}));
    EXPECT_EQ(timer->_frames, 2u);
    // The callback refers to the local `seen`, so it must be taken out before the test body ends.
    runner().getScheduler()->unscheduleUpdate(early.get());
}

TEST_F(TimerTest, KeepsTickingWhenTheRunnerSwapsItsScheduler) {
    hTimer* timer = hTimer::getInstance();
    headless_.stepFrames(1);
    // The runner drops its old scheduler below; this reference lets the test still question it
    // afterwards.
    engine::RefPtr<engine::Scheduler> old(runner().getScheduler());
    engine::Scheduler* replacement = engine::Scheduler::create();
    runner().setScheduler(replacement);
    headless_.stepFrames(2);
    // One frame before the swap and two after: the count carries on, and the timer has moved over
    // instead of being registered with both.
    EXPECT_EQ(timer->_frames, 3u);
    EXPECT_TRUE(replacement->isUpdateScheduled(timer));
    EXPECT_FALSE(old->isUpdateScheduled(timer));
}

TEST_F(TimerTest, EntryAddedDuringThePassFirstRunsNextFrame) {
    hTimer* timer = hTimer::getInstance();
    int owner = 0;
    int added = 0;
    timer->auto_func(&owner, [&] {
        log_.push_back("outer");
        // The frame number has gone up before the callbacks run, so it is 1 during the first pass
        // and the inner entry is filed just once.
        if (timer->_frames == 1) timer->auto_func(&owner, [&] { ++added; log_.push_back("inner"); });
    });
    headless_.stepFrames(1);
    EXPECT_EQ(added, 0);
    // The new entry waits outside the registry, so the count still shows the outer one alone.
    EXPECT_EQ(timer->countFor(&owner), 1);
    // Waiting entries are filed before this pass and go behind the owner's earlier ones, so
    // "inner" comes after "outer".
    headless_.stepFrames(1);
    EXPECT_EQ(added, 1);
    EXPECT_EQ(log_, (std::vector<std::string>{"outer", "outer", "inner"}));
}

TEST_F(TimerTest, EntryRemovedDuringThePassStillRunsForTheRestOfIt) {
    hTimer* timer = hTimer::getInstance();
    // Owners run in ascending address order: a before b.
    int owners[2] = {0, 0};
    // Elements of one array have ascending addresses, which separate variables would not promise.
    int* a = &owners[0];
    int* b = &owners[1];
    int bRuns = 0;
    timer->auto_func(b, [&] { ++bRuns; });
    // `a` runs first and asks for the removal of `b`, whose turn in the same pass is still to
    // come.
    timer->auto_func(a, [&] { timer->free_func(b); });
    headless_.stepFrames(1);
    EXPECT_EQ(bRuns, 1);                 // removed during the pass, still ran afterwards in it
    EXPECT_EQ(timer->countFor(b), 1);    // the removal waits for the next update
    // The removal is carried out before this pass calls anyone, so `b` does not run again. A count
    // of -1 means that the owner is not filed at all.
    headless_.stepFrames(1);
    EXPECT_EQ(bRuns, 1);
    EXPECT_EQ(timer->countFor(b), -1);
}

TEST_F(TimerTest, OwnersRunInAddressOrderAndEntriesInFilingOrder) {
    hTimer* timer = hTimer::getInstance();
    int owners[2] = {0, 0};
    // Filed as b1, a1, b2, a2, so neither pure filing order nor reverse order could give the
    // expected log.
    timer->auto_func(&owners[1], [&] { log_.push_back("b1"); });
    timer->auto_func(&owners[0], [&] { log_.push_back("a1"); });
    timer->auto_func(&owners[1], [&] { log_.push_back("b2"); });
    timer->auto_func(&owners[0], [&] { log_.push_back("a2"); });
    headless_.stepFrames(1);
    EXPECT_EQ(log_, (std::vector<std::string>{"a1", "a2", "b1", "b2"}));
}

TEST_F(TimerTest, FreeByTagKeepsTheOwnerAndFreeByOwnerDropsIt) {
    hTimer* timer = hTimer::getInstance();
    int owner = 0;
    int runs = 0;
    // Each callback adds a different power of ten, so the sum tells which ones ran: 10 means that
    // both entries with tag 1 are gone.
    timer->auto_func(&owner, [&] { runs += 1; }, 1);
    timer->auto_func(&owner, [&] { runs += 10; }, 2);
    timer->auto_func(&owner, [&] { runs += 100; }, 1);
    // No pass is running, so the removal shows in the count at once.
    timer->free_func(&owner, 1);
    EXPECT_EQ(timer->countFor(&owner), 1);
    headless_.stepFrames(1);
    EXPECT_EQ(runs, 10);
    timer->free_func(&owner, 2);
    EXPECT_EQ(timer->countFor(&owner), 0);  // still filed, with an empty list
    timer->free_func(&owner);
    EXPECT_EQ(timer->countFor(&owner), -1);
    timer->free_func(&owner);     // nothing filed: nothing happens
    timer->free_func(&owner, 7);
}

TEST_F(TimerTest, DrawPassRunsAfterTheSceneAndDefersItsOwnRemovals) {
    hTimer* timer = hTimer::getInstance();
    int owner = 0;
    timer->auto_func(&owner, [&] { log_.push_back("update"); });
    // The draw pass has a registry of its own; the same owner can be in both, and freeing it here
    // leaves its update entry in place.
    timer->auto_ends(&owner, [&] {
        log_.push_back("draw");
        timer->free_ends(&owner);
    });
    headless_.stepFrames(1);
    EXPECT_EQ(timer->endsOwnerCount(), 1u);  // removed at the next draw
    // The waiting removal is carried out before the draw callbacks, so the second frame logs
    // "update" without "draw".
    headless_.stepFrames(1);
    EXPECT_EQ(timer->endsOwnerCount(), 0u);
    EXPECT_EQ(log_, (std::vector<std::string>{"update", "draw", "update"}));
}

// Records its destruction in a shared log.
class Witness : public engine::Ref {
public:
    // The log is written to from the destructor, so it must outlive the object.
    Witness(std::vector<std::string>* log, std::string name) : log_(log), name_(std::move(name)) {}
    ~Witness() override { log_->push_back("release " + name_); }

private:
    std::vector<std::string>* log_;
    std::string name_;
};

TEST_F(TimerTest, EndOfRunReleasesKeepsThenRunsExitsWithoutRunningCallbacks) {
    hTimer* timer = hTimer::getInstance();
    int owner = 0;
    timer->auto_func(&owner, [&] { log_.push_back("callback"); });
    auto* kept = new Witness(&log_, "kept");
    timer->_onexit_release(kept);
    // Gives up the reference from `new`, which leaves the timer as the sole owner. The release in
    // the log is then the timer's doing.
    kept->release();
    // Exit entries are filed straight into the list as owner, function and tag, and they run in
    // that order of filing once the kept objects are released.
    timer->_exits.emplace_back(&owner, [&](int*) { log_.push_back("exit 1"); }, -1);
    timer->_exits.emplace_back(&owner, [&](int*) {
        log_.push_back("exit 2");
        EXPECT_EQ(hTimer::peekInstance(), timer);  // cleared only at the very end
    }, -1);

    // No frame has been stepped, so "callback" in the log would mean that ending the run had
    // called the update entries.
    headless_.reset();
    EXPECT_EQ(hTimer::peekInstance(), nullptr);
    EXPECT_EQ(log_, (std::vector<std::string>{"release kept", "exit 1", "exit 2"}));

    // A new timer starts from zero.
    EXPECT_EQ(hTimer::getInstance()->_frames, 0u);
}

TEST_F(TimerTest, EmptyCallbackIsIgnored) {
    hTimer* timer = hTimer::getInstance();
    int owner = 0;
    timer->auto_func(&owner, std::function<void()>());
    // The owner is not filed either: -1, where an owner with an empty list would give 0.
    EXPECT_EQ(timer->countFor(&owner), -1);
    hTimer_Seleor empty(&owner, std::function<void(int*)>(), -1);
    // An empty function must stay recognisable as empty; wrapped in a callable, it would throw
    // when the entry's turn came.
    EXPECT_FALSE(empty.func);
    headless_.stepFrames(1);
}

}  // namespace
