#pragma once
// A particle emitter read from a property-list description (or set up in code). Particles are
// born at the emitter (spread by the position variance), live for their life span, and change
// size, spin and colour from their start to their end values meanwhile. They move either by
// gravity (direction and speed, gravity, radial and tangential acceleration) or by radius (they
// circle the emitter at a radius that goes from the start to the end radius).
//
// Positions: Free particles stay where they were born in the world when the emitter moves;
// Relative ones stay where they were born in the emitter's parent; Grouped ones move with the
// emitter. A duration of -1 emits for ever; otherwise emission stops after the duration, and an
// emitter set to remove itself leaves its parent once its last particle has died.
//
// Description keys (numbers as <real> or <integer>): maxParticles, duration, emitterType (0
// gravity, 1 radius), particleLifespan(+Variance), angle(+Variance), startParticleSize(+Variance),
// finishParticleSize(+Variance), rotationStart(+Variance), rotationEnd(+Variance),
// startColor{Red,Green,Blue,Alpha}(+Variance...), finishColor..., sourcePositionx/y,
// sourcePositionVariancex/y, emissionRate (default maxParticles / particleLifespan),
// positionType (0 free, 1 relative, 2 grouped), blendFuncSource / blendFuncDestination (OpenGL
// numbers), gravityx/y, speed(+Variance), radialAcceleration / radialAccelVariance,
// tangentialAcceleration / tangentialAccelVariance, rotationIsDir, maxRadius(+Variance),
// minRadius(+Variance), rotatePerSecond(+Variance), textureFileName (next to the description)
// or textureImageData (base64 of a zlib or gzip compressed picture file).

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Color.h"
#include "engine/io/PlistReader.h"
#include "engine/render/BlendFunc.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"

namespace engine {

class Texture2D;

class ParticleSystem : public Node {
public:
    enum class Mode { Gravity, Radius };
    enum class PositionType { Free, Relative, Grouped };
    static constexpr float kDurationInfinity = -1;
    static constexpr float kStartSizeEqualToEndSize = -1;
    static constexpr float kStartRadiusEqualToEndRadius = -1;

    /// An emitter from a description file; null (one report line) when the file is missing, is
    /// no property list, or lacks maxParticles. Autoreleased.
    static ParticleSystem* create(const std::string& plistFile);
    /// An emitter of room for `count` particles with default settings and no texture.
    static ParticleSystem* createWithTotalParticles(int count);

    bool initWithFile(const std::string& plistFile);
    /// `directory` is where the texture file is looked up.
    bool initWithDictionary(const PlistDictionary& description, const std::string& directory);
    bool initWithTotalParticles(int count);

    /// Every setting of `other` (its texture shared), not its particles or place.
    void copySettingsFrom(const ParticleSystem& other);
    /// A new emitter with the same room and settings; autoreleased.
    ParticleSystem* clone() const;

    // ---- Running ------------------------------------------------------------------------------
    /// Starts emitting afresh (all particles die).
    void resetSystem();
    /// Stops emitting; living particles go on to the end of their lives.
    void stopSystem();
    bool isActive() const { return active_; }
    int getParticleCount() const { return int(particles_.size()); }
    bool isFull() const { return int(particles_.size()) >= totalParticles_; }
    int getTotalParticles() const { return totalParticles_; }
    void setAutoRemoveOnFinish(bool remove) { autoRemoveOnFinish_ = remove; }
    bool isAutoRemoveOnFinish() const { return autoRemoveOnFinish_; }
    /// Seeds the emitter's own random numbers (each emitter gets its own seed at creation).
    void setRandomSeed(std::uint32_t seed) { random_ = seed ? seed : 1; }

    // ---- Settings -----------------------------------------------------------------------------
    const std::string& getConfigName() const { return configName_; }
    void setConfigName(const std::string& name) { configName_ = name; }
    float getDuration() const { return duration_; }
    void setDuration(float seconds) { duration_ = seconds; }
    float getLife() const { return life_; }
    void setLife(float v) { life_ = v; }
    float getLifeVar() const { return lifeVar_; }
    void setLifeVar(float v) { lifeVar_ = v; }
    float getAngle() const { return angle_; }
    void setAngle(float degrees) { angle_ = degrees; }
    float getAngleVar() const { return angleVar_; }
    void setAngleVar(float degrees) { angleVar_ = degrees; }
    float getStartSize() const { return startSize_; }
    void setStartSize(float v) { startSize_ = v; }
    float getStartSizeVar() const { return startSizeVar_; }
    void setStartSizeVar(float v) { startSizeVar_ = v; }
    float getEndSize() const { return endSize_; }
    void setEndSize(float v) { endSize_ = v; }
    float getEndSizeVar() const { return endSizeVar_; }
    void setEndSizeVar(float v) { endSizeVar_ = v; }
    float getStartSpin() const { return startSpin_; }
    void setStartSpin(float degrees) { startSpin_ = degrees; }
    float getStartSpinVar() const { return startSpinVar_; }
    void setStartSpinVar(float degrees) { startSpinVar_ = degrees; }
    float getEndSpin() const { return endSpin_; }
    void setEndSpin(float degrees) { endSpin_ = degrees; }
    float getEndSpinVar() const { return endSpinVar_; }
    void setEndSpinVar(float degrees) { endSpinVar_ = degrees; }
    const Color4F& getStartColor() const { return startColor_; }
    void setStartColor(const Color4F& c) { startColor_ = c; }
    const Color4F& getStartColorVar() const { return startColorVar_; }
    void setStartColorVar(const Color4F& c) { startColorVar_ = c; }
    const Color4F& getEndColor() const { return endColor_; }
    void setEndColor(const Color4F& c) { endColor_ = c; }
    const Color4F& getEndColorVar() const { return endColorVar_; }
    void setEndColorVar(const Color4F& c) { endColorVar_ = c; }
    Vec2 getSourcePosition() const { return sourcePosition_; }
    void setSourcePosition(Vec2 p) { sourcePosition_ = p; }
    Vec2 getPosVar() const { return posVar_; }
    void setPosVar(Vec2 v) { posVar_ = v; }
    PositionType getPositionType() const { return positionType_; }
    void setPositionType(PositionType type) { positionType_ = type; }
    /// Particles per second.
    float getEmissionRate() const { return emissionRate_; }
    void setEmissionRate(float rate) { emissionRate_ = rate; }
    const BlendFunc& getBlendFunc() const { return blend_; }
    void setBlendFunc(const BlendFunc& blend) { blend_ = blend; }
    Mode getEmitterMode() const { return mode_; }
    void setEmitterMode(Mode mode) { mode_ = mode; }
    Texture2D* getTexture() const { return texture_.get(); }
    void setTexture(Texture2D* texture);

    // Gravity mode.
    Vec2 getGravity() const { return gravity_; }
    void setGravity(Vec2 g) { gravity_ = g; }
    float getSpeed() const { return speed_; }
    void setSpeed(float v) { speed_ = v; }
    float getSpeedVar() const { return speedVar_; }
    void setSpeedVar(float v) { speedVar_ = v; }
    float getTangentialAccel() const { return tangentialAccel_; }
    void setTangentialAccel(float v) { tangentialAccel_ = v; }
    float getTangentialAccelVar() const { return tangentialAccelVar_; }
    void setTangentialAccelVar(float v) { tangentialAccelVar_ = v; }
    float getRadialAccel() const { return radialAccel_; }
    void setRadialAccel(float v) { radialAccel_ = v; }
    float getRadialAccelVar() const { return radialAccelVar_; }
    void setRadialAccelVar(float v) { radialAccelVar_ = v; }
    bool getRotationIsDir() const { return rotationIsDir_; }
    void setRotationIsDir(bool v) { rotationIsDir_ = v; }

    // Radius mode.
    float getStartRadius() const { return startRadius_; }
    void setStartRadius(float v) { startRadius_ = v; }
    float getStartRadiusVar() const { return startRadiusVar_; }
    void setStartRadiusVar(float v) { startRadiusVar_ = v; }
    float getEndRadius() const { return endRadius_; }
    void setEndRadius(float v) { endRadius_ = v; }
    float getEndRadiusVar() const { return endRadiusVar_; }
    void setEndRadiusVar(float v) { endRadiusVar_ = v; }
    float getRotatePerSecond() const { return rotatePerSecond_; }
    void setRotatePerSecond(float degrees) { rotatePerSecond_ = degrees; }
    float getRotatePerSecondVar() const { return rotatePerSecondVar_; }
    void setRotatePerSecondVar(float degrees) { rotatePerSecondVar_ = degrees; }

    /// Positions of the living particles (in the space their position type keeps them in).
    std::vector<Vec2> getParticlePositions() const;

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void draw(Renderer* renderer, const AffineTransform& worldTransform, std::uint32_t flags) override;

protected:
    ParticleSystem() = default;
    // Autoreleases a new system when its initialisation worked; deletes it and gives null otherwise.
    static ParticleSystem* keepIfInitialised(ParticleSystem* system, bool initialised);

private:
    struct Particle {
        Vec2 pos;       // offset from where it was born
        Vec2 startPos;  // where the emitter was then (space depends on the position type)
        Color4F color, deltaColor;
        float size = 0, deltaSize = 0;
        float rotation = 0, deltaRotation = 0;
        float timeToLive = 0;
        // Gravity mode.
        Vec2 dir;
        float radialAccel = 0, tangentialAccel = 0;
        // Radius mode.
        float angle = 0, degreesPerSecond = 0, radius = 0, deltaRadius = 0;
    };

    float random11();
    // Each channel of `base` moved by up to its `variance` either way, clamped to 0..1.
    Color4F varyColor(const Color4F& base, const Color4F& variance);
    void addParticle();
    Vec2 emitterOrigin() const;
    bool loadTexture(const PlistDictionary& description, const std::string& directory);

    std::vector<Particle> particles_;
    std::vector<Quad> quads_;
    int totalParticles_ = 0;
    bool active_ = true;
    bool autoRemoveOnFinish_ = false;
    float elapsed_ = 0;
    float emitCounter_ = 0;
    std::uint32_t random_ = 1;

    std::string configName_;
    float duration_ = kDurationInfinity;
    float life_ = 1, lifeVar_ = 0;
    float angle_ = 90, angleVar_ = 0;
    float startSize_ = 16, startSizeVar_ = 0, endSize_ = kStartSizeEqualToEndSize, endSizeVar_ = 0;
    float startSpin_ = 0, startSpinVar_ = 0, endSpin_ = 0, endSpinVar_ = 0;
    Color4F startColor_{1, 1, 1, 1}, startColorVar_{0, 0, 0, 0}, endColor_{1, 1, 1, 1}, endColorVar_{0, 0, 0, 0};
    Vec2 sourcePosition_, posVar_;
    PositionType positionType_ = PositionType::Free;
    float emissionRate_ = 10;
    BlendFunc blend_ = BlendFunc::premultiplied();
    Mode mode_ = Mode::Gravity;
    RefPtr<Texture2D> texture_;
    Vec2 gravity_;
    float speed_ = 0, speedVar_ = 0, tangentialAccel_ = 0, tangentialAccelVar_ = 0, radialAccel_ = 0,
          radialAccelVar_ = 0;
    bool rotationIsDir_ = false;
    float startRadius_ = 0, startRadiusVar_ = 0, endRadius_ = kStartRadiusEqualToEndRadius, endRadiusVar_ = 0,
          rotatePerSecond_ = 0, rotatePerSecondVar_ = 0;
};

}  // namespace engine
