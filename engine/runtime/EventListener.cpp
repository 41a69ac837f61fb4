/*
 * A listener needs its own two flags set, and a node-bound one also a running, unpaused node.
 */
#include "engine/runtime/EventListener.h"

#include "engine/scene/Node.h"

namespace engine {

bool EventListener::isActive() const {
    if (!registered_ || !enabled_) return false;
    if (node_ && (!node_->isRunning() || node_->isPaused())) return false;
    return true;
}

}  // namespace engine
