#pragma once
// Keeps one engine object alive by its reference count.
//
// Holding an object retains it; copying the holder retains again; destroying or emptying it
// releases once. `save(p)` retains `p` before releasing the old object, so saving the object it
// already holds is safe. A null pointer is allowed everywhere.

#include <utility>

#include "engine/base/Ref.h"

namespace __kora__ {

class hSaveRef {
public:
    hSaveRef() = default;
    hSaveRef(engine::Ref* p) : _p(p) { if (_p) _p->retain(); }
    hSaveRef(const hSaveRef& other) : hSaveRef(other._p) {}
    hSaveRef(hSaveRef&& other) noexcept : _p(std::exchange(other._p, nullptr)) {}
    ~hSaveRef() { if (_p) _p->release(); }

    hSaveRef& operator=(const hSaveRef& other) { save(other._p); return *this; }
    hSaveRef& operator=(hSaveRef&& other) noexcept {
        if (this != &other) {
            engine::Ref* old = std::exchange(_p, std::exchange(other._p, nullptr));
            if (old) old->release();
        }
        return *this;
    }
    hSaveRef& operator=(engine::Ref* p) { save(p); return *this; }

    /// Holds `p` (retained) instead of the object held so far (released afterwards).
    void save(engine::Ref* p) {
        if (p) p->retain();
        engine::Ref* old = std::exchange(_p, p);
        if (old) old->release();
    }
    /// Releases the object held and becomes empty.
    void reset() { save(nullptr); }

    /// The object held, or null.
    engine::Ref* get() const { return _p; }
    /// The object held as the type the caller knows it to be (null when empty).
    template <typename T>
    T* as() const { return static_cast<T*>(_p); }
    explicit operator bool() const { return _p != nullptr; }
    bool operator==(const hSaveRef& other) const { return _p == other._p; }

private:
    engine::Ref* _p = nullptr;
};

}  // namespace __kora__
