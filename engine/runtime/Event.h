#pragma once
// What a listener receives besides its touches: the kind of event, the node of the listener now
// being called, and a way to stop the event from reaching further listeners.

namespace engine {

class Node;

class Event {
public:
    enum class Type { Touch, Custom, Keyboard, Mouse };

    explicit Event(Type type) : type_(type) {}
    virtual ~Event() = default;

    Type getType() const { return type_; }
    /// No listener after the current one receives this event.
    void stopPropagation() { stopped_ = true; }
    bool isStopped() const { return stopped_; }
    /// The node of the listener being called (null for fixed-priority listeners).
    Node* getCurrentTarget() const { return currentTarget_; }

    /// Used by the dispatcher while it delivers the event.
    void setCurrentTarget(Node* node) { currentTarget_ = node; }
    void resetStopped() { stopped_ = false; }

private:
    Type type_;
    bool stopped_ = false;
    Node* currentTarget_ = nullptr;
};

}  // namespace engine
