/*
 * Drives the scheduler with fixed time steps and checks which callbacks run, in which frame, in
 * what order and with what time value. The fixture owns one scheduler and four bare targets, and
 * its frame counter goes up before each update, so a callback can record the frame it ran in.
 * Callbacks capture test locals by reference and append to them, and the test compares the result
 * after the last frame. The later tests turn to ownership: schedulers released from inside a
 * callback, captures destroyed on removal, and removal triggered by such a destructor.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Ref.h"
#include "engine/runtime/Scheduler.h"

namespace {

using engine::Ref;
using engine::RefPtr;
using engine::Scheduler;

// Adds nothing to Ref. The tests need distinct addresses, because callbacks and timers are filed
// under their target.
struct Target : Ref {};

class SchedulerTest : public ::testing::Test {
protected:
    SchedulerTest() : scheduler(Scheduler::create()) {}
    // Lets go of the scheduler while the targets are still alive. Members are destroyed in reverse
    // order, so without the reset a to d would die before it. The pool also holds a reference to a
    // scheduler made by create(), hence the drain.
    ~SchedulerTest() override {
        scheduler.reset();
        engine::AutoreleasePool::instance().drain();
    }

    void frames(int n, float dt) {
        for (int i = 0; i < n; ++i) {
            // Raised before the update, so callbacks in the first pass see frame 1, not 0.
            ++frame;
            scheduler->update(dt);
        }
    }

    RefPtr<Scheduler> scheduler;
    int frame = 0;
    Target a, b, c, d;
};

TEST_F(SchedulerTest, PerFrameCallbacksRunSystemPriorityFirstThenAscendingThenArrival) {
    std::vector<std::string> order;
    auto note = [&](const char* name) { return [&order, name](float) { order.push_back(name); }; };
    // Arrival order is deliberately not the running order. The priorities 5, min+1, 0, system, 0
    // and -3 sort to system, min+1, -3, 0, 0, 5, and the tie at 0 goes to c because it was
    // scheduled before e.
    scheduler->scheduleUpdate(&a, 5, false, note("a:5"));
    scheduler->scheduleUpdate(&b, -2147483647, false, note("b:min+1"));
    scheduler->scheduleUpdate(&c, 0, false, note("c:0"));
    scheduler->scheduleUpdate(&d, Scheduler::kPrioritySystem, false, note("d:system"));
    Target e, f;
    scheduler->scheduleUpdate(&e, 0, false, note("e:0"));
    scheduler->scheduleUpdate(&f, -3, false, note("f:-3"));

    frames(1, 0.25f);
    EXPECT_EQ(order, (std::vector<std::string>{"d:system", "b:min+1", "f:-3", "c:0", "e:0", "a:5"}));
    // e and f are locals that die before the fixture's scheduler, so their entries have to be gone
    // before the test returns.
    scheduler->unscheduleAllForTarget(&e);
    scheduler->unscheduleAllForTarget(&f);
}

TEST_F(SchedulerTest, ReschedulingATargetReplacesItsCallbackAndPriority) {
    std::vector<std::string> order;
    scheduler->scheduleUpdate(&a, 0, false, [&](float) { order.push_back("a-old"); });
    scheduler->scheduleUpdate(&b, 1, false, [&](float) { order.push_back("b"); });
    // A second scheduleUpdate for the same target replaces the first. Priority 2 moves a from
    // before b to after it, and the count stays at 2 instead of growing to 3.
    scheduler->scheduleUpdate(&a, 2, false, [&](float) { order.push_back("a-new"); });
    frames(1, 0.25f);
    EXPECT_EQ(order, (std::vector<std::string>{"b", "a-new"}));
    EXPECT_EQ(scheduler->getUpdateCount(), 2u);
}

TEST_F(SchedulerTest, CallbackAddedDuringAPassFirstRunsInTheNextPass) {
    std::vector<int> aRuns, bRuns;
    scheduler->scheduleUpdate(&a, 0, false, [&](float) {
        aRuns.push_back(frame);
        if (frame == 1) {
            // Lower priority than the running one: it would come first if merged at once.
            scheduler->scheduleUpdate(&b, -1, false, [&](float) { bRuns.push_back(frame); });
            // The timer records the negated frame number, which tells its runs apart from those of
            // b's per-frame callback. The expected 2, -2 also shows that timers run after the
            // per-frame callbacks of the same pass.
            scheduler->schedule([&](float) { bRuns.push_back(-frame); }, &b, 0, false, "timer");
        }
    });
    frames(3, 0.25f);
    EXPECT_EQ(aRuns, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(bRuns, (std::vector<int>{2, -2, 3, -3}));
}

TEST_F(SchedulerTest, CallbackRemovedDuringAPassDoesNotRunLaterInThatPass) {
    std::vector<std::string> order;
    scheduler->scheduleUpdate(&a, 0, false, [&](float) {
        order.push_back("a");
        scheduler->unscheduleUpdate(&b);
        // Removes the timer of c alone. The one on d uses the same key "t" but another target, so
        // it still runs in both frames and is the one timer left at the end.
        scheduler->unschedule("t", &c);
        scheduler->unscheduleUpdate(&a);  // itself: finishes this run, never runs again
        order.push_back("a-end");
    });
    scheduler->scheduleUpdate(&b, 1, false, [&](float) { order.push_back("b"); });
    scheduler->schedule([&](float) { order.push_back("c"); }, &c, 0, false, "t");
    scheduler->schedule([&](float) { order.push_back("d"); }, &d, 0, false, "t");
    frames(2, 0.25f);
    EXPECT_EQ(order, (std::vector<std::string>{"a", "a-end", "d", "d"}));
    EXPECT_EQ(scheduler->getUpdateCount(), 0u);
    EXPECT_EQ(scheduler->getTimerCount(), 1u);
}

struct TimerCase {
    const char* name;
    float interval;
    // Counts the runs after the first, so 0 means one run and 2 means three.
    unsigned repeat;
    // Takes the place of the first interval and is not added to it. With interval 0.5, repeat 1
    // and delay 1.0 the runs fall at 1.0 s and 1.5 s, which are frames 4 and 6.
    float delay;
    std::vector<int> runFrames;  // frames (dt 0.25) in which the callback runs, over 12 frames
};

TEST_F(SchedulerTest, KeyedTimersFirstRunAndRepeatCount) {
    const unsigned forever = Scheduler::kRepeatForever;
    const std::vector<TimerCase> cases = {
        {"every frame", 0, forever, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {"once on the next frame", 0, 0, 0, {1}},
        {"every frame, three runs", 0, 2, 0, {1, 2, 3}},
        {"every frame after a delay", 0, 2, 1.0f, {4, 5, 6}},
        {"every half second", 0.5f, forever, 0, {2, 4, 6, 8, 10, 12}},
        {"every half second, repeat 2 runs 3 times", 0.5f, 2, 0, {2, 4, 6}},
        {"delay postpones the first run", 0.5f, 1, 1.0f, {4, 6}},
        {"once after a delay", 0.25f, 0, 0.75f, {3}},
        {"negative interval counts as 0", -1.0f, 1, 0, {1, 2}},
    };
    for (const TimerCase& tc : cases) {
        SCOPED_TRACE(tc.name);
        RefPtr<Scheduler> s(Scheduler::create());
        std::vector<int> runs;
        int f = 0;
        // f is captured by reference and is also the loop counter below, so the callback records
        // the frame being updated. Steps of 0.25 add up exactly in binary floating point, so no
        // run slips a frame through rounding.
        s->schedule([&](float) { runs.push_back(f); }, &a, tc.interval, tc.repeat, tc.delay, false, "k");
        for (f = 1; f <= 12; ++f) s->update(0.25f);
        EXPECT_EQ(runs, tc.runFrames);
        // A timer with a finite repeat count removes itself after its last run. All the finite
        // cases finish within the 12 frames, so just the endless ones are still scheduled.
        EXPECT_EQ(s->isScheduled("k", &a), tc.repeat == forever);
    }
}

TEST_F(SchedulerTest, TimerCallbackReceivesTheTimeItsRunStandsFor) {
    std::vector<float> seen;
    // Due at 1.0, 1.5, 2.0 and 2.5 s. The 2.0 s frame covers the first three, which receive 1.0,
    // 0.5 and 0.5, and the next 0.5 s frame brings the fourth and last run.
    scheduler->schedule([&](float t) { seen.push_back(t); }, &a, 0.5f, 3, 1.0f, false, "k");
    // With interval 0 there is nothing to catch up on: the callback runs once and gets the whole
    // frame time, 2.0, stored negated.
    scheduler->schedule([&](float t) { seen.push_back(-t); }, &b, 0, 0, 0, false, "k");
    frames(1, 2.0f);  // one long frame: the delay, then every interval that has passed
    EXPECT_EQ(seen, (std::vector<float>{1.0f, 0.5f, 0.5f, -2.0f}));
    frames(1, 0.5f);
    EXPECT_EQ(seen.back(), 0.5f);
    EXPECT_FALSE(scheduler->isScheduled("k", &a));
}

TEST_F(SchedulerTest, TimerCanRescheduleItsOwnKeyFromItsLastRun) {
    int runs = 0;
    // The function refers to itself by reference, so it can schedule itself again from inside its
    // run. Each timer has a single run, and the new one under the same key must survive the
    // removal of the finished one.
    std::function<void(float)> again = [&](float) {
        if (++runs < 3) scheduler->schedule(again, &a, 0, 0, 0, false, "once");
    };
    scheduler->schedule(again, &a, 0, 0, 0, false, "once");
    frames(5, 0.25f);
    EXPECT_EQ(runs, 3);
    EXPECT_FALSE(scheduler->isScheduled("once", &a));
}

TEST_F(SchedulerTest, SchedulingAnExistingKeyStartsTheTimerOver) {
    std::vector<int> runs;
    scheduler->schedule([&](float) { runs.push_back(frame); }, &a, 1.0f, false, "k");
    frames(3, 0.25f);
    // The first timer has 0.75 s behind it here. The replacement starts from zero and is due four
    // frames later, in frame 7, giving 107. Had the elapsed time carried over, it would have run
    // in frame 4 and recorded 104.
    scheduler->schedule([&](float) { runs.push_back(100 + frame); }, &a, 1.0f, false, "k");
    frames(4, 0.25f);
    EXPECT_EQ(runs, (std::vector<int>{107}));
    EXPECT_EQ(scheduler->getTimerCount(), 1u);
    // Keys are per target.
    scheduler->schedule([](float) {}, &b, 1.0f, false, "k");
    EXPECT_TRUE(scheduler->isScheduled("k", &a));
    EXPECT_TRUE(scheduler->isScheduled("k", &b));
    scheduler->unschedule("k", &a);
    EXPECT_FALSE(scheduler->isScheduled("k", &a));
    EXPECT_TRUE(scheduler->isScheduled("k", &b));
}

TEST_F(SchedulerTest, TimeScaleScalesEveryCallbackAndTimer) {
    std::vector<float> dts;
    int timerRuns = 0;
    scheduler->scheduleUpdate(&a, 0, false, [&](float dt) { dts.push_back(dt); });
    scheduler->schedule([&](float) { ++timerRuns; }, &b, 1.0f, false, "k");
    // Four frames of 0.25 s at scale 2 make 2.0 s of scheduler time, so the 1.0 s timer runs
    // twice. The later scale of 0.5 turns a 0.25 s frame into 0.125.
    scheduler->setTimeScale(2.0f);
    frames(4, 0.25f);
    EXPECT_EQ(timerRuns, 2);
    scheduler->setTimeScale(0.5f);
    frames(1, 0.25f);
    EXPECT_EQ(dts, (std::vector<float>{0.5f, 0.5f, 0.5f, 0.5f, 0.125f}));
}

TEST_F(SchedulerTest, PausedTargetStandsStillAndResumesWhereItStopped) {
    std::vector<int> updates, timer;
    scheduler->scheduleUpdate(&a, 0, false, [&](float) { updates.push_back(frame); });
    scheduler->schedule([&](float) { timer.push_back(frame); }, &a, 0.5f, false, "k");
    frames(1, 0.25f);  // timer half way
    scheduler->pauseTarget(&a);
    EXPECT_TRUE(scheduler->isTargetPaused(&a));
    // Frames 2 to 5 pass while paused and do not count for the timer. It keeps its 0.25 s, reaches
    // 0.5 s in frame 6 and is only half way again in frame 7.
    frames(4, 0.25f);
    scheduler->resumeTarget(&a);
    EXPECT_FALSE(scheduler->isTargetPaused(&a));
    frames(2, 0.25f);
    EXPECT_EQ(updates, (std::vector<int>{1, 6, 7}));
    EXPECT_EQ(timer, (std::vector<int>{6}));
}

TEST_F(SchedulerTest, FirstScheduleSetsTheTargetsPausedStateLaterOnesFollowIt) {
    int runs = 0;
    // This first call makes the target paused. The two calls after it pass false, which does not
    // wake the target, so nothing runs until resumeTarget starts all three together.
    scheduler->schedule([&](float) { ++runs; }, &a, 0, true, "first");
    scheduler->schedule([&](float) { ++runs; }, &a, 0, false, "second");
    scheduler->scheduleUpdate(&a, 0, false, [&](float) { ++runs; });
    EXPECT_TRUE(scheduler->isTargetPaused(&a));
    frames(2, 0.25f);
    EXPECT_EQ(runs, 0);
    scheduler->resumeTarget(&a);
    frames(1, 0.25f);
    EXPECT_EQ(runs, 3);
    // Nothing scheduled: pausing leaves no trace.
    scheduler->pauseTarget(&b);
    EXPECT_FALSE(scheduler->isTargetPaused(&b));
}

TEST_F(SchedulerTest, PausingInsideACallbackStopsTheRestOfThatTargetsRunsThisFrame) {
    int timerRuns = 0;
    scheduler->schedule([&](float) {
        // The pause has to be noticed between two runs of the same timer, not just between frames,
        // or the count would reach 4.
        if (++timerRuns == 2) scheduler->pauseTarget(&a);
    }, &a, 0.25f, false, "k");
    frames(1, 1.0f);  // four intervals passed, the second run pauses
    EXPECT_EQ(timerRuns, 2);
}

// A subclass installed as a runner's scheduler caps a long frame, as the framework does after a
// stall.
class CappedScheduler : public Scheduler {
public:
    // The comparison is strict: a step of exactly 0.2 passes unchanged, while 2.0 becomes 1/60.
    void update(float dt) override { Scheduler::update(dt > 0.2f ? 1.0f / 60.0f : dt); }
};

TEST_F(SchedulerTest, SubclassCanAdjustTheStepOfEverything) {
    RefPtr<Scheduler> capped(new CappedScheduler());
    // The RefPtr has taken a reference of its own, so the one that came with new is given back
    // here and the RefPtr is the sole owner.
    capped->release();
    std::vector<float> dts;
    capped->scheduleUpdate(&a, 0, false, [&](float dt) { dts.push_back(dt); });
    // Calling through the base pointer checks that update is dispatched virtually, as it would be
    // for code that knows just Scheduler.
    Scheduler* asBase = capped.get();
    asBase->update(2.0f);
    asBase->update(0.2f);
    EXPECT_EQ(dts, (std::vector<float>{1.0f / 60.0f, 0.2f}));
}

TEST_F(SchedulerTest, PrivateSchedulerTickedByTheGlobalOneWithItsOwnTimeScale) {
    RefPtr<Scheduler> board(Scheduler::create());
    Scheduler* boardScheduler = board.get();
    // A scheduler can itself be a target, so pausing it in the outer one stops everything it
    // drives. Only frames 1 and 5 reach the board, each as 0.25 * 1.5 = 0.375.
    scheduler->scheduleUpdate(boardScheduler, -2147483647, false,
                              [boardScheduler](float dt) { boardScheduler->update(dt); });
    std::vector<float> dts;
    board->scheduleUpdate(&a, 0, false, [&](float dt) { dts.push_back(dt); });
    board->setTimeScale(1.5f);
    frames(1, 0.25f);
    scheduler->pauseTarget(boardScheduler);  // the board left the scene
    frames(3, 0.25f);
    scheduler->resumeTarget(boardScheduler);
    frames(1, 0.25f);
    EXPECT_EQ(dts, (std::vector<float>{0.375f, 0.375f}));
    scheduler->unscheduleAllForTarget(boardScheduler);
}

TEST_F(SchedulerTest, CallbackMayDropTheLastReferenceToTheScheduler) {
    auto* owned = Scheduler::create();
    owned->retain();
    engine::AutoreleasePool::instance().drain();  // only our reference is left
    int after = 0;
    // Drops the last reference in the middle of the pass. The callback of b comes later in that
    // pass and is still expected to run, so update has to keep its scheduler alive until it is
    // done.
    owned->scheduleUpdate(&a, 0, false, [owned](float) { owned->release(); });
    owned->scheduleUpdate(&b, 1, false, [&after](float) { ++after; });
    owned->update(0.25f);  // must not touch freed memory (checked under ASan)
    EXPECT_EQ(after, 1);
}

// Held through a shared_ptr in the captures below, because a std::function may be copied. The
// count then goes up once per callback, when its last copy is gone.
struct DestructionCounter {
    explicit DestructionCounter(int* count) : count_(count) {}
    ~DestructionCounter() { ++*count_; }
    int* count_;
};

TEST_F(SchedulerTest, RemovedAndLeftoverCallbacksAreDestroyed) {
    int destroyed = 0;
    {
        RefPtr<Scheduler> s(Scheduler::create());
        auto counter = [&] { return std::make_shared<DestructionCounter>(&destroyed); };
        s->schedule([held = counter()](float) {}, &a, 0, 0, 0, false, "once");
        s->schedule([held = counter()](float) {}, &b, 1.0f, 0, 0, true, "paused forever");
        s->scheduleUpdate(&c, 0, false, [held = counter()](float) {});
        s->update(0.25f);
        EXPECT_EQ(destroyed, 1);  // the one-shot is gone after its run
        s->unscheduleUpdate(&c);
        EXPECT_EQ(destroyed, 2);
        // Gives up the pool's reference inside the block, so that s holds the last one and the
        // scheduler dies at the closing brace.
        engine::AutoreleasePool::instance().drain();
    }
    EXPECT_EQ(destroyed, 3);  // the paused timer went with the scheduler
}

TEST_F(SchedulerTest, DestroyingACallbackMayUnscheduleOthers) {
    // A capture whose destructor unschedules another target, as an object holding its own
    // schedule does when it dies.
    struct Unscheduler {
        Unscheduler(Scheduler* s, Ref* o) : scheduler(s), other(o) {}
        Scheduler* scheduler;
        Ref* other;
        ~Unscheduler() { scheduler->unscheduleAllForTarget(other); }
    };
    int bRuns = 0;
    scheduler->scheduleUpdate(&b, 0, false, [&](float) { ++bRuns; });
    auto holder = std::make_shared<Unscheduler>(scheduler.get(), &b);
    scheduler->schedule([holder](float) {}, &a, 0, 0, 0, false, "once");
    // Leaves the timer's callback as the sole owner, so ~Unscheduler runs when the scheduler
    // discards the finished one-shot in frame 1. By then b has run once, and removing it re-enters
    // the scheduler during its own clean-up.
    holder.reset();
    frames(2, 0.25f);
    EXPECT_EQ(bRuns, 1);
    EXPECT_EQ(scheduler->getUpdateCount(), 0u);
    EXPECT_EQ(scheduler->getTimerCount(), 0u);
}

TEST_F(SchedulerTest, UnscheduleAllStopsEverythingAlsoFromInsideAPass) {
    int runs = 0;
    scheduler->scheduleUpdate(&a, 0, false, [&](float) {
        ++runs;
        // Empties the scheduler from inside its first callback. b and the timer on c were still
        // due in this pass and must be skipped, which leaves runs at 1.
        scheduler->unscheduleAll();
    });
    scheduler->scheduleUpdate(&b, 1, false, [&](float) { ++runs; });
    scheduler->schedule([&](float) { ++runs; }, &c, 0, false, "k");
    frames(3, 0.25f);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(scheduler->getUpdateCount(), 0u);
    EXPECT_EQ(scheduler->getTimerCount(), 0u);
    EXPECT_FALSE(scheduler->isUpdateScheduled(&a));
}

}  // namespace
