/*
 * Runs callbacks filed per owner in two registries, one walked by update and one by visit. Public
 * calls become operations that apply at once, or wait in a queue while that registry is being
 * walked; the next update or visit drains the queue before walking. Removed entries pass through a
 * dead list to a spare list for reuse. On destruction both registries are emptied first, then the
 * kept objects are released, then the exit calls run.
 */
#include "kora/hTimer.h"

#include "engine/runtime/Log.h"
#include "engine/runtime/SceneRunner.h"
#include "engine/runtime/Scheduler.h"

namespace __kora__ {

namespace {
hTimer* g_timer = nullptr;
constexpr std::size_t kQueueReserve = 64;
}  // namespace

// ---- Registry ----------------------------------------------------------------------------------

void hTimer::Registry::add(void* owner, std::function<void()> func, int tag) {
    if (!func) {
        engine::logLine("hTimer: an empty callback for tag %d was ignored", tag);
        return;
    }
    auto it = map.find(owner);
    if (it == map.end()) {
        if (!spareOwners.empty()) {
            // The recycled slot still carries its list, emptied by freeOwner, so only the key has
            // to change before reinsertion.
            Map::node_type slot = std::move(spareOwners.back());
            spareOwners.pop_back();
            slot.key() = owner;
            it = map.insert(std::move(slot)).position;
        } else {
            it = map.emplace(owner, std::list<hTimer_Seleor>{}).first;
        }
    }
    if (spare.empty()) spare.emplace_back();
    auto entry = spare.begin();
    entry->owner = owner;
    entry->tag = tag;
    entry->func = std::move(func);
    // Splicing moves the list node itself, so filing a recycled entry allocates no node.
    it->second.splice(it->second.end(), spare, entry);
}

void hTimer::Registry::freeOwner(void* owner) {
    auto it = map.find(owner);
    if (it == map.end()) return;
    dead.splice(dead.end(), it->second);
    spareOwners.push_back(map.extract(it));
    buryDead();
}

void hTimer::Registry::freeTag(void* owner, int tag) {
    auto it = map.find(owner);
    if (it == map.end()) return;
    auto& entries = it->second;
    for (auto entry = entries.begin(); entry != entries.end();) {
        // Taken before the splice, since afterwards the entry's successor belongs to the dead
        // list.
        auto next = std::next(entry);
        if (entry->tag == tag) dead.splice(dead.end(), entries, entry);
        entry = next;
    }
    buryDead();
}

// Drops the calls of removed entries only once the registry is consistent again: a call's
// captured state may release objects whose destructors come back here.
void hTimer::Registry::buryDead() {
    while (!dead.empty()) {
        std::function<void()> call = std::move(dead.front().func);
        // A moved-from std::function has an unspecified state, so it is emptied explicitly before
        // reuse.
        dead.front().func = nullptr;
        dead.front().owner = nullptr;
        spare.splice(spare.end(), dead, dead.begin());
        // Destroyed last, with the entry already in the spare list. A nested removal may empty the
        // dead list, which the loop condition rechecks.
        call = nullptr;
    }
}

void hTimer::Registry::request(Op op) {
    // Each registry has its own flag, so auto_ends called during the update pass files at once and
    // can run in the next visit.
    if (inPass) {
        queue.push_back(std::move(op));
        return;
    }
    apply(op);
}

void hTimer::Registry::apply(Op& op) {
    switch (op.kind) {
        case OpKind::Add: add(op.owner, std::move(op.func), op.tag); break;
        case OpKind::FreeOwner: freeOwner(op.owner); break;
        case OpKind::FreeTag: freeTag(op.owner, op.tag); break;
    }
}

void hTimer::Registry::runQueue() {
    // Swapping keeps the capacity of both vectors. Requests made while operations apply go
    // straight to the registry, because inPass is false, and leave the iterated vector alone.
    running.swap(queue);
    for (Op& op : running) apply(op);
    running.clear();
}

void hTimer::Registry::walk() {
    // While the flag is set requests are queued, so the map and lists keep their shape under these
    // loops. Owners run in pointer order, their entries in filing order.
    inPass = true;
    for (auto& [owner, entries] : map)
        for (hTimer_Seleor& entry : entries)
            if (entry.func) entry.func();
    inPass = false;
}

void hTimer::Registry::clearAll() {
    // Moved out first, so that destructors reached from the dropped calls find empty registries.
    Map entries;
    entries.swap(map);
    std::vector<Op> pending;
    pending.swap(queue);
    std::list<hTimer_Seleor> idle;
    idle.splice(idle.end(), spare);
    idle.splice(idle.end(), dead);
    spareOwners.clear();
}

// ---- Timer -------------------------------------------------------------------------------------

hTimer::hTimer() {
    _updates.queue.reserve(kQueueReserve);
    _updates.running.reserve(kQueueReserve);
    _draws.queue.reserve(kQueueReserve);
    _draws.running.reserve(kQueueReserve);
    _updates.spareOwners.reserve(kQueueReserve);
    _draws.spareOwners.reserve(kQueueReserve);
}

hTimer* hTimer::getInstance() {
    if (g_timer) return g_timer;
    auto* timer = new hTimer();
    timer->init();
    // Set before the wiring, so a nested getInstance would return this timer.
    g_timer = timer;
    engine::SceneRunner& runner = engine::SceneRunner::instance();
    runner.setNotificationNode(timer);
    timer->attachToScheduler(runner.getScheduler());
    timer->_frameHook = runner.addFrameHook([timer] { timer->followRunnerScheduler(); });
    timer->release();  // the scene runner's reference is the only one now
    return g_timer;
}

hTimer* hTimer::peekInstance() { return g_timer; }

hTimer::~hTimer() {
    // The hook captures a raw timer pointer, so it must go before the object does.
    if (_frameHook) engine::SceneRunner::instance().removeFrameHook(_frameHook);
    if (_attached) _attached->unscheduleUpdate(this);
    _updates.clearAll();
    _draws.clearAll();
    // Releasing an object may add new ones to _keeps, so each batch is moved out and the loop
    // repeats until none are left.
    while (!_keeps.empty()) {
        std::vector<hSaveRef> keeps;
        keeps.swap(_keeps);
        for (hSaveRef& kept : keeps) kept.reset();
    }
    while (!_exits.empty()) {
        hTimer_Seleor exit = std::move(_exits.front());
        // Popped before the call, so a call may append further exits, which also run.
        _exits.pop_front();
        if (exit.func) exit.func();
    }
    if (g_timer == this) g_timer = nullptr;
}

void hTimer::attachToScheduler(engine::Scheduler* scheduler) {
    if (scheduler == _attached) return;
    if (_attached) _attached->unscheduleUpdate(this);
    setScheduler(scheduler);
    _attached = scheduler;
    if (scheduler) scheduler->scheduleUpdate(this, kPriority, false, [this](float dt) { update(dt); });
}

void hTimer::followRunnerScheduler() {
    engine::Scheduler* current = engine::SceneRunner::instance().getScheduler();
    if (current != _attached) attachToScheduler(current);
}

void hTimer::auto_func_raw(void* owner, std::function<void()> func, int tag) {
    _updates.request({OpKind::Add, owner, tag, std::move(func)});
}

void hTimer::free_func(const void* owner) {
    _updates.request({OpKind::FreeOwner, const_cast<void*>(owner), -1, {}});
}

void hTimer::free_func(const void* owner, int tag) {
    _updates.request({OpKind::FreeTag, const_cast<void*>(owner), tag, {}});
}

void hTimer::auto_ends_raw(void* owner, std::function<void()> func, int tag) {
    _draws.request({OpKind::Add, owner, tag, std::move(func)});
}

void hTimer::free_ends(const void* owner) {
    _draws.request({OpKind::FreeOwner, const_cast<void*>(owner), -1, {}});
}

void hTimer::free_ends(const void* owner, int tag) {
    _draws.request({OpKind::FreeTag, const_cast<void*>(owner), tag, {}});
}

void hTimer::_onexit_release(engine::Ref* object) {
    if (object) _keeps.emplace_back(object);
}

int hTimer::countFor(const void* owner) const {
    auto it = _updates.map.find(const_cast<void*>(owner));
    // An owner whose entries were all removed by tag is still filed and gives 0, not -1.
    return it == _updates.map.end() ? -1 : static_cast<int>(it->second.size());
}

void hTimer::update(float dt) {
    // The clock fields change before the callbacks run, so those read the current frame's values.
    ++_frames;
    _dt = dt;
    _time += dt;
    if (!_updates.queue.empty()) _updates.runQueue();
    if (!_updates.map.empty()) _updates.walk();
}

void hTimer::visit(engine::Renderer*, const engine::AffineTransform&, std::uint32_t) {
    if (!_draws.queue.empty()) _draws.runQueue();
    if (!_draws.map.empty()) _draws.walk();
}

}  // namespace __kora__
