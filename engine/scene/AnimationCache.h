#pragma once
// Animations kept under names for the whole process.

#include <map>
#include <string>

#include "engine/base/Ref.h"

namespace engine {

class Animation;

class AnimationCache {
public:
    static AnimationCache& instance();
    /// Keeps `animation` (retained) under `name`, replacing what was there.
    void addAnimation(Animation* animation, const std::string& name);
    /// The animation of `name`, or null.
    Animation* getAnimation(const std::string& name) const;
    void removeAnimation(const std::string& name);
    void removeAll() { animations_.clear(); }

private:
    AnimationCache() = default;
    std::map<std::string, RefPtr<Animation>> animations_;
};

}  // namespace engine
