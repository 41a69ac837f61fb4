#pragma once
// Tweening a named value: the action sends the value for the current progress, from `from` to
// `to`, to its target, which must implement ActionTweenDelegate. A target without the interface
// is reported once and left alone.

#include <string>

#include "engine/actions/ActionInterval.h"

namespace engine {

/// Implemented by nodes that take tweened values by key.
class ActionTweenDelegate {
public:
    virtual ~ActionTweenDelegate() = default;
    /// Receives the value of `key` for the current progress.
    virtual void updateTweenAction(float value, const std::string& key) = 0;
};

class ActionTween : public ActionInterval {
public:
    /// Tweens `key` from `from` to `to` over `seconds` (autoreleased).
    static ActionTween* create(float seconds, const std::string& key, float from, float to);

    ActionTween* clone() const override;
    /// The same key from `to` back to `from`.
    ActionTween* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

    const std::string& getKey() const { return key_; }

protected:
    ActionTween() = default;
    bool initWithDuration(float seconds, const std::string& key, float from, float to);

private:
    std::string key_;
    float from_ = 0;
    float to_ = 0;
    ActionTweenDelegate* delegate_ = nullptr;
};

}  // namespace engine
