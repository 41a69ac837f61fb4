/*
 * Builds and copies lists of sprite frames with their timing, replacing unusable delays as they
 * come in so that the total can be summed without further checks.
 */
#include "engine/scene/Animation.h"

#include <cmath>

#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

namespace engine {

Animation* Animation::create() {
    auto* animation = new Animation();
    animation->autorelease();
    return animation;
}

Animation* Animation::createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delayPerUnit,
                                             unsigned loops) {
    Animation* animation = create();
    for (SpriteFrame* frame : frames) animation->addSpriteFrame(frame);
    animation->setDelayPerUnit(delayPerUnit);
    animation->setLoops(loops);
    return animation;
}

void Animation::addSpriteFrame(SpriteFrame* frame, float delayUnits) {
    if (!frame) return;
    // A delay that is zero, negative, infinite or NaN counts as one unit, so the frame still takes
    // up time.
    frames_.push_back({RefPtr<SpriteFrame>(frame), std::isfinite(delayUnits) && delayUnits > 0 ? delayUnits : 1});
}

bool Animation::addSpriteFrameWithFile(const std::string& file) {
    Texture2D* texture = TextureCache::instance().addImage(file);
    if (!texture) return false;
    addSpriteFrame(SpriteFrame::createWithTexture(texture, Rect({0, 0}, texture->getContentSize())));
    return true;
}

void Animation::setDelayPerUnit(float seconds) {
    // An unusable delay becomes 0, and one play then lasts 0 seconds. With 0.1 s per unit, frames
    // of 1, 2 and 1 units last 0.4 s.
    delayPerUnit_ = std::isfinite(seconds) && seconds > 0 ? seconds : 0;
}

float Animation::getTotalDelayUnits() const {
    float total = 0;
    for (const Frame& f : frames_) total += f.delayUnits;
    return total;
}

Animation* Animation::clone() const {
    Animation* copy = create();
    // The copy holds the same SpriteFrame objects through its own list, so frames added to one
    // animation later do not show up in the other.
    copy->frames_ = frames_;
    copy->delayPerUnit_ = delayPerUnit_;
    copy->loops_ = loops_;
    copy->restoreOriginalFrame_ = restoreOriginalFrame_;
    return copy;
}

}  // namespace engine
