/*
 * Emits, moves and draws short-lived quads that share one texture. Settings come from a
 * property-list dictionary or, through clone(), from another system. While the node is in the
 * running scene, update() turns elapsed time into addParticle() calls, then ages and moves the
 * live particles, and draw() queues them as one batch. A particle keeps its offset from a start
 * point fixed at birth, so emitterOrigin() and draw() must agree on the space of that point for
 * each position type.
 */
#include "engine/scene/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/io/FileUtils.h"
#include "engine/io/Inflate.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/runtime/Log.h"

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr int kMaxParticles = 100000;
// Shared by all emitters: each initialisation takes the current value and steps it, so systems
// created one after another start from different seeds.
std::uint32_t nextSeed = 0x2545F491u;

float radians(float degrees) { return degrees * kPi / 180; }
// Turns NaN and infinity into 0, so a bad number in a description cannot spread through the
// particle arithmetic.
float finite(float v) { return std::isfinite(v) ? v : 0.0f; }
float clamp01(float v) { return std::clamp(finite(v), 0.0f, 1.0f); }

// Keeps the trailing slash so that a file name can be appended directly: "fx/fire.plist" gives
// "fx/", and a bare file name gives an empty string.
std::string directoryOf(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Appends the decoded bytes to `out`. Padding and white space are skipped wherever they stand, any
// other foreign character fails the whole text, and a text that yields no byte fails too.
bool decodeBase64(const std::string& text, std::vector<std::uint8_t>& out) {
    auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+') return 62;
        if (c == '/') return 63;
        return -1;
    };
    unsigned buffer = 0;
    int bits = 0;
    for (char c : text) {
        if (c == '=' || c == '\n' || c == '\r' || c == ' ' || c == '\t') continue;
        int v = value(c);
        if (v < 0) return false;
        // Six bits enter per character and a byte leaves as soon as eight are waiting. For "TW"
        // the values 19 and 22 make 1238 in 12 bits; shifting right by 4 gives 77, the letter M,
        // and 4 bits wait for the next character. Older bits run off the top of the unsigned
        // buffer without effect, because the cast keeps the low eight.
        buffer = (buffer << 6) | unsigned(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(std::uint8_t(buffer >> bits));
        }
    }
    return !out.empty();
}

}  // namespace

// Takes over a freshly built system: a failed one is deleted here, a good one is handed to the
// autorelease pool, so the caller owns neither.
ParticleSystem* ParticleSystem::keepIfInitialised(ParticleSystem* system, bool initialised) {
    if (!initialised) {
        delete system;
        return nullptr;
    }
    system->autorelease();
    return system;
}

ParticleSystem* ParticleSystem::create(const std::string& plistFile) {
    auto* system = new ParticleSystem();
    return keepIfInitialised(system, system->initWithFile(plistFile));
}

ParticleSystem* ParticleSystem::createWithTotalParticles(int count) {
    auto* system = new ParticleSystem();
    return keepIfInitialised(system, system->initWithTotalParticles(count));
}

// Sets the capacity and the starting state of the emitter. It leaves the emission settings alone,
// so those must be set afterwards, as initWithDictionary() and clone() do.
bool ParticleSystem::initWithTotalParticles(int count) {
    if (!Node::init()) return false;
    if (count <= 0 || count > kMaxParticles) {
        logLine("ParticleSystem: room for %d particles refused (1 to %d)", count, kMaxParticles);
        return false;
    }
    totalParticles_ = count;
    particles_.clear();
    // Both arrays get their full size now, so emitting up to the limit and building one quad per
    // particle need no reallocation during a frame.
    particles_.reserve(std::size_t(count));
    quads_.reserve(std::size_t(count));
    setAnchorPoint({0.5f, 0.5f});
    random_ = nextSeed;
    nextSeed = nextSeed * 1664525u + 1013904223u;
    // Xorshift maps 0 to 0, so a zero seed would make random11() return -1 for ever.
    if (random_ == 0) random_ = 1;
    active_ = true;
    elapsed_ = 0;
    emitCounter_ = 0;
    return true;
}

bool ParticleSystem::initWithFile(const std::string& plistFile) {
    std::string path = FileUtils::instance().fullPathForFilename(plistFile);
    if (path.empty()) {
        logLine("ParticleSystem: description \"%s\" not found", plistFile.c_str());
        return false;
    }
    PlistValue top = PlistReader::readFile(path);
    if (top.isNone()) return false;  // reported by the reader
    if (!top.isDictionary()) {
        logLine("ParticleSystem: description \"%s\" holds no dictionary", plistFile.c_str());
        return false;
    }
    if (!initWithDictionary(top.asDictionary(), directoryOf(path))) {
        logLine("ParticleSystem: description \"%s\" is unusable", plistFile.c_str());
        return false;
    }
    configName_ = plistFile;
    return true;
}

// Reads the settings by key. A missing number becomes 0 or the given fallback, but maxParticles is
// required and an unknown emitterType is refused. Since settings are written as they are read, a
// false return can leave the system partly configured.
bool ParticleSystem::initWithDictionary(const PlistDictionary& d, const std::string& directory) {
    PlistValue desc(d);
    auto f = [&](const char* key, float fallback = 0) {
        const PlistValue* v = desc.find(key);
        return v ? finite(v->asFloat()) : fallback;
    };
    auto i = [&](const char* key, int fallback = 0) {
        const PlistValue* v = desc.find(key);
        return v ? v->asInt() : fallback;  // clamped into int's range
    };
    if (!desc.find("maxParticles")) {
        logLine("ParticleSystem: the description has no maxParticles");
        return false;
    }
    if (!initWithTotalParticles(i("maxParticles"))) return false;

    angle_ = f("angle");
    angleVar_ = f("angleVariance");
    duration_ = f("duration", kDurationInfinity);
    blend_ = {BlendFunc::factorFromGL(i("blendFuncSource", 1), BlendFactor::One),
              BlendFunc::factorFromGL(i("blendFuncDestination", 0x303), BlendFactor::OneMinusSrcAlpha)};
    startColor_ = {f("startColorRed"), f("startColorGreen"), f("startColorBlue"), f("startColorAlpha")};
    startColorVar_ = {f("startColorVarianceRed"), f("startColorVarianceGreen"), f("startColorVarianceBlue"),
                      f("startColorVarianceAlpha")};
    endColor_ = {f("finishColorRed"), f("finishColorGreen"), f("finishColorBlue"), f("finishColorAlpha")};
    endColorVar_ = {f("finishColorVarianceRed"), f("finishColorVarianceGreen"), f("finishColorVarianceBlue"),
                    f("finishColorVarianceAlpha")};
    startSize_ = f("startParticleSize");
    startSizeVar_ = f("startParticleSizeVariance");
    endSize_ = f("finishParticleSize", kStartSizeEqualToEndSize);
    endSizeVar_ = f("finishParticleSizeVariance");
    sourcePosition_ = {f("sourcePositionx"), f("sourcePositiony")};
    posVar_ = {f("sourcePositionVariancex"), f("sourcePositionVariancey")};
    startSpin_ = f("rotationStart");
    startSpinVar_ = f("rotationStartVariance");
    endSpin_ = f("rotationEnd");
    endSpinVar_ = f("rotationEndVariance");
    int positionType = i("positionType");
    positionType_ = positionType == 1 ? PositionType::Relative : positionType == 2 ? PositionType::Grouped : PositionType::Free;
    int type = i("emitterType");
    if (type != 0 && type != 1) {
        logLine("ParticleSystem: emitterType %d is neither gravity (0) nor radius (1)", type);
        return false;
    }
    mode_ = type == 0 ? Mode::Gravity : Mode::Radius;
    if (mode_ == Mode::Gravity) {
        gravity_ = {f("gravityx"), f("gravityy")};
        speed_ = f("speed");
        speedVar_ = f("speedVariance");
        radialAccel_ = f("radialAcceleration");
        radialAccelVar_ = f("radialAccelVariance");
        tangentialAccel_ = f("tangentialAcceleration");
        tangentialAccelVar_ = f("tangentialAccelVariance");
        rotationIsDir_ = desc["rotationIsDir"].asBool();
    } else {
        // The radius runs from maxRadius at birth to minRadius at the end of life.
        startRadius_ = f("maxRadius");
        startRadiusVar_ = f("maxRadiusVariance");
        endRadius_ = f("minRadius");
        endRadiusVar_ = f("minRadiusVariance");
        rotatePerSecond_ = f("rotatePerSecond");
        rotatePerSecondVar_ = f("rotatePerSecondVariance");
    }
    life_ = f("particleLifespan");
    lifeVar_ = f("particleLifespanVariance");
    float rate = f("emissionRate");
    // Without a positive rate, the rate is chosen to fill the system within one mean lifetime: 200
    // particles living 2 seconds give 100 per second. With no lifetime the divisor would be 0, so
    // the particle count itself serves as the rate.
    emissionRate_ = rate > 0 ? rate : (life_ > 0 ? float(totalParticles_) / life_ : float(totalParticles_));
    return loadTexture(d, directory);
}

// Tries the named file first and the embedded picture last. For each candidate path the cache is
// asked before the disk, so a picture cached under that name is used even when no such file
// exists. A file that exists but fails to load ends the search with false; the embedded data is
// not tried then.
bool ParticleSystem::loadTexture(const PlistDictionary& d, const std::string& directory) {
    PlistValue desc(d);
    std::string file = desc["textureFileName"].asString();
    // A relative name is looked for beside the description first, then as a resource name.
    std::string besideDescription = file.empty() || FileUtils::isAbsolutePath(file) ? file : directory + file;
    for (const std::string& path : {besideDescription, file}) {
        if (path.empty()) continue;
        if (Texture2D* t = TextureCache::instance().getTextureForKey(path)) {
            setTexture(t);
            return true;
        }
        if (FileUtils::instance().isFileExist(path)) {
            Texture2D* t = TextureCache::instance().addImage(path);
            setTexture(t);
            return t != nullptr;
        }
    }
    std::string data = desc["textureImageData"].asString();
    if (data.empty()) {
        logLine("ParticleSystem: the texture \"%s\" is missing and no texture data is given", file.c_str());
        return false;
    }
    std::vector<std::uint8_t> packed;
    ByteBuffer picture;
    // The embedded picture is base64 text around compressed data, which in turn holds an encoded
    // image, so the three steps must run in this order.
    if (!decodeBase64(data, packed) || !inflateMemory(packed.data(), packed.size(), picture, 16 << 20)) {
        logLine("ParticleSystem: the texture data is damaged");
        return false;
    }
    RefPtr<Image> image(Image::create());
    if (!image->initWithImageData(picture.data(), picture.size())) return false;
    // Caching under the path of the named file lets the next description that names it stop at the
    // cache lookup above, without decoding again.
    std::string key = besideDescription.empty() ? directory + "#particle-texture-" + std::to_string(totalParticles_)
                                                : besideDescription;
    setTexture(TextureCache::instance().addImage(image.get(), key));
    return texture_.get() != nullptr;
}

void ParticleSystem::setTexture(Texture2D* texture) { texture_.reset(texture); }

// Copies settings only. The capacity, the live particles, the random state and the emission clock
// stay as they are, and so do Node properties such as position and scale. The texture is shared,
// not duplicated.
void ParticleSystem::copySettingsFrom(const ParticleSystem& o) {
    configName_ = o.configName_;
    duration_ = o.duration_;
    life_ = o.life_, lifeVar_ = o.lifeVar_;
    angle_ = o.angle_, angleVar_ = o.angleVar_;
    startSize_ = o.startSize_, startSizeVar_ = o.startSizeVar_, endSize_ = o.endSize_, endSizeVar_ = o.endSizeVar_;
    startSpin_ = o.startSpin_, startSpinVar_ = o.startSpinVar_, endSpin_ = o.endSpin_, endSpinVar_ = o.endSpinVar_;
    startColor_ = o.startColor_, startColorVar_ = o.startColorVar_;
    endColor_ = o.endColor_, endColorVar_ = o.endColorVar_;
    sourcePosition_ = o.sourcePosition_, posVar_ = o.posVar_;
    positionType_ = o.positionType_;
    emissionRate_ = o.emissionRate_;
    blend_ = o.blend_;
    mode_ = o.mode_;
    gravity_ = o.gravity_;
    speed_ = o.speed_, speedVar_ = o.speedVar_;
    tangentialAccel_ = o.tangentialAccel_, tangentialAccelVar_ = o.tangentialAccelVar_;
    radialAccel_ = o.radialAccel_, radialAccelVar_ = o.radialAccelVar_;
    rotationIsDir_ = o.rotationIsDir_;
    startRadius_ = o.startRadius_, startRadiusVar_ = o.startRadiusVar_;
    endRadius_ = o.endRadius_, endRadiusVar_ = o.endRadiusVar_;
    rotatePerSecond_ = o.rotatePerSecond_, rotatePerSecondVar_ = o.rotatePerSecondVar_;
    texture_ = o.texture_;
    autoRemoveOnFinish_ = o.autoRemoveOnFinish_;
}

// The copy starts empty and active with its own random sequence, whatever state this system is in.
// Null when creation fails.
ParticleSystem* ParticleSystem::clone() const {
    ParticleSystem* copy = createWithTotalParticles(totalParticles_);
    if (copy) copy->copySettingsFrom(*this);
    return copy;
}

float ParticleSystem::random11() {
    // xorshift32: cheap, and every emitter has its own sequence.
    random_ ^= random_ << 13;
    random_ ^= random_ >> 17;
    random_ ^= random_ << 5;
    // The low 24 bits are scaled to roughly -1 to 1: 0 gives -1, and 0x7FFFFF gives 0. Callers
    // multiply by a variance, which therefore reaches to both sides of the base value.
    return float(random_ & 0xFFFFFF) / float(0x7FFFFF) - 1.0f;
}

Color4F ParticleSystem::varyColor(const Color4F& base, const Color4F& variance) {
    // A braced list evaluates left to right, so the channels draw their numbers in order.
    return {clamp01(base.r + variance.r * random11()), clamp01(base.g + variance.g * random11()),
            clamp01(base.b + variance.b * random11()), clamp01(base.a + variance.a * random11())};
}

// The start point a particle keeps for life. Free uses world space, so particles stay behind when
// the emitter moves; Relative uses the parent's space, so they follow the parent but not the
// emitter; Grouped uses zero, so they move with the node.
Vec2 ParticleSystem::emitterOrigin() const {
    switch (positionType_) {
        case PositionType::Free: return convertToWorldSpace({0, 0});
        case PositionType::Relative: return getPosition();
        case PositionType::Grouped: break;
    }
    return {};
}

void ParticleSystem::addParticle() {
    Particle p;
    p.timeToLive = std::max(0.0f, life_ + lifeVar_ * random11());
    p.pos = sourcePosition_ + Vec2(posVar_.x * random11(), posVar_.y * random11());
    p.startPos = emitterOrigin();
    Color4F start = varyColor(startColor_, startColorVar_);
    Color4F end = varyColor(endColor_, endColorVar_);
    // The rates below divide by the lifetime; the floor keeps a particle born with none from
    // dividing by zero.
    float ttl = std::max(p.timeToLive, 1e-6f);
    p.color = start;
    // Changes are stored per second so that the end value is reached as life runs out: red from
    // 0.2 to 1.0 over 2 seconds gives 0.4.
    p.deltaColor = {(end.r - start.r) / ttl, (end.g - start.g) / ttl, (end.b - start.b) / ttl, (end.a - start.a) / ttl};
    p.size = std::max(0.0f, startSize_ + startSizeVar_ * random11());
    if (endSize_ != kStartSizeEqualToEndSize) {
        float endSize = std::max(0.0f, endSize_ + endSizeVar_ * random11());
        p.deltaSize = (endSize - p.size) / ttl;
    }
    float startSpin = startSpin_ + startSpinVar_ * random11();
    float endSpin = endSpin_ + endSpinVar_ * random11();
    p.rotation = startSpin;
    p.deltaRotation = (endSpin - startSpin) / ttl;
    float a = radians(angle_ + angleVar_ * random11());
    if (mode_ == Mode::Gravity) {
        float speed = speed_ + speedVar_ * random11();
        p.dir = Vec2(std::cos(a), std::sin(a)) * speed;
        p.radialAccel = radialAccel_ + radialAccelVar_ * random11();
        p.tangentialAccel = tangentialAccel_ + tangentialAccelVar_ * random11();
        // atan2 counts counter-clockwise while particle rotation counts clockwise, hence the
        // minus: flying straight up gives -90. This replaces the start spin, but deltaRotation
        // still applies afterwards.
        if (rotationIsDir_) p.rotation = -std::atan2(p.dir.y, p.dir.x) * 180 / kPi;
    } else {
        float startRadius = startRadius_ + startRadiusVar_ * random11();
        float endRadius = endRadius_ == kStartRadiusEqualToEndRadius ? startRadius : endRadius_ + endRadiusVar_ * random11();
        p.radius = startRadius;
        p.deltaRadius = (endRadius - startRadius) / ttl;
        p.angle = a;
        // Holds radians per second in spite of the field's name, because update() adds it to
        // p.angle, which is in radians.
        p.degreesPerSecond = radians(rotatePerSecond_ + rotatePerSecondVar_ * random11());
    }
    particles_.push_back(p);
}

// Starts emission afresh and drops the live particles at once. The random sequence carries on, so
// a restart does not repeat the previous run.
void ParticleSystem::resetSystem() {
    active_ = true;
    elapsed_ = 0;
    emitCounter_ = 0;
    particles_.clear();
}

// Ends emission only; live particles play out their remaining time in update().
void ParticleSystem::stopSystem() {
    active_ = false;
    elapsed_ = duration_;
    emitCounter_ = 0;
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    // Priority 1 runs after updates at priority 0, so an emitter moved by one of those emits from
    // its new place in the same frame.
    scheduleUpdateWithPriority(1);
}

void ParticleSystem::onExit() {
    unscheduleUpdate();
    Node::onExit();
}

// Emits first and moves second, so particles born in this call are also aged and moved by the full
// dt. An unusable dt counts as 0.
void ParticleSystem::update(float dt) {
    if (!std::isfinite(dt) || dt < 0) dt = 0;
    if (active_ && emissionRate_ > 0) {
        float rate = 1.0f / emissionRate_;
        // Time is saved up only while there is room, so a full system does not build up a debt and
        // burst when places come free.
        if (int(particles_.size()) < totalParticles_) emitCounter_ += dt;
        // `rate` is the seconds between two particles. At 10 per second and a dt of 0.25, two are
        // emitted and about 0.05 seconds carry over to the next frame.
        while (int(particles_.size()) < totalParticles_ && emitCounter_ > rate) {
            addParticle();
            emitCounter_ -= rate;
        }
        elapsed_ += dt;
        if (duration_ != kDurationInfinity && duration_ < elapsed_) stopSystem();
    }
    for (std::size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.timeToLive -= dt;
        if (p.timeToLive <= 0) {
            // Swap-remove keeps the array packed without shifting.
            p = particles_.back();
            particles_.pop_back();
            // The index stays put, because this slot now holds the former last particle, which has
            // not been processed yet.
            continue;
        }
        if (mode_ == Mode::Gravity) {
            // The radial direction points away from the start point. At the point itself there is
            // no direction, so both accelerations drop out and only gravity acts.
            Vec2 radial = p.pos.lengthSquared() > 0 ? p.pos.normalized() : Vec2();
            Vec2 tangential(-radial.y, radial.x);
            Vec2 acceleration = radial * p.radialAccel + tangential * p.tangentialAccel + gravity_;
            p.dir += acceleration * dt;
            p.pos += p.dir * dt;
        } else {
            p.angle += p.degreesPerSecond * dt;
            p.radius += p.deltaRadius * dt;
            // The position is computed anew from angle and radius, replacing the offset set at
            // birth. The minus signs put the particle opposite its angle: angle 0 with radius 50
            // gives (-50, 0).
            p.pos = Vec2(-std::cos(p.angle) * p.radius, -std::sin(p.angle) * p.radius);
        }
        p.color.r += p.deltaColor.r * dt;
        p.color.g += p.deltaColor.g * dt;
        p.color.b += p.deltaColor.b * dt;
        p.color.a += p.deltaColor.a * dt;
        p.size = std::max(0.0f, p.size + p.deltaSize * dt);
        p.rotation += p.deltaRotation * dt;
        ++i;
    }
    // This block must stay last: if the parent held the final reference, removal destroys this
    // node, and no member may be touched afterwards.
    if (!active_ && particles_.empty() && autoRemoveOnFinish_ && getParent()) {
        unscheduleUpdate();
        removeFromParentAndCleanup(true);
    }
}

// The points are in the space set by the position type: world, parent or this node.
std::vector<Vec2> ParticleSystem::getParticlePositions() const {
    std::vector<Vec2> out;
    for (const Particle& p : particles_) out.push_back(p.startPos + p.pos);
    return out;
}

void ParticleSystem::draw(Renderer* renderer, const AffineTransform& worldTransform, std::uint32_t) {
    if (!renderer || particles_.empty()) return;
    // Where particle positions live: the world (free), the parent (relative) or this node.
    AffineTransform space = worldTransform;
    // Free start points are already in world space. For Relative, undoing the node's own transform
    // leaves the parent's world transform.
    if (positionType_ == PositionType::Free) space = AffineTransform::identity();
    else if (positionType_ == PositionType::Relative) space = worldTransform.after(getNodeToParentTransform().inverted());
    // The square root of the determinant is the mean scale: 2 by 8 gives 4. Free and Relative
    // quads take only this number from the node's transform, so they stay square under uneven
    // scale or skew.
    float scale = std::sqrt(std::fabs(worldTransform.a * worldTransform.d - worldTransform.b * worldTransform.c));
    if (positionType_ == PositionType::Grouped) scale = 1;  // the transform scales already
    quads_.clear();
    std::uint8_t opacity = getDisplayedOpacity();
    for (const Particle& p : particles_) {
        Vec2 centre = space.apply(p.startPos + p.pos);
        float half = p.size * scale / 2;
        float r = -radians(p.rotation);
        // Half-axes of the rotated square; the corners are the centre plus or minus each. Only
        // Grouped passes them through the node's transform.
        float c = std::cos(r) * half, s = std::sin(r) * half;
        Vec2 ax = positionType_ == PositionType::Grouped ? space.applyToVector({c, s}) : Vec2(c, s);
        Vec2 ay = positionType_ == PositionType::Grouped ? space.applyToVector({-s, c}) : Vec2(-s, c);
        // update() lets colours drift outside 0 to 1, so they are clamped before the cast to a
        // byte. The node's displayed opacity scales alpha alone; its displayed colour is not used.
        Color4B col(std::uint8_t(clamp01(p.color.r) * 255), std::uint8_t(clamp01(p.color.g) * 255),
                    std::uint8_t(clamp01(p.color.b) * 255), std::uint8_t(clamp01(p.color.a) * float(opacity)));
        Quad q;
        // The texture's v runs downwards, so the bottom corners take 1 and the top corners 0.
        q.bl = {centre - ax - ay, col, {0, 1}};
        q.br = {centre + ax - ay, col, {1, 1}};
        q.tl = {centre - ax + ay, col, {0, 0}};
        q.tr = {centre + ax + ay, col, {1, 0}};
        quads_.push_back(q);
    }
    renderer->addQuads(getGlobalZOrder(), texture_.get(), blend_, quads_.data(), quads_.size());
}

}  // namespace engine
