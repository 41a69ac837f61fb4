/*
 * Hands out particle effects by file name from a map of parsed prototypes. A create that finds no
 * entry loads the file and stores the result; either way the caller gets a clone, not the
 * prototype, so changing an effect's settings leaves later ones alone. The map holds a reference
 * to each prototype, while clones are autoreleased.
 */
#include "zeb/scene/ZebParticle.h"

#include <unordered_map>

#include "engine/base/Ref.h"
#include "zeb/ZebBoost.h"
#include "zeb/ZebScreen.h"

namespace {

// The parsed prototypes by file name; freed at process exit.
std::unordered_map<std::string, zebboost::intrusive_ptr<ZebParticle>>& prototypes() {
    // Built on the first call, so it does not depend on the order in which other statics are set
    // up.
    static std::unordered_map<std::string, zebboost::intrusive_ptr<ZebParticle>> cache;
    return cache;
}

}  // namespace

ZebParticle* ZebParticle::create(const std::string& file) {
    auto& cache = prototypes();
    auto found = cache.find(file);
    if (found != cache.end()) return found->second->cloneAndAutoRelease();

    auto* prototype = new ZebParticle();
    if (!prototype->initWithFile(file)) {
        delete prototype;
        return nullptr;
    }
    zebboost::intrusive_ptr<ZebParticle> held;
    // Takes a second reference beside the one from new; releasing before this would destroy the
    // prototype.
    held.reset(prototype);
    prototype->release();  // `held` keeps the only reference
    // An entry made meanwhile wins; then the new prototype goes with `held`.
    auto placed = cache.emplace(file, std::move(held)).first;
    return placed->second->cloneAndAutoRelease();
}

// Copies setting by setting, so a setting missing from this list keeps its initial value in the
// copy. Particles already in flight are not carried over.
ZebParticle* ZebParticle::cloneAndAutoRelease() const {
    auto* copy = new ZebParticle();
    // Goes before the setters so that its initial values cannot overwrite copied ones.
    if (!copy->initWithTotalParticles(getTotalParticles())) {
        delete copy;
        return nullptr;
    }
    copy->setConfigName(getConfigName());
    copy->setDuration(getDuration());
    copy->setLife(getLife());
    copy->setLifeVar(getLifeVar());
    copy->setAngle(getAngle());
    copy->setAngleVar(getAngleVar());
    copy->setStartSize(getStartSize());
    copy->setStartSizeVar(getStartSizeVar());
    copy->setEndSize(getEndSize());
    copy->setEndSizeVar(getEndSizeVar());
    copy->setStartSpin(getStartSpin());
    copy->setStartSpinVar(getStartSpinVar());
    copy->setEndSpin(getEndSpin());
    copy->setEndSpinVar(getEndSpinVar());
    copy->setStartColor(getStartColor());
    copy->setStartColorVar(getStartColorVar());
    copy->setEndColor(getEndColor());
    copy->setEndColorVar(getEndColorVar());
    copy->setPosVar(getPosVar());
    copy->setPositionType(getPositionType());
    copy->setEmissionRate(getEmissionRate());
    copy->setBlendFunc(getBlendFunc());
    copy->setEmitterMode(getEmitterMode());
    // Only the values of the mode in use are copied; those of the other mode stay as initialised.
    if (getEmitterMode() == Mode::Gravity) {
        copy->setGravity(getGravity());
        copy->setSpeed(getSpeed());
        copy->setSpeedVar(getSpeedVar());
        copy->setTangentialAccel(getTangentialAccel());
        copy->setTangentialAccelVar(getTangentialAccelVar());
        copy->setRadialAccel(getRadialAccel());
        copy->setRadialAccelVar(getRadialAccelVar());
        copy->setRotationIsDir(getRotationIsDir());
    } else {
        copy->setStartRadius(getStartRadius());
        copy->setStartRadiusVar(getStartRadiusVar());
        copy->setEndRadius(getEndRadius());
        copy->setEndRadiusVar(getEndRadiusVar());
        copy->setRotatePerSecond(getRotatePerSecond());
        copy->setRotatePerSecondVar(getRotatePerSecondVar());
    }
    copy->setTexture(getTexture());
    copy->autorelease();
    // The source's own position is not used, even when a moved effect is cloned.
    copy->setPosition(zeb_vsAt(0.5f, 0.5f));
    return copy;
}

bool ZebParticle::isCached(const std::string& file) { return prototypes().count(file) != 0; }

// Effects already handed out live on; the next create for a name reads its file again.
void ZebParticle::purgeCache() { prototypes().clear(); }
