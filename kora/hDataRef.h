#pragma once
// A reference-counted box around a raw block that frees the block, through the given deleter,
// when the last reference goes. Used to tie plain memory to the life of engine objects.

#include <functional>

#include "engine/base/Ref.h"

namespace __kora__ {

class hDataRef : public engine::Ref {
public:
    using Deleter = std::function<void(void*)>;

    /// A box around `data` (autoreleased); `deleter` (may be empty) is called with `data` when
    /// the box is destroyed.
    static hDataRef* create(void* data, Deleter deleter);

    ~hDataRef() override;

    /// The block held.
    void* getData() const { return _data; }
    template <typename T>
    T* getDataAs() const { return static_cast<T*>(_data); }

private:
    hDataRef(void* data, Deleter deleter) : _data(data), _deleter(std::move(deleter)) {}

    void* _data = nullptr;
    Deleter _deleter;
};

}  // namespace __kora__
