/*
 * Runs per-frame callbacks and keyed timers from flat lists of entries, and finds a target's own
 * entries through one record per target. Scheduling makes or recycles an entry, links it to the
 * record and puts it in the run list, or in a pending list while a pass is running. Removing
 * unlinks the entry from its record and marks it dead; purgeDead later takes it out of the run
 * list, destroys its callback and keeps the entry for reuse. Foreign code runs both when a
 * callback is called and when one is destroyed, so the methods finish their own changes before
 * they purge.
 */
#include "engine/runtime/Scheduler.h"

#include <algorithm>
#include <cmath>

#include "engine/runtime/Log.h"

namespace engine {

namespace {

// A negative or non-finite interval or delay behaves as 0.
double sanitizeSeconds(float seconds) {
    return std::isfinite(seconds) && seconds > 0 ? static_cast<double>(seconds) : 0.0;
}

// Moves the dead entries of `entries` to `dead`, keeping the order of the others.
template <typename Entry>
void compact(std::vector<Entry*>& entries, std::vector<Entry*>& dead) {
    // Compacts in place: the write index never passes the read position, so no entry is
    // overwritten before it has been looked at. With A, dead B, C the list becomes A, C and B goes
    // to `dead`.
    std::size_t kept = 0;
    for (Entry* entry : entries) {
        if (entry->dead) {
            dead.push_back(entry);
        } else {
            entries[kept++] = entry;
        }
    }
    entries.resize(kept);
}

}  // namespace

Scheduler::Scheduler() {
    updates_.reserve(64);
    timers_.reserve(64);
    pendingUpdates_.reserve(16);
    pendingTimers_.reserve(16);
}

Scheduler* Scheduler::create() {
    auto* scheduler = new Scheduler();
    scheduler->autorelease();
    return scheduler;
}

Scheduler::~Scheduler() {
    // Makes update and both schedule calls return at once, so code run by a dying callback cannot
    // add entries that nobody would delete.
    destroying_ = true;
    // Take everything out first: a callback's captures may call back into this scheduler while
    // they are destroyed, and must find it empty.
    std::vector<UpdateEntry*> updates;
    std::vector<TimerEntry*> timers;
    updates.swap(updates_);
    timers.swap(timers_);
    updates.insert(updates.end(), pendingUpdates_.begin(), pendingUpdates_.end());
    timers.insert(timers.end(), pendingTimers_.begin(), pendingTimers_.end());
    updates.insert(updates.end(), freeUpdates_.begin(), freeUpdates_.end());
    timers.insert(timers.end(), freeTimers_.begin(), freeTimers_.end());
    pendingUpdates_.clear();
    pendingTimers_.clear();
    freeUpdates_.clear();
    freeTimers_.clear();
    records_.clear();
    for (UpdateEntry* entry : updates) delete entry;
    for (TimerEntry* entry : timers) delete entry;
}

// ---------------------------------------------------------------------------------------------
// The frame pass

void Scheduler::update(float dt) {
    // A nested call would walk the same lists again and merge the pending entries under the outer
    // loop, so it is dropped, not queued.
    if (inPass_ || destroying_) return;
    retain();  // a callback may drop the last reference to this scheduler
    inPass_ = true;
    // Read once per pass: a callback that changes the time scale affects the next pass, not the
    // rest of this one.
    const float scaled = dt * timeScale_;

    // Entries added during the pass wait in the pending lists, so these sizes do not change;
    // removed entries stay in place, marked dead, until the pass is over.
    for (std::size_t i = 0; i < updates_.size(); ++i) {
        UpdateEntry* entry = updates_[i];
        // `dead` must be tested first. The record of a dead entry may already be destroyed by
        // unscheduleAll, or handed to another target by recordFor.
        if (entry->dead || entry->record->paused) continue;
        entry->callback(scaled);
    }
    for (std::size_t i = 0; i < timers_.size(); ++i) {
        TimerEntry* entry = timers_[i];
        if (entry->dead || entry->record->paused) continue;
        runTimer(entry, scaled);
    }

    // Cleared before the cleanup below, because purgeDead does nothing during a pass. An entry
    // that was added and removed within the same pass is merged while dead and then purged with
    // the others.
    inPass_ = false;
    for (UpdateEntry* entry : pendingUpdates_) insertUpdate(entry);
    pendingUpdates_.clear();
    timers_.insert(timers_.end(), pendingTimers_.begin(), pendingTimers_.end());
    pendingTimers_.clear();
    purgeDead();
    // Must stay the last statement: it may delete this scheduler.
    release();
}

void Scheduler::runTimer(TimerEntry* entry, double dt) {
    // Time is added only here, and update skips paused targets, so a paused timer does not age. If
    // the callback pauses its own target in the middle of catching up, the time left in `elapsed`
    // is kept and worked off after the resume.
    entry->elapsed += dt;
    // Runs once per interval that has passed; stops early when the callback removes or pauses it.
    while (!entry->dead && !entry->record->paused) {
        float argument;
        bool lastOfFrame = false;
        if (entry->useDelay) {
            // Delay 1, interval 0.5 and 1.75 seconds elapsed: the delayed run gets 1 and leaves
            // 0.75, the next turn of the loop makes an interval run with 0.5, and 0.25 stays for
            // the next frame.
            if (entry->elapsed < entry->delay) return;
            argument = static_cast<float>(entry->delay);
            entry->elapsed -= entry->delay;
            entry->useDelay = false;
            // Without an interval the leftover time cannot be divided into runs, so the frame ends
            // here for this timer; from the next frame on it runs once per frame.
            lastOfFrame = entry->interval <= 0;
        } else if (entry->interval <= 0) {
            argument = static_cast<float>(dt);
            entry->elapsed = 0;
            // Ends the loop after one run; with an interval of 0 nothing else would stop it.
            lastOfFrame = true;
        } else {
            if (entry->elapsed < entry->interval) return;
            argument = static_cast<float>(entry->interval);
            // Subtracts instead of resetting to 0, so the remainder carries over and the runs do
            // not drift from the clock.
            entry->elapsed -= entry->interval;
        }
        ++entry->runs;
        // `repeat` counts the runs after the first: with repeat 2, the third run makes 3 > 2 and
        // is the last.
        const bool finished = entry->repeat != kRepeatForever && entry->runs > entry->repeat;
        // Removed before its last run, so the callback may schedule the same key again.
        if (finished) killTimer(entry);
        // The entry may be dead by now, but it is still valid: purgeDead waits for the end of the
        // pass, so neither the entry nor the running callback is destroyed or recycled here.
        entry->callback(argument);
        if (finished || lastOfFrame) return;
    }
}

// ---------------------------------------------------------------------------------------------
// Per-frame callbacks

void Scheduler::scheduleUpdate(Ref* target, int priority, bool paused,
                               std::function<void(float)> callback) {
    if (destroying_) return;
    if (!callback) {
        logLine("Scheduler::scheduleUpdate: empty callback ignored");
        return;
    }
    // `paused` counts only when this makes a new record; an existing record keeps its state.
    TargetRecord& record = recordFor(target, paused);
    if (record.update) killUpdate(record.update);
    UpdateEntry* entry = newUpdateEntry();
    entry->target = target;
    entry->record = &record;
    entry->priority = priority;
    entry->callback = std::move(callback);
    record.update = entry;
    ++liveUpdates_;
    if (inPass_) {
        pendingUpdates_.push_back(entry);
    } else {
        insertUpdate(entry);
    }
    // Comes last so that the replaced callback is destroyed when the new entry is fully in place,
    // since its destructors may call back into the scheduler.
    purgeDead();
}

void Scheduler::unscheduleUpdate(Ref* target) {
    TargetRecord* record = findRecord(target);
    if (!record || !record->update) return;
    killUpdate(record->update);
    dropRecordIfEmpty(target, record);
    purgeDead();
}

bool Scheduler::isUpdateScheduled(Ref* target) const {
    const TargetRecord* record = findRecord(target);
    return record && record->update;
}

void Scheduler::insertUpdate(UpdateEntry* entry) {
    // After every entry of the same priority: equal priorities run in arrival order.
    auto at = std::upper_bound(updates_.begin(), updates_.end(), entry->priority,
                               [](int priority, const UpdateEntry* e) { return priority < e->priority; });
    // Into priorities 0, 0, 5 a new 0 goes at index 2, before the 5.
    updates_.insert(at, entry);
}

// ---------------------------------------------------------------------------------------------
// Keyed timers

void Scheduler::schedule(std::function<void(float)> callback, Ref* target, float interval,
                         unsigned repeat, float delay, bool paused, const std::string& key) {
    if (destroying_) return;
    if (!callback) {
        logLine("Scheduler::schedule: empty callback for key \"%s\" ignored",
                     key.c_str());
        return;
    }
    TargetRecord& record = recordFor(target, paused);
    for (TimerEntry* existing : record.timers) {
        if (existing->key == key) {
            killTimer(existing);
            // Leaving the loop is required: killTimer has just erased from the vector being
            // walked. One match is enough, as a key occurs at most once per record.
            break;
        }
    }
    TimerEntry* entry = newTimerEntry();
    entry->target = target;
    entry->record = &record;
    entry->key = key;
    entry->interval = sanitizeSeconds(interval);
    entry->delay = sanitizeSeconds(delay);
    // Without a delay the first run waits a full interval, or comes in the next pass when the
    // interval is 0 too.
    entry->useDelay = entry->delay > 0;
    entry->repeat = repeat;
    entry->callback = std::move(callback);
    record.timers.push_back(entry);
    ++liveTimers_;
    if (inPass_) {
        pendingTimers_.push_back(entry);
    } else {
        timers_.push_back(entry);
    }
    purgeDead();
}

void Scheduler::schedule(std::function<void(float)> callback, Ref* target, float interval, bool paused,
                         const std::string& key) {
    schedule(std::move(callback), target, interval, kRepeatForever, 0.0f, paused, key);
}

void Scheduler::unschedule(const std::string& key, Ref* target) {
    TargetRecord* record = findRecord(target);
    if (!record) return;
    for (TimerEntry* entry : record->timers) {
        if (entry->key == key) {
            killTimer(entry);
            break;
        }
    }
    dropRecordIfEmpty(target, record);
    purgeDead();
}

bool Scheduler::isScheduled(const std::string& key, Ref* target) const {
    const TargetRecord* record = findRecord(target);
    if (!record) return false;
    return std::any_of(record->timers.begin(), record->timers.end(),
                       [&](const TimerEntry* e) { return e->key == key; });
}

// ---------------------------------------------------------------------------------------------
// Targets

void Scheduler::unscheduleAllForTarget(Ref* target) {
    TargetRecord* record = findRecord(target);
    if (!record) return;
    // Each killTimer call erases its entry from the record's list, which is what ends the loop
    // below.
    if (record->update) killUpdate(record->update);
    while (!record->timers.empty()) killTimer(record->timers.back());
    dropRecordIfEmpty(target, record);
    purgeDead();
}

void Scheduler::unscheduleAll() {
    for (auto& [target, record] : records_) {
        if (record.update) killUpdate(record.update);
        while (!record.timers.empty()) killTimer(record.timers.back());
    }
    // Dead entries may still point at these records until they are purged, so nothing may follow
    // the record of a dead entry.
    records_.clear();
    purgeDead();
}

void Scheduler::pauseTarget(Ref* target) {
    // Takes effect at once, even within a pass: entries of the target that have not had their turn
    // are skipped.
    if (TargetRecord* record = findRecord(target)) record->paused = true;
}

void Scheduler::resumeTarget(Ref* target) {
    if (TargetRecord* record = findRecord(target)) record->paused = false;
}

bool Scheduler::isTargetPaused(Ref* target) const {
    const TargetRecord* record = findRecord(target);
    return record && record->paused;
}

Scheduler::TargetRecord& Scheduler::recordFor(Ref* target, bool paused) {
    if (TargetRecord* record = findRecord(target)) return *record;
    if (spareRecords_.empty()) {
        auto it = records_.try_emplace(target).first;
        it->second.paused = paused;
        return it->second;
    }
    auto node = std::move(spareRecords_.back());
    spareRecords_.pop_back();
    node.key() = target;
    node.mapped().paused = paused;
    // Entries hold plain pointers to their record. That works because moving a map node in or out,
    // or growing the map, leaves the record at its address.
    return records_.insert(std::move(node)).position->second;
}

Scheduler::TargetRecord* Scheduler::findRecord(Ref* target) const {
    auto it = records_.find(target);
    return it == records_.end() ? nullptr : const_cast<TargetRecord*>(&it->second);
}

void Scheduler::dropRecordIfEmpty(Ref* target, TargetRecord* record) {
    if (record->update || !record->timers.empty()) return;
    auto node = records_.extract(target);
    if (node.empty()) return;
    node.mapped().paused = false;  // the timer list is empty and keeps its room
    spareRecords_.push_back(std::move(node));
}

// ---------------------------------------------------------------------------------------------
// Entry bookkeeping. A removed entry is only marked: it stays where it is until purgeDead runs
// outside a pass, so a walk in progress and a callback that is running are never disturbed.

void Scheduler::killUpdate(UpdateEntry* entry) {
    if (entry->dead) return;
    entry->dead = true;
    hasDead_ = true;
    --liveUpdates_;
    if (entry->record->update == entry) entry->record->update = nullptr;
}

void Scheduler::killTimer(TimerEntry* entry) {
    if (entry->dead) return;
    entry->dead = true;
    hasDead_ = true;
    --liveTimers_;
    auto& timers = entry->record->timers;
    auto it = std::find(timers.begin(), timers.end(), entry);
    // The erase keeps the order of the other timers and invalidates iterators, so callers must
    // stop walking the list or start again from its end.
    if (it != timers.end()) timers.erase(it);
}

void Scheduler::purgeDead() {
    // A call from a destructor inside the loop below returns here; the entries it killed have set
    // `hasDead_`, and the outer loop takes another turn for them.
    if (inPass_ || purging_ || destroying_) return;
    purging_ = true;
    // Unlink first, then destroy the callbacks: destroying one can run arbitrary destructors that
    // schedule or unschedule again, so repeat until nothing dead is left.
    while (hasDead_) {
        hasDead_ = false;
        compact(updates_, deadUpdates_);
        compact(timers_, deadTimers_);
        for (UpdateEntry* entry : deadUpdates_) {
            // Cleared before the entry goes to the free list; otherwise a destructor that
            // schedules again could be given an entry whose callback is still being destroyed.
            entry->callback = nullptr;
            freeUpdates_.push_back(entry);
        }
        for (TimerEntry* entry : deadTimers_) {
            entry->callback = nullptr;
            freeTimers_.push_back(entry);
        }
        deadUpdates_.clear();
        deadTimers_.clear();
    }
    purging_ = false;
}

Scheduler::UpdateEntry* Scheduler::newUpdateEntry() {
    if (freeUpdates_.empty()) return new UpdateEntry();
    UpdateEntry* entry = freeUpdates_.back();
    freeUpdates_.pop_back();
    *entry = UpdateEntry();
    return entry;
}

Scheduler::TimerEntry* Scheduler::newTimerEntry() {
    if (freeTimers_.empty()) return new TimerEntry();
    TimerEntry* entry = freeTimers_.back();
    freeTimers_.pop_back();
    // Resets field by field, so the key string can keep its buffer for the next key. A field added
    // to TimerEntry must be reset here too.
    entry->target = nullptr;
    entry->record = nullptr;
    entry->key.clear();
    entry->interval = entry->delay = entry->elapsed = 0;
    entry->repeat = entry->runs = 0;
    entry->useDelay = entry->dead = false;
    entry->callback = nullptr;
    return entry;
}

}  // namespace engine
