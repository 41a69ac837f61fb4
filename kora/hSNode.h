#pragma once
// The sound node: per-frame and one-shot callbacks tied to nodes, watchers, deferred node
// removal, the press debounce, background music and sound effects.
//
// Exactly one exists, reached through getInstance(); it is kept alive by the node timer's
// `_keeps` and updated by the timer every frame (after the timer's own frame count moved on).
// One update: the watchers (follow set), then the per-frame callbacks (func list), then the
// one-shot callbacks (once list).
//
// A callback entry holds (retains) its node for as long as the entry exists. With flags 0 a
// callback runs only while its node is running and is dropped, releasing the node, once the node
// has no parent; with flags 2 it stays until freed; flags with bit 0 set call it whatever the
// node's state. Entries appended while the func list is walked are reached in the same walk;
// removals asked for during the walk happen in the once pass of the same update. Once warmed up,
// an update allocates nothing: entries are recycled.

#include <cstdint>
#include <functional>
#include <list>
#include <set>
#include <string>
#include <vector>

#include "engine/scene/Node.h"
#include "kora/hSaveRef.h"

namespace __kora__ {

/// A watcher of the follow set: a step run every update until it returns false, and a clean-up
/// run when the watcher is destroyed. Both take the data pointer by reference.
class _dosamething : public engine::Ref {
public:
    using StepFunc = std::function<bool(void*&)>;
    using CleanFunc = std::function<void(void*&)>;

    /// A watcher (autoreleased) over `data`.
    static _dosamething* create(void* data, StepFunc step, CleanFunc clean);
    ~_dosamething() override;

    /// Runs the step; false (and `active` cleared) when it says stop or has no step.
    bool step();

    void* data = nullptr;
    std::uint8_t active = 1;
    StepFunc stepFunc;
    CleanFunc cleanFunc;

private:
    _dosamething() = default;
};

/// One callback entry of the sound node.
struct func_node {
    hSaveRef node;  ///< the node the callback is tied to (retained), may be empty
    int tag = 0;
    int flags = 0;
    std::function<void(engine::Node*)> func;

    engine::Node* getNode() const { return node.as<engine::Node>(); }
    /// Calls the callback as the flags and the node's state say; true keeps the entry.
    bool call_func();
};

class hSNode : public engine::Node {
public:
    /// Flags bit 0: call whatever the node's state (one-shots use -1).
    static constexpr int kFlagAlways = 1;
    /// Flags bit 1: keep the entry after the node loses its parent.
    static constexpr int kFlagKeep = 2;

    /// The sound node, created (and handed to the timer's `_keeps`) on the first call.
    static hSNode* getInstance();
    /// The sound node if it exists, else null.
    static hSNode* peekInstance();

    ~hSNode() override;

    /// Appends a per-frame callback on `node` (see the flags above).
    void auto_func(engine::Node* node, std::function<void(engine::Node*)> func, int tag = -1, int flags = 0);
    /// Appends a one-shot callback run with `node` in the next update, whatever the node's state.
    void auto_once(engine::Node* node, std::function<void(engine::Node*)> func, int tag = 0);
    /// Removes the per-frame callbacks of `node` with `tag` / all of them. During the func pass
    /// the removal waits for the once pass of the same update.
    void free_func(engine::Node* node, int tag);
    void free_func(engine::Node* node);
    /// Removes `node` from its parent with clean-up in the next update (null does nothing).
    void remover_node(engine::Node* node);
    /// Adds a watcher (retained) to the follow set.
    void add_follow(_dosamething* watcher);

    /// One update: upnt_follow, upnt_func, upnt_once. `dt` is not used (callbacks read the
    /// timer's `_dt`).
    void update(float dt) override;
    void upnt_follow();
    void upnt_func();
    void upnt_once();

    /// Number of per-frame / one-shot entries, watchers (for tests and statistics).
    std::size_t funcCount() const { return _funcs.size(); }
    std::size_t onceCount() const { return _onces.size(); }
    std::size_t followCount() const { return _follows.size(); }
    /// Number of per-frame entries on `node` (with `tag` when given).
    std::size_t funcCountFor(const engine::Node* node) const;
    std::size_t funcCountFor(const engine::Node* node, int tag) const;

    // ---- Sound ----------------------------------------------------------------------------------
    /// Starts `path` (a resource path such as "music/sbgmusic.mp3") as looping background music,
    /// or lets it go on when it is the last path played and still playing. Nothing while the
    /// sound switch is off or the path is empty.
    static void PlayBack(const std::string& path);
    /// Stops the background music when it plays (whatever the sound switch).
    static void StopBack();
    /// Plays the effect "music/<name>" (names with a '.') or "music/<name>.wav" once, while the
    /// sound switch is on. A null name does nothing.
    static void _playmusic(const char* name);
    /// Plays the click "music/menu.wav" once while the sound switch is on.
    static void playSound();
    /// The press debounce: with `click` and sound on, plays the click; then accepts (true) at
    /// most one press in any 6 consecutive timer frames.
    static bool lock(bool click);

    /// The sound switch: false silences music and effects started through this node.
    bool _sound = true;

private:
    hSNode();

    std::list<func_node>::iterator takeSpare();
    void removeMatching(const engine::Node* node, bool anyTag, int tag);
    void buryDead();

    std::set<_dosamething*> _follows;
    std::vector<std::set<_dosamething*>::node_type> _spareFollows;
    std::list<func_node> _funcs;
    std::list<func_node> _onces;
    std::list<func_node> _spare;  // reset entries for reuse
    std::list<func_node> _dead;   // removed entries still holding their node and callback
    bool _inFuncPass = false;

    std::uint32_t _lastPress = 0;  // timer frame of the last accepted press
    std::string _lastMusic;        // last background music started
};

/// Watches `follower` against `master` (both retained meanwhile): as soon as either lacks a
/// parent the watch ends, and when it is the master that lost its parent the follower is removed
/// from its parent with clean-up.
void makeSaveFollow(engine::Node* master, engine::Node* follower);

}  // namespace __kora__
