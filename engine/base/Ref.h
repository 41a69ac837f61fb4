#pragma once
// Reference counting for every engine object that is shared between owners.
//
// A new Ref starts with a count of 1, owned by its creator. `retain` adds an owner, `release`
// drops one and deletes the object when none is left. `autorelease` hands the creator's
// reference to the current autorelease pool, which releases it when the frame ends.

#include <cstdint>

namespace engine {

class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    /// Adds one owner.
    void retain();
    /// Drops one owner; deletes the object when the count reaches zero.
    void release();
    /// Queues one release for the end of the current frame (the pool drain); returns this.
    Ref* autorelease();
    /// Number of owners, including pending autoreleases.
    unsigned referenceCount() const { return referenceCount_; }

    /// Number of Ref objects alive in the process (for leak checks in tests).
    static std::int64_t liveCount();

protected:
    Ref();

private:
    unsigned referenceCount_ = 1;
};

/// Owning pointer to a Ref: retains on construction and copy, releases on destruction.
template <typename T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(T* object) : object_(object) { if (object_) object_->retain(); }
    RefPtr(const RefPtr& other) : RefPtr(other.object_) {}
    RefPtr(RefPtr&& other) noexcept : object_(other.object_) { other.object_ = nullptr; }
    ~RefPtr() { if (object_) object_->release(); }
    RefPtr& operator=(const RefPtr& other) { reset(other.object_); return *this; }
    RefPtr& operator=(RefPtr&& other) noexcept {
        if (this != &other) { T* old = object_; object_ = other.object_; other.object_ = nullptr; if (old) old->release(); }
        return *this;
    }
    /// Holds `object` instead (retaining it) and releases what was held before.
    void reset(T* object = nullptr) {
        if (object) object->retain();
        T* old = object_;
        object_ = object;
        if (old) old->release();
    }
    T* get() const { return object_; }
    T* operator->() const { return object_; }
    T& operator*() const { return *object_; }
    explicit operator bool() const { return object_ != nullptr; }
    friend bool operator==(const RefPtr& a, const RefPtr& b) { return a.object_ == b.object_; }

private:
    T* object_ = nullptr;
};

}  // namespace engine
