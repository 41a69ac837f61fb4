#pragma once
// zebboost::intrusive_ptr: the framework's holder of one reference-counted engine object. It
// retains on construction and copy and releases on destruction; the framework's singletons and
// caches keep their objects with it. The engine's holder has exactly these semantics.

#include "engine/base/Ref.h"

namespace zebboost {

template <typename T>
using intrusive_ptr = engine::RefPtr<T>;

}  // namespace zebboost
