#pragma once
// The frame clock of the engine: per-frame callbacks ordered by priority and keyed timers.
//
// Each frame the owner calls `update(dt)` once. The scheduler scales dt by its time scale, runs
// every per-frame callback (lowest priority number first; `kPrioritySystem` before everything,
// equal priorities in the order they were scheduled), then every keyed timer that is due, in the
// order the timers were scheduled.
//
// Scheduling and unscheduling are safe at any time, also from inside a callback: a callback added
// during a pass first runs in the next pass, and a callback removed during a pass does not run
// later in that pass. A callback that is running when it is removed finishes normally.
//
// Targets are raw `Ref*` and are not retained: an object that schedules on a target must
// unschedule it (`unscheduleAllForTarget`) before the target dies; nodes do so in cleanup and in
// their destructor. Pausing is per target: it applies to the target's per-frame callback and to
// all its timers. Pausing a target that has nothing scheduled has no lasting effect; the paused
// flag of the first schedule call of a target sets its state, later calls follow that state.
//
// A scheduler is itself a Ref, so it can be the target of another scheduler: a node with a private
// clock registers the private scheduler's `update` on the global one and pauses it as a target.
// All times are seconds. The per-frame pass does not allocate once its containers have grown.

#include <climits>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

class Scheduler : public Ref {
public:
    /// Priority of the engine's own per-frame work (the action manager); runs before all others.
    static constexpr int kPrioritySystem = INT_MIN;
    /// Repeat count of a timer that runs until it is unscheduled.
    static constexpr unsigned kRepeatForever = UINT_MAX;

    /// A new scheduler with time scale 1 (autoreleased).
    static Scheduler* create();

    ~Scheduler() override;

    /// Advances the clock by `dt` seconds (times the time scale) and runs what is due. Subclasses
    /// may override it to adjust dt and then call Scheduler::update. A call made from inside this
    /// scheduler's own pass is ignored.
    virtual void update(float dt);

    /// Time scale applied to every dt given to `update`; 1 is real time, 0.5 half speed.
    void setTimeScale(float scale) { timeScale_ = scale; }
    float getTimeScale() const { return timeScale_; }

    // --- Per-frame callbacks: at most one per target ---

    /// Calls `callback(dt)` every frame for `target`, ordered by `priority` (ascending). A target
    /// that already has a per-frame callback gets the new callback and priority instead.
    void scheduleUpdate(Ref* target, int priority, bool paused, std::function<void(float)> callback);
    /// Removes the per-frame callback of `target`, if any.
    void unscheduleUpdate(Ref* target);
    /// True when `target` has a per-frame callback.
    bool isUpdateScheduled(Ref* target) const;

    // --- Keyed timers: any number per target, one per (key, target) ---

    /// Runs `callback` for `target` under `key`: first after `delay` seconds when delay > 0, else
    /// after `interval` seconds; then every `interval` seconds (every frame when interval is 0).
    /// It runs `repeat` + 1 times in all, or until unscheduled when repeat is kRepeatForever.
    /// The callback receives the time its run stands for: the delay for the delayed first run,
    /// the interval for interval runs, the frame's dt when the interval is 0. A frame longer than
    /// the interval runs the callback once for every interval that has passed.
    /// A timer that already exists under (key, target) is replaced and starts over.
    void schedule(std::function<void(float)> callback, Ref* target, float interval, unsigned repeat,
                  float delay, bool paused, const std::string& key);
    /// Same with repeat forever and no delay.
    void schedule(std::function<void(float)> callback, Ref* target, float interval, bool paused,
                  const std::string& key);
    /// Removes the timer (key, target), if any.
    void unschedule(const std::string& key, Ref* target);
    /// True when the timer (key, target) exists and has runs left.
    bool isScheduled(const std::string& key, Ref* target) const;

    /// Removes the per-frame callback and every timer of `target`.
    void unscheduleAllForTarget(Ref* target);
    /// Removes every per-frame callback and timer of every target.
    void unscheduleAll();

    // --- Pausing by target ---

    /// Stops the per-frame callback and timers of `target` from running (time does not pass).
    void pauseTarget(Ref* target);
    /// Lets them run again.
    void resumeTarget(Ref* target);
    /// True when `target` has something scheduled and is paused.
    bool isTargetPaused(Ref* target) const;

    /// Number of live per-frame callbacks and timers (for tests and statistics).
    std::size_t getUpdateCount() const { return liveUpdates_; }
    std::size_t getTimerCount() const { return liveTimers_; }

protected:
    Scheduler();

private:
    struct TargetRecord;

    struct UpdateEntry {
        Ref* target = nullptr;
        TargetRecord* record = nullptr;
        int priority = 0;
        bool dead = false;
        std::function<void(float)> callback;
    };

    struct TimerEntry {
        Ref* target = nullptr;
        TargetRecord* record = nullptr;
        std::string key;
        double interval = 0;
        double delay = 0;
        double elapsed = 0;
        unsigned repeat = 0;
        unsigned runs = 0;
        bool useDelay = false;
        bool dead = false;
        std::function<void(float)> callback;
    };

    struct TargetRecord {
        bool paused = false;
        UpdateEntry* update = nullptr;      // the live per-frame entry, if any
        std::vector<TimerEntry*> timers;    // the live timers
    };

    TargetRecord& recordFor(Ref* target, bool paused);
    TargetRecord* findRecord(Ref* target) const;
    void dropRecordIfEmpty(Ref* target, TargetRecord* record);
    void killUpdate(UpdateEntry* entry);
    void killTimer(TimerEntry* entry);
    void runTimer(TimerEntry* entry, double dt);
    void insertUpdate(UpdateEntry* entry);
    void purgeDead();

    UpdateEntry* newUpdateEntry();
    TimerEntry* newTimerEntry();

    float timeScale_ = 1.0f;
    bool inPass_ = false;
    bool hasDead_ = false;
    bool purging_ = false;
    bool destroying_ = false;
    std::size_t liveUpdates_ = 0;
    std::size_t liveTimers_ = 0;

    std::vector<UpdateEntry*> updates_;        // sorted by priority, then arrival
    std::vector<TimerEntry*> timers_;          // arrival order
    std::vector<UpdateEntry*> pendingUpdates_; // added during a pass
    std::vector<TimerEntry*> pendingTimers_;
    std::vector<UpdateEntry*> freeUpdates_;    // recycled entries
    std::vector<TimerEntry*> freeTimers_;
    std::vector<UpdateEntry*> deadUpdates_;    // being recycled by purgeDead
    std::vector<TimerEntry*> deadTimers_;
    std::unordered_map<Ref*, TargetRecord> records_;
    // Records of targets that left, kept for the next new target so that scheduling allocates
    // nothing once the number of targets has been reached before.
    std::vector<std::unordered_map<Ref*, TargetRecord>::node_type> spareRecords_;
};

}  // namespace engine
