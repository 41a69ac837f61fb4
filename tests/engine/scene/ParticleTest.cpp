// Particle systems from descriptions: emission, motion in both modes, position types, duration
// with removal when finished, clones that carry every setting, and damaged descriptions.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/TextureCache.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/support/RenderFixture.h"

using namespace engine;

namespace {

std::string real(const char* key, double v) {
    return std::string("<key>") + key + "</key><real>" + std::to_string(v) + "</real>";
}

class ParticleTest : public test_support::RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        // The cache is a single instance shared by the tests, so it is emptied before and after
        // each one to keep an earlier test's textures out of this one.
        TextureCache::instance().removeAllTextures();
        writePng("dot.png", 8, 8, [](int, int) { return Color4B{255, 255, 255, 255}; });
    }
    void TearDown() override {
        TextureCache::instance().removeAllTextures();
        RenderFixture::TearDown();
    }
    /// A description with `extra` and the common keys (the first of two equal keys counts).
    std::string describe(const std::string& name, const std::string& extra, double maxParticles = 50) {
        // The extra keys go first because the first of two equal keys counts; that is how a test
        // replaces a common value, such as the lifespan of 0.5.
        std::string body = extra + real("maxParticles", maxParticles) + real("particleLifespan", 0.5) +
                           real("startParticleSize", 6) + real("finishParticleSize", 6) + real("startColorRed", 1) +
                           real("startColorGreen", 1) + real("startColorBlue", 1) + real("startColorAlpha", 1) +
                           real("finishColorRed", 1) + real("finishColorGreen", 1) + real("finishColorBlue", 1) +
                           real("finishColorAlpha", 1) + real("blendFuncSource", 1) +
                           real("blendFuncDestination", 771) + "<key>textureFileName</key><string>dot.png</string>";
        // Gives back the path of the written file, which the tests pass straight to
        // ParticleSystem::create.
        return writeFile(name, "<plist version=\"1.0\"><dict>" + body + "</dict></plist>");
    }
    // Counts bright pixels in a square around (cx, cy), clipped to the 100 x 100 frame; the right
    // and bottom edges are left out. Rows count from the top of the image, so design height y is
    // row 100 - y. Pixels have four bytes each and only the first, red, is tested, which is enough
    // for white dots on black.
    int litPixelsNear(int cx, int cy, int radius) {
        std::vector<std::uint8_t> p = renderer->readPixels();
        int lit = 0;
        for (int y = std::max(0, cy - radius); y < std::min(100, cy + radius); ++y)
            for (int x = std::max(0, cx - radius); x < std::min(100, cx + radius); ++x)
                lit += p[(std::size_t(y) * 100 + std::size_t(x)) * 4] > 100;
        return lit;
    }
};

// Follows a burst through its three stages: emitting, emission over with particles still alive,
// and empty, when it leaves its parent by itself.
TEST_F(ParticleTest, EmitsMovesAndRemovesItselfWhenFinished) {
    std::string file = describe("burst.plist", real("duration", 0.5) + real("emitterType", 0) + real("speed", 60) +
                                                   real("angle", 90) + real("gravityy", -10));
    ParticleSystem* system = ParticleSystem::create(file);
    ASSERT_TRUE(system);
    EXPECT_EQ(system->getTotalParticles(), 50);
    // 50 particles over a lifespan of 0.5 s make 100 per second.
    EXPECT_FLOAT_EQ(system->getEmissionRate(), 100);  // maxParticles / particleLifespan
    system->setAutoRemoveOnFinish(true);
    system->setPosition(50, 20);
    Scene* scene = newScene();
    scene->addChild(system);
    show(scene, 12);  // 0.2 s
    // At 100 per second, 0.2 s yields about 20 particles, and none has reached its 0.5 s lifespan
    // yet; the bound of 10 leaves a margin.
    EXPECT_GT(system->getParticleCount(), 10);
    EXPECT_TRUE(system->isActive());
    float highest = 0;
    for (Vec2 p : system->getParticlePositions()) highest = std::max(highest, p.y);
    EXPECT_GT(highest, 25);  // they rise from y 20 at about 60 units per second
    EXPECT_GT(litPixelsNear(50, 100 - 25, 15), 0);
    // 36 frames in all, or 0.6 s, against a duration of 0.5 s.
    runner->stepFrames(24);  // past the duration: no more emission
    EXPECT_FALSE(system->isActive());
    // The system is about to remove itself, which would drop the scene's reference; this one keeps
    // it alive for the last two checks.
    RefPtr<ParticleSystem> keep(system);
    // The last particles are born by 0.5 s and live 0.5 s; 76 frames are about 1.27 s, well past
    // that.
    runner->stepFrames(40);  // the last particles die
    EXPECT_EQ(keep->getParticleCount(), 0);
    EXPECT_EQ(keep->getParent(), nullptr);
}

// Equal start and end radii keep each particle 30 units from the emitter while it turns, so its
// distance can be checked whatever its angle.
TEST_F(ParticleTest, RadiusModeCirclesAtTheRadius) {
    std::string file = describe("swirl.plist", real("emitterType", 1) + real("maxRadius", 30) + real("minRadius", 30) +
                                                   real("rotatePerSecond", 90) + real("particleLifespanVariance", 0));
    ParticleSystem* system = ParticleSystem::create(file);
    ASSERT_TRUE(system);
    EXPECT_EQ(system->getEmitterMode(), ParticleSystem::Mode::Radius);
    system->setPosition(50, 50);
    Scene* scene = newScene();
    scene->addChild(system);
    show(scene, 20);
    ASSERT_GT(system->getParticleCount(), 0);
    for (Vec2 p : system->getParticlePositions()) EXPECT_NEAR((p - Vec2(50, 50)).length(), 30, 0.5f);
    // The dots' centres lie on the 30 ring, outside the square that reaches 20 from the emitter
    // and within the one that reaches 35.
    EXPECT_EQ(litPixelsNear(50, 50, 20), 0);
    EXPECT_GT(litPixelsNear(50, 50, 35), 0);
}

TEST_F(ParticleTest, FreeParticlesStayWhereTheyWereBornGroupedOnesFollow) {
    // Without speed, particles move only if the emitter carries them. The lifespan of 5 s keeps
    // them alive to the end but lowers the rate to 50 / 5 = 10 per second, so 0.1 s of emission
    // gives about one particle; a shorter duration could leave none to look at.
    std::string file = describe("still.plist", real("emitterType", 0) + real("speed", 0) + real("duration", 0.1) +
                                                   real("particleLifespan", 5));
    for (auto type : {ParticleSystem::PositionType::Free, ParticleSystem::PositionType::Grouped}) {
        ParticleSystem* system = ParticleSystem::create(file);
        ASSERT_TRUE(system);
        system->setPositionType(type);
        system->setPosition(20, 50);
        Scene* scene = newScene();
        scene->addChild(system);
        // Ten frames outlast the 0.1 s of emission, so no particle can be born at the new place
        // after the move below.
        show(scene, 10);
        ASSERT_GT(system->getParticleCount(), 0);
        system->setPosition(80, 50);
        runner->stepFrames(2);
        bool free = type == ParticleSystem::PositionType::Free;
        // Each type is checked at both places: the dot must be seen at the one and be absent from
        // the other.
        EXPECT_EQ(litPixelsNear(20, 50, 5) > 0, free) << (free ? "free" : "grouped");
        EXPECT_EQ(litPixelsNear(80, 50, 5) > 0, !free) << (free ? "free" : "grouped");
    }
}

TEST_F(ParticleTest, ClonesCarryEverySettingAndShareTheTexture) {
    // The values are mostly non-zero and differ from one another, so a setting that clone drops or
    // mixes up with another shows as a mismatch. The second description does the same for the
    // radius mode.
    std::string gravity = describe("g.plist", real("emitterType", 0) + real("gravityx", 3) + real("gravityy", -7) +
                                                  real("speed", 11) + real("speedVariance", 2) +
                                                  real("radialAcceleration", 5) + real("radialAccelVariance", 1) +
                                                  real("tangentialAcceleration", 4) + real("tangentialAccelVariance", 2) +
                                                  real("angle", 45) + real("angleVariance", 9) + real("duration", 2) +
                                                  real("rotationStart", 10) + real("rotationEnd", 20) +
                                                  real("sourcePositionVariancex", 6) + real("positionType", 2));
    std::string radius = describe("r.plist", real("emitterType", 1) + real("maxRadius", 40) +
                                                 real("maxRadiusVariance", 4) + real("minRadius", 8) +
                                                 real("minRadiusVariance", 2) + real("rotatePerSecond", 30) +
                                                 real("rotatePerSecondVariance", 3) + real("blendFuncDestination", 1));
    for (const std::string& file : {gravity, radius}) {
        ParticleSystem* proto = ParticleSystem::create(file);
        ASSERT_TRUE(proto);
        ParticleSystem* copy = proto->clone();
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->getTotalParticles(), proto->getTotalParticles());
        EXPECT_EQ(copy->getConfigName(), proto->getConfigName());
        // Compares pointers: the clone uses the same texture object, not a second copy of it.
        EXPECT_EQ(copy->getTexture(), proto->getTexture());
        EXPECT_EQ(copy->getBlendFunc(), proto->getBlendFunc());
        EXPECT_EQ(copy->getEmitterMode(), proto->getEmitterMode());
        EXPECT_EQ(copy->getPositionType(), proto->getPositionType());
        EXPECT_EQ(copy->getPosVar(), proto->getPosVar());
        EXPECT_EQ(copy->getStartColor(), proto->getStartColor());
        EXPECT_EQ(copy->getEndColor(), proto->getEndColor());
        // These getters share one signature, which lets a single loop call them through member
        // pointers. A new float setting has to be added to this list to be covered.
        for (auto getter : {&ParticleSystem::getDuration, &ParticleSystem::getLife, &ParticleSystem::getLifeVar,
                            &ParticleSystem::getAngle, &ParticleSystem::getAngleVar, &ParticleSystem::getStartSize,
                            &ParticleSystem::getEndSize, &ParticleSystem::getStartSpin, &ParticleSystem::getEndSpin,
                            &ParticleSystem::getEmissionRate, &ParticleSystem::getSpeed, &ParticleSystem::getSpeedVar,
                            &ParticleSystem::getRadialAccel, &ParticleSystem::getRadialAccelVar,
                            &ParticleSystem::getTangentialAccel, &ParticleSystem::getTangentialAccelVar,
                            &ParticleSystem::getStartRadius, &ParticleSystem::getStartRadiusVar,
                            &ParticleSystem::getEndRadius, &ParticleSystem::getEndRadiusVar,
                            &ParticleSystem::getRotatePerSecond, &ParticleSystem::getRotatePerSecondVar})
            EXPECT_EQ((copy->*getter)(), (proto->*getter)()) << file;
        EXPECT_EQ(copy->getGravity(), proto->getGravity());
    }
    // The loop above only compares a clone with its prototype and would pass if both had lost a
    // value, so a few are checked against the numbers in the descriptions.
    ParticleSystem* g = ParticleSystem::create(gravity);
    EXPECT_EQ(g->clone()->getGravity(), Vec2(3, -7));
    EXPECT_EQ(g->clone()->getSpeed(), 11);
    ParticleSystem* r = ParticleSystem::create(radius);
    EXPECT_EQ(r->clone()->getStartRadius(), 40);
    EXPECT_EQ(r->clone()->getEndRadius(), 8);
    // The radius description sets the destination factor to 1 ahead of the common 771; with the
    // common source of 1 that makes the additive blend.
    EXPECT_EQ(r->clone()->getBlendFunc(), BlendFunc::additive());
}

TEST_F(ParticleTest, DamagedDescriptionsGiveNoneWithAReport) {
    writeFile("notxml.plist", "maxParticles = 10");
    // Well-formed, but without maxParticles.
    writeFile("nokeys.plist", "<plist><dict><key>angle</key><real>3</real></dict></plist>");
    writeFile("notexture.plist", "<plist><dict>" + real("maxParticles", 10) +
                                     "<key>textureFileName</key><string>gone.png</string></dict></plist>");
    writeFile("baddata.plist", "<plist><dict>" + real("maxParticles", 10) +
                                   "<key>textureImageData</key><string>!!!!</string></dict></plist>");
    // Far more particles than a 32-bit count can hold.
    writeFile("huge.plist", "<plist><dict>" + real("maxParticles", 1e12) + "</dict></plist>");
    // The working descriptions use emitter types 0 and 1; 7 is neither and must be refused, not
    // taken for one of them.
    writeFile("mode.plist", "<plist><dict>" + real("maxParticles", 10) + real("emitterType", 7) + "</dict></plist>");
    for (const char* name : {"missing.plist", "notxml.plist", "nokeys.plist", "notexture.plist", "baddata.plist",
                             "huge.plist", "mode.plist"}) {
        // Emptied for each file, so the count below belongs to that file alone.
        logLines.clear();
        captureLog();
        EXPECT_EQ(ParticleSystem::create(tempDir() + name), nullptr) << name;
        EXPECT_GE(logLines.size(), 1u) << name;
        EXPECT_LE(logLines.size(), 3u) << name;
    }
}

}  // namespace
