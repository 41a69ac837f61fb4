/*
 * Holds animations by name in one instance built on first use; adding null changes nothing, and a
 * returned pointer is borrowed, so a caller that outlasts the entry must retain it.
 */
#include "engine/scene/AnimationCache.h"

#include "engine/scene/Animation.h"

namespace engine {

AnimationCache& AnimationCache::instance() {
    static AnimationCache cache;
    return cache;
}

void AnimationCache::addAnimation(Animation* animation, const std::string& name) {
    if (animation) animations_[name] = animation;
}

Animation* AnimationCache::getAnimation(const std::string& name) const {
    auto it = animations_.find(name);
    return it == animations_.end() ? nullptr : it->second.get();
}

void AnimationCache::removeAnimation(const std::string& name) { animations_.erase(name); }

}  // namespace engine
