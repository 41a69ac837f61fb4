/*
 * Maps action progress to a frame index and puts that frame on the target sprite. Initialisation
 * turns the frames' delays into start times within one play, and update folds the progress of all
 * loops into one play and looks the frame up there. startWithTarget resets the per-run state and
 * may keep the sprite's current frame, which stop puts back.
 */
#include "engine/actions/Animate.h"

#include <cmath>

#include "engine/render/SpriteFrame.h"
#include "engine/runtime/Log.h"
#include "engine/scene/Animation.h"
#include "engine/scene/Sprite.h"

namespace engine {

Animate* Animate::create(Animation* animation) {
    auto* action = new Animate();
    if (!action->initWithAnimation(animation)) {
        delete action;
        logLine("Animate: no animation, or one without frames");
        return nullptr;
    }
    action->autorelease();
    return action;
}

bool Animate::initWithAnimation(Animation* animation) {
    if (!animation || animation->getFrames().empty()) return false;
    animation_.reset(animation);
    // A loop count of 0 is played once; update applies the same minimum, so duration and folding
    // agree.
    unsigned loops = std::max(1u, animation->getLoops());
    initWithDuration(animation->getDuration() * float(loops));
    float total = animation->getTotalDelayUnits();
    float accumulated = 0;
    splitTimes_.clear();
    for (const Animation::Frame& f : animation->getFrames()) {
        // Delay units 1, 1 and 2 give starts 0, 0.25 and 0.5. The sum is taken before adding the
        // frame's own delay, so the first start is 0.
        splitTimes_.push_back(total > 0 ? accumulated / total : 0);
        accumulated += f.delayUnits;
    }
    return true;
}

Animate* Animate::clone() const { return create(animation_->clone()); }

Animate* Animate::reverse() const {
    Animation* reversed = animation_->clone();
    std::vector<SpriteFrame*> frames;
    for (auto it = animation_->getFrames().rbegin(); it != animation_->getFrames().rend(); ++it)
        frames.push_back(it->spriteFrame.get());
    Animation* backwards = Animation::createWithSpriteFrames(frames, reversed->getDelayPerUnit(), reversed->getLoops());
    backwards->setRestoreOriginalFrame(reversed->getRestoreOriginalFrame());
    return create(backwards);
}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    shown_ = -1;
    executedLoops_ = 0;
    auto* sprite = dynamic_cast<Sprite*>(target);
    originalFrame_.reset(sprite && animation_->getRestoreOriginalFrame() ? sprite->getSpriteFrame() : nullptr);
}

void Animate::stop() {
    auto* sprite = dynamic_cast<Sprite*>(getTarget());
    if (sprite && originalFrame_) sprite->setSpriteFrame(originalFrame_.get());
    originalFrame_.reset();
    ActionInterval::stop();
}

void Animate::update(float t) {
    auto* sprite = dynamic_cast<Sprite*>(getTarget());
    if (!sprite) return;
    unsigned loops = std::max(1u, animation_->getLoops());
    // With 3 loops, t 0.5 becomes 1.5: loop 1, halfway through. A t of 1 skips the folding, which
    // would wrap it to 0 and end on the first frame instead of the last.
    if (t < 1.0f) {
        t *= float(loops);
        auto loop = unsigned(t);
        if (loop > executedLoops_) {
            executedLoops_ = loop;
            shown_ = -1;  // a new play starts from the first frame
        }
        t = std::fmod(t, 1.0f);
    }
    const auto& frames = animation_->getFrames();
    int index = 0;
    // The last start not above t wins, so of frames sharing a start the later one shows.
    for (std::size_t i = 0; i < splitTimes_.size(); ++i)
        if (splitTimes_[i] <= t) index = int(i);
    if (index != shown_) {
        sprite->setSpriteFrame(frames[std::size_t(index)].spriteFrame.get());
        shown_ = index;
    }
}

}  // namespace engine
