#pragma once
// The node timer: the one engine node that ticks once per frame before every other per-frame
// callback and owns the game's per-frame callback registries.
//
// The timer is the scene runner's notification node. Its `update` runs on the runner's scheduler
// at priority -2147483647, right after the engine's own system work; its `visit` runs after the
// running scene has been visited. Game code reads `_frames` (frames since creation) and `_dt`
// (this frame's time in seconds), files callbacks per owner with `auto_func` / `free_func`, and
// hands objects and memory that live for the whole run to `_keeps` / `_exits`.
//
// Registration while a registry is walked is deferred: `auto_func` and `free_func` made during
// the update pass take effect at the start of the next update (so a new entry first runs in the
// next frame and a removed one still runs for the rest of the current pass); `free_ends` during
// the draw pass likewise waits for the next draw.
//
// Scheduler: the timer registers on the scheduler the runner has when the timer is created, and
// a frame hook moves the registration whenever the runner's scheduler is replaced (the framework
// installs its own scheduler at start-up), so the timer keeps ticking on whatever scheduler
// advances the frames. Main thread only. Once warmed up, the update pass allocates nothing:
// registry entries and owner slots are recycled.

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <vector>

#include "engine/scene/Node.h"
#include "kora/hSaveRef.h"

namespace __kora__ {

/// One registry or exit entry: the owner it is filed under, a tag, and the call.
struct hTimer_Seleor {
    void* owner = nullptr;
    int tag = -1;
    std::function<void()> func;

    hTimer_Seleor() = default;
    hTimer_Seleor(void* owner_, int tag_, std::function<void()> func_)
        : owner(owner_), tag(tag_), func(std::move(func_)) {}
    /// An entry filed under `object` whose call is `callable(object)`. An empty callable (an
    /// error of the caller) leaves `func` empty; such entries are skipped.
    template <typename T, typename F>
    hTimer_Seleor(T* object, F callable, int tag_) : owner(const_cast<void*>(static_cast<const void*>(object))), tag(tag_) {
        if constexpr (std::is_constructible_v<bool, const F&>) {
            if (!static_cast<bool>(callable)) return;
        }
        func = [object, callable = std::move(callable)]() mutable { callable(object); };
    }
};

class hTimer : public engine::Node {
public:
    /// Priority of the timer's per-frame callback: the lowest open to non-system callbacks.
    static constexpr int kPriority = -2147483647;

    /// The timer, created on the first call (and installed as the runner's notification node).
    static hTimer* getInstance();
    /// The timer if it exists, else null (never creates one).
    static hTimer* peekInstance();

    ~hTimer() override;

    /// Files `func` (no arguments) under `owner` with `tag`, after the owner's other entries.
    /// During the update pass this is deferred to the next update.
    template <typename T, typename F>
    void auto_func(T* owner, F func, int tag = -1) {
        std::function<void()> call(std::move(func));
        auto_func_raw(const_cast<void*>(static_cast<const void*>(owner)), std::move(call), tag);
    }
    void auto_func_raw(void* owner, std::function<void()> func, int tag);

    /// Removes `owner` and all its entries from the update registry (deferred during the pass).
    void free_func(const void* owner);
    /// Removes the entries of `owner` with `tag` (the owner stays filed; deferred during the pass).
    void free_func(const void* owner, int tag);

    /// Files `func` in the draw registry (run after the scene is drawn); deferred during the draw pass.
    template <typename T, typename F>
    void auto_ends(T* owner, F func, int tag = -1) {
        std::function<void()> call(std::move(func));
        auto_ends_raw(const_cast<void*>(static_cast<const void*>(owner)), std::move(call), tag);
    }
    void auto_ends_raw(void* owner, std::function<void()> func, int tag);
    /// The two removals of free_func on the draw registry (deferred during the draw pass).
    void free_ends(const void* owner);
    void free_ends(const void* owner, int tag);

    /// Keeps `object` alive (retained) until the timer is destroyed.
    void _onexit_release(engine::Ref* object);

    /// Number of entries filed for `owner` in the update registry, -1 when the owner is not filed.
    int countFor(const void* owner) const;
    /// Number of owners filed in the update / draw registry.
    std::size_t ownerCount() const { return _updates.map.size(); }
    std::size_t endsOwnerCount() const { return _draws.map.size(); }

    /// Frame step, called by the scheduler once per frame.
    void update(float dt) override;
    /// Draw pass, called by the scene runner after the running scene; visits no children.
    void visit(engine::Renderer* renderer, const engine::AffineTransform& parentTransform,
               std::uint32_t parentFlags) override;

    /// Updates since creation (starts at 0).
    std::uint32_t _frames = 0;
    /// Sum of all frame times since creation, seconds.
    float _time = 0;
    /// The time of the current frame, seconds.
    float _dt = 0;
    /// Objects kept alive until the timer is destroyed.
    std::vector<hSaveRef> _keeps;
    /// Calls run once, in order, when the timer is destroyed (after `_keeps` is released).
    std::list<hTimer_Seleor> _exits;

private:
    enum class OpKind : std::uint8_t { Add, FreeOwner, FreeTag };
    struct Op {
        OpKind kind = OpKind::Add;
        void* owner = nullptr;
        int tag = -1;
        std::function<void()> func;
    };

    // One registry with its pass flag and deferral queue. Entries and owner slots that go are
    // kept for reuse, so registration settles into no allocation.
    struct Registry {
        using Map = std::map<void*, std::list<hTimer_Seleor>>;
        Map map;
        bool inPass = false;
        std::vector<Op> queue;
        std::vector<Op> running;            // the queue being applied
        std::list<hTimer_Seleor> spare;     // reset entries for reuse
        std::list<hTimer_Seleor> dead;      // removed entries whose calls still have to go
        std::vector<Map::node_type> spareOwners;

        void add(void* owner, std::function<void()> func, int tag);
        void freeOwner(void* owner);
        void freeTag(void* owner, int tag);
        void request(Op op);
        void apply(Op& op);
        void runQueue();
        void walk();
        void buryDead();
        void clearAll();
    };

    hTimer();
    void attachToScheduler(engine::Scheduler* scheduler);
    void followRunnerScheduler();

    Registry _updates;
    Registry _draws;
    int _frameHook = 0;
    engine::Scheduler* _attached = nullptr;  // the scheduler the update is registered on
};

}  // namespace __kora__
