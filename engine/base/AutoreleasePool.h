#pragma once
// The pool of pending releases. The scene runner drains it at the end of every frame, so an
// autoreleased object that nobody retained lives until then and no longer.

#include <vector>

namespace engine {

class Ref;

class AutoreleasePool {
public:
    /// The process-wide pool.
    static AutoreleasePool& instance();

    /// Queues one release of `object` for the next drain.
    void add(Ref* object);
    /// Releases every queued object once. Objects autoreleased while draining wait for the next.
    void drain();
    /// True when `object` has a pending release.
    bool contains(const Ref* object) const;
    /// Number of pending releases.
    std::size_t size() const { return pending_.size(); }

private:
    AutoreleasePool();
    std::vector<Ref*> pending_;
    std::vector<Ref*> draining_;
};

}  // namespace engine
