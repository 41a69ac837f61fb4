#pragma once
// Plays a frame animation on a sprite: over the animation's duration times its loops, the
// sprite shows each frame for its share of the time.

#include <vector>

#include "engine/actions/ActionInterval.h"
#include "engine/base/Ref.h"

namespace engine {

class Animation;
class SpriteFrame;

class Animate : public ActionInterval {
public:
    /// An action of `animation` (retained); null (reported) for a null or empty animation.
    static Animate* create(Animation* animation);

    Animation* getAnimation() const { return animation_.get(); }
    /// Index of the frame shown last (-1 before the first update).
    int getCurrentFrameIndex() const { return shown_; }

    Animate* clone() const override;
    /// The frames in the opposite order.
    Animate* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    Animate() = default;
    bool initWithAnimation(Animation* animation);

    RefPtr<Animation> animation_;
    std::vector<float> splitTimes_;  // where each frame starts, as a share of one play
    RefPtr<SpriteFrame> originalFrame_;
    int shown_ = -1;
    unsigned executedLoops_ = 0;
};

}  // namespace engine
