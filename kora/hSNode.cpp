/*
 * Runs per-frame work tied to scene nodes and plays music and effects, through one shared object
 * that the timer updates. Each update steps the watchers, then the repeating callbacks, then the
 * one-shots, so a one-shot queued by either of the first two still runs in the same update.
 * Callback entries move between spare, live and dead lists by splicing, which reuses them instead
 * of allocating new ones. A removed entry gives up its node and callback in buryDead, once the
 * lists are consistent.
 */
#include "kora/hSNode.h"

#include <cstdio>
#include <cstring>

#include "engine/audio/AudioEngine.h"
#include "engine/runtime/Log.h"
#include "kora/hTimer.h"

namespace __kora__ {

namespace {
// Set by getInstance and cleared by the destructor; it holds no reference of its own.
hSNode* phsnode = nullptr;
constexpr const char* kClick = "music/menu.wav";
constexpr std::size_t kEffectPathSize = 256;
}  // namespace

// ---- Watchers ----------------------------------------------------------------------------------

_dosamething* _dosamething::create(void* data, StepFunc step, CleanFunc clean) {
    // The watcher is returned autoreleased, so it lasts only if someone retains it, as add_follow
    // does.
    auto* watcher = new _dosamething();
    watcher->data = data;
    watcher->stepFunc = std::move(step);
    watcher->cleanFunc = std::move(clean);
    watcher->autorelease();
    return watcher;
}

_dosamething::~_dosamething() {
    // Cleanup hangs on destruction, not on the end of stepping, so it also runs for a watcher that
    // was never stepped.
    if (cleanFunc) cleanFunc(data);
}

bool _dosamething::step() {
    // An empty step function counts as finished.
    const bool more = stepFunc && stepFunc(data);
    if (!more) active = 0;
    return more;
}

// ---- Callback entries --------------------------------------------------------------------------

bool func_node::call_func() {
    if (!func) return false;
    engine::Node* target = getNode();
    // This test comes first, so such an entry is called even with a null or non-running target,
    // and it always stays.
    if (flags & hSNode::kFlagAlways) {
        func(target);
        return true;
    }
    if (!target) {
        func(nullptr);
        return (flags & hSNode::kFlagKeep) != 0;
    }
    // A target that is not running is skipped, but its entry survives while it has a parent. The
    // parent is read after the call, so a callback that detaches its own target also ends its
    // entry, unless kFlagKeep is set.
    if (target->isRunning()) func(target);
    if (flags & hSNode::kFlagKeep) return true;
    return target->getParent() != nullptr;
}

// ---- Sound node --------------------------------------------------------------------------------

hSNode::hSNode() {
    hTimer* timer = hTimer::getInstance();
    // The lambda captures a bare `this`, so the destructor has to unregister it from the timer.
    timer->auto_func(this, [this, timer] { update(timer->_dt); }, -1);
    _spareFollows.reserve(16);
}

hSNode* hSNode::getInstance() {
    if (phsnode) return phsnode;
    hTimer* timer = hTimer::getInstance();
    auto* node = new hSNode();
    node->init();
    phsnode = node;
    timer->_onexit_release(node);
    node->release();  // the timer's `_keeps` holds it from now on
    return phsnode;
}

hSNode* hSNode::peekInstance() { return phsnode; }

hSNode::~hSNode() {
    if (hTimer* timer = hTimer::peekInstance()) timer->free_func(this);
    std::set<_dosamething*> follows;
    // Emptying the member first means that cleanup functions run by these releases never see a
    // half-released set.
    follows.swap(_follows);
    for (_dosamething* watcher : follows) watcher->release();
    // Callbacks still waiting are destroyed without being called, pending one-shots included.
    _dead.splice(_dead.end(), _funcs);
    _dead.splice(_dead.end(), _onces);
    buryDead();
    if (phsnode == this) phsnode = nullptr;
}

std::list<func_node>::iterator hSNode::takeSpare() {
    // The entry is still in _spare on return; the caller must splice it out before the next
    // takeSpare, or both would get the same one.
    if (_spare.empty()) _spare.emplace_back();
    return _spare.begin();
}

void hSNode::auto_func(engine::Node* node, std::function<void(engine::Node*)> func, int tag, int flags) {
    auto entry = takeSpare();
    entry->node.save(node);
    entry->tag = tag;
    entry->flags = flags;
    entry->func = std::move(func);
    _funcs.splice(_funcs.end(), _spare, entry);
}

void hSNode::auto_once(engine::Node* node, std::function<void(engine::Node*)> func, int tag) {
    auto entry = takeSpare();
    entry->node.save(node);
    entry->tag = tag;
    // All bits set makes call_func take its unconditional branch, so a one-shot fires even if its
    // node is not running.
    entry->flags = -1;
    entry->func = std::move(func);
    _onces.splice(_onces.end(), _spare, entry);
}

void hSNode::free_func(engine::Node* node, int tag) {
    if (_inFuncPass) {
        // The one-shot holds the node, so the removal cannot hit a new node at the same address.
        auto_once(node, [this, tag](engine::Node* target) { removeMatching(target, false, tag); }, 0);
        return;
    }
    // Outside the pass no iterator is at risk, so removal is immediate. Only repeating entries are
    // searched; queued one-shots stay.
    removeMatching(node, false, tag);
}

void hSNode::free_func(engine::Node* node) {
    if (_inFuncPass) {
        auto_once(node, [this](engine::Node* target) { removeMatching(target, true, 0); }, 0);
        return;
    }
    removeMatching(node, true, 0);
}

void hSNode::removeMatching(const engine::Node* node, bool anyTag, int tag) {
    for (auto entry = _funcs.begin(); entry != _funcs.end();) {
        auto next = std::next(entry);
        if (entry->getNode() == node && (anyTag || entry->tag == tag)) _dead.splice(_dead.end(), _funcs, entry);
        entry = next;
    }
    buryDead();
}

// Releases nodes and callbacks of removed entries only after the lists are consistent again:
// a release may run destructors that register or free callbacks.
void hSNode::buryDead() {
    while (!_dead.empty()) {
        // Both are moved to locals and the entry goes back to _spare before anything is released,
        // so code run by a release finds no half-cleared entry. The callback goes first, then the
        // node it may refer to.
        hSaveRef node = std::move(_dead.front().node);
        std::function<void(engine::Node*)> func = std::move(_dead.front().func);
        _dead.front().func = nullptr;
        _spare.splice(_spare.end(), _dead, _dead.begin());
        func = nullptr;
        node.reset();
    }
}

void hSNode::remover_node(engine::Node* node) {
    if (!node) return;
    // Waiting for the one-shot pass lets a node ask for its own removal from inside a callback.
    auto_once(node, [](engine::Node* target) { target->removeFromParentAndCleanup(true); }, 0);
}

void hSNode::add_follow(_dosamething* watcher) {
    if (!watcher || _follows.count(watcher)) return;
    watcher->retain();
    if (!_spareFollows.empty()) {
        // The extracted set node is reused to save an allocation. It still carries the old
        // pointer, so the value must be replaced before it is inserted.
        auto slot = std::move(_spareFollows.back());
        _spareFollows.pop_back();
        slot.value() = watcher;
        _follows.insert(std::move(slot));
    } else {
        _follows.insert(watcher);
    }
}

std::size_t hSNode::funcCountFor(const engine::Node* node) const {
    std::size_t count = 0;
    for (const func_node& entry : _funcs) count += entry.getNode() == node;
    return count;
}

std::size_t hSNode::funcCountFor(const engine::Node* node, int tag) const {
    std::size_t count = 0;
    for (const func_node& entry : _funcs) count += entry.getNode() == node && entry.tag == tag;
    return count;
}

void hSNode::update(float) {
    upnt_follow();
    upnt_func();
    upnt_once();
}

void hSNode::upnt_follow() {
    for (auto it = _follows.begin(); it != _follows.end();) {
        _dosamething* watcher = *it;
        if (watcher->active && watcher->step()) {
            ++it;
            continue;
        }
        watcher->active = 0;
        // The successor is taken after the step, which may have added watchers, and before extract
        // invalidates `it`. The release comes last because it may run the cleanup function.
        auto next = std::next(it);
        _spareFollows.push_back(_follows.extract(it));
        it = next;
        watcher->release();
    }
}

void hSNode::upnt_func() {
    // A nested update must not walk the list again; the flag also makes free_func defer its
    // removals.
    if (_inFuncPass) return;
    _inFuncPass = true;
    for (auto entry = _funcs.begin(); entry != _funcs.end();) {
        const bool keep = entry->call_func();
        auto next = std::next(entry);  // after the call: entries it appended are reached too
        if (!keep) _dead.splice(_dead.end(), _funcs, entry);
        entry = next;
    }
    _inFuncPass = false;
    buryDead();
}

void hSNode::upnt_once() {
    if (_onces.empty()) return;
    // One-shots queued by these callbacks join the end and run in this same loop. The result of
    // call_func is ignored, since all entries are dropped afterwards.
    for (auto entry = _onces.begin(); entry != _onces.end(); ++entry) entry->call_func();
    _dead.splice(_dead.end(), _onces);
    buryDead();
}

// ---- Sound -------------------------------------------------------------------------------------

void hSNode::PlayBack(const std::string& path) {
    hSNode* self = getInstance();
    if (!self->_sound || path.empty()) return;
    engine::AudioEngine& audio = engine::AudioEngine::instance();
    // Asking again for the track already playing resumes it instead of starting it over.
    if (path == self->_lastMusic && audio.isBackgroundMusicPlaying())
        audio.resumeBackgroundMusic();
    else
        audio.playBackgroundMusic(path, true);
    self->_lastMusic = path;
}

void hSNode::StopBack() {
    engine::AudioEngine& audio = engine::AudioEngine::instance();
    if (audio.isBackgroundMusicPlaying()) audio.stopBackgroundMusic(false);
}

void hSNode::_playmusic(const char* name) {
    if (!name || !getInstance()->_sound) return;
    static char buffer[kEffectPathSize];
    static std::string path = [] {
        std::string reserved;
        reserved.reserve(kEffectPathSize);
        return reserved;
    }();
    // "jump" becomes "music/jump.wav", while "jump.mp3" keeps its extension.
    const char* format = std::strchr(name, '.') ? "music/%s" : "music/%s.wav";
    const int length = std::snprintf(buffer, sizeof buffer, format, name);
    // snprintf returns the full length wanted, so 256 or more means the path was cut. A name
    // without a dot can have at most 245 bytes: 6 for "music/", 4 for ".wav" and 1 for the
    // terminator.
    if (length < 0 || static_cast<std::size_t>(length) >= sizeof buffer) {
        engine::logLine("hSNode: effect name too long (%zu bytes), not played", std::strlen(name));
        return;
    }
    path.assign(buffer, static_cast<std::size_t>(length));
    engine::AudioEngine::instance().playEffect(path, false, 1.0f, 0.0f, 1.0f);
}

void hSNode::playSound() {
    if (getInstance()->_sound) engine::AudioEngine::instance().playEffect(kClick, false, 1.0f, 0.0f, 1.0f);
}

bool hSNode::lock(bool click) {
    hSNode* self = getInstance();
    if (self->_sound && click) engine::AudioEngine::instance().playEffect(kClick, false, 1.0f, 0.0f, 1.0f);
    const std::uint32_t frame = hTimer::getInstance()->_frames;
    const std::uint32_t last = self->_lastPress;
    // After a press accepted at frame 100, frames 100 to 105 are refused and 106 is accepted.
    // Refused presses do not move _lastPress, so repeated tapping cannot extend the wait.
    if (last <= frame && frame <= last + 5u) return false;
    self->_lastPress = frame;
    return true;
}

// ---- Follow ------------------------------------------------------------------------------------

void makeSaveFollow(engine::Node* master, engine::Node* follower) {
    if (!master || !follower) {
        engine::logLine("makeSaveFollow: a null %s was ignored", master ? "follower" : "master");
        return;
    }
    // The lambdas below hold bare pointers; these references keep both nodes alive until the
    // cleanup function gives them back.
    master->retain();
    follower->retain();
    _dosamething* watcher = _dosamething::create(
        nullptr,
        [master, follower](void*&) {
            // Both nodes need a parent by the first step. A master without one takes the follower
            // down with it; a follower that left by itself just ends the watch.
            if (master->getParent() && follower->getParent()) return true;
            if (!master->getParent()) follower->removeFromParentAndCleanup(true);
            return false;
        },
        [master, follower](void*&) {
            master->release();
            follower->release();
        });
    hSNode::getInstance()->add_follow(watcher);
}

}  // namespace __kora__
