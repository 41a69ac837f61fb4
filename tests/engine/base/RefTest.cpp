/*
 * Checks the reference counting of Ref, the autorelease pool and RefPtr by watching when an object
 * is destroyed.
 */
#include <gtest/gtest.h>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Ref.h"

namespace {

// Reports its own destruction through a flag owned by the test, which can still be read when the
// object is gone.
struct Probe : engine::Ref {
    explicit Probe(bool* deleted) : deleted_(deleted) {}
    ~Probe() override { *deleted_ = true; }
    bool* deleted_;
};

TEST(Ref, AutoreleasedObjectNobodyRetainedIsGoneAfterDrain) {
    bool deleted = false;
    auto* probe = new Probe(&deleted);
    probe->autorelease();
    EXPECT_FALSE(deleted);
    engine::AutoreleasePool::instance().drain();
    EXPECT_TRUE(deleted);
}

TEST(Ref, RetainedObjectOutlivesDrainUntilLastRelease) {
    bool deleted = false;
    auto* probe = new Probe(&deleted);
    probe->autorelease();
    // The count is now 2; draining gives up the creator's reference and leaves 1.
    probe->retain();
    engine::AutoreleasePool::instance().drain();
    EXPECT_FALSE(deleted);
    EXPECT_EQ(probe->referenceCount(), 1u);
    probe->release();
    EXPECT_TRUE(deleted);
}

TEST(Ref, RefPtrHoldsAndReleases) {
    bool deleted = false;
    {
        // The holder adds its own reference to the creator's, making 2.
        engine::RefPtr<Probe> holder(new Probe(&deleted));
        holder->release();  // drop the creator's reference; the holder keeps it alive
        EXPECT_FALSE(deleted);
        engine::RefPtr<Probe> copy = holder;
        EXPECT_EQ(copy->referenceCount(), 2u);
    }
    EXPECT_TRUE(deleted);
}

}  // namespace
