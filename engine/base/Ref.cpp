/*
 * Counts the owners of an object, deletes it when the last one lets go, and tallies the live
 * objects of the process.
 */
#include "engine/base/Ref.h"

#include <atomic>
#include <cassert>

#include "engine/base/AutoreleasePool.h"

namespace engine {

namespace {
std::atomic<std::int64_t> liveRefs{0};
}

Ref::Ref() { ++liveRefs; }

Ref::~Ref() { --liveRefs; }

void Ref::retain() {
    assert(referenceCount_ > 0 && "retain of a released object");
    ++referenceCount_;
}

void Ref::release() {
    assert(referenceCount_ > 0 && "release of a released object");
    // The object may be gone after this line, so nothing may touch a member below it.
    if (--referenceCount_ == 0) delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::instance().add(this);
    return this;
}

std::int64_t Ref::liveCount() { return liveRefs.load(); }

}  // namespace engine
