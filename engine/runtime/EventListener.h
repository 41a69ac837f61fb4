#pragma once
// The common part of every listener: its kind, whether it is switched on, and where it sits in
// the dispatch order (bound to a node's place in the scene graph, or a fixed priority).

#include "engine/base/Ref.h"

namespace engine {

class Node;

class EventListener : public Ref {
public:
    enum class Type { TouchOneByOne, TouchAllAtOnce, Custom, Keyboard, Mouse };

    Type getType() const { return type_; }

    /// A disabled listener receives nothing (it stays registered).
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }

    /// True while the listener is registered with the dispatcher.
    bool isRegistered() const { return registered_; }
    /// The node whose place in the scene graph orders this listener (null for fixed priority).
    Node* getSceneGraphNode() const { return node_; }
    /// The fixed priority (lower first); 0 for scene-graph listeners.
    int getFixedPriority() const { return fixedPriority_; }

    /// True when the listener may be called now: registered, enabled, and, when bound to a
    /// node, that node is running and not paused.
    bool isActive() const;

protected:
    explicit EventListener(Type type) : type_(type) {}

private:
    friend class EventDispatcher;

    Type type_;
    bool enabled_ = true;
    bool registered_ = false;
    Node* node_ = nullptr;
    int fixedPriority_ = 0;
};

}  // namespace engine
