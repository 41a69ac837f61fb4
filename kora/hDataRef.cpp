/*
 * The box reaches its creator autoreleased, and its destructor runs the deleter, if any.
 */
#include "kora/hDataRef.h"

namespace __kora__ {

hDataRef* hDataRef::create(void* data, Deleter deleter) {
    auto* box = new hDataRef(data, std::move(deleter));
    box->autorelease();
    return box;
}

hDataRef::~hDataRef() {
    if (_deleter) _deleter(_data);
}

}  // namespace __kora__
