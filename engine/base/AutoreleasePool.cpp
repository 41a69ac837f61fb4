#include "engine/base/AutoreleasePool.h"

#include <algorithm>

#include "engine/base/Ref.h"

namespace engine {

AutoreleasePool::AutoreleasePool() {
    // Room for a busy frame, so that a running game does not grow the pool.
    pending_.reserve(1024);
    draining_.reserve(1024);
}

AutoreleasePool& AutoreleasePool::instance() {
    static AutoreleasePool pool;
    return pool;
}

void AutoreleasePool::add(Ref* object) { pending_.push_back(object); }

void AutoreleasePool::drain() {
    // Swap first: a destructor that autoreleases something queues it for the next frame.
    draining_.swap(pending_);
    for (Ref* object : draining_) object->release();
    draining_.clear();
}

bool AutoreleasePool::contains(const Ref* object) const {
    return std::find(pending_.begin(), pending_.end(), object) != pending_.end();
}

}  // namespace engine
