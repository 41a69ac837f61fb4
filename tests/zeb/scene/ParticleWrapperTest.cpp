// The particle wrapper: one read of a description file however many effects are made from it,
// independent copies, failed files never cached, and every setting of both modes carried over.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"
#include "engine/support/RenderFixture.h"
#include "zeb/scene/ZebParticle.h"

using namespace engine;

namespace {

// One entry of a description file; std::to_string writes six decimals, so 0.4 becomes 0.400000.
std::string real(const std::string& key, double value) {
    return "<key>" + key + "</key><real>" + std::to_string(value) + "</real>";
}

class ParticleWrapperTest : public test_support::RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        // The cache of prototypes belongs to the class and outlives a test. Without the purge a
        // test could get an effect read by an earlier one.
        ZebParticle::purgeCache();
        // The texture that describe() names in its files, written before a test loads any of them.
        writePng("dot.png", 8, 8, [](int, int) { return Color4B{255, 255, 255, 255}; });
    }
    void TearDown() override {
        // Prototypes and textures are both held outside the fixture, so they are cleared before
        // the base class cleans up.
        ZebParticle::purgeCache();
        TextureCache::instance().removeAllTextures();
        RenderFixture::TearDown();
    }
    // Writes a description with the settings common to both modes and returns its path. The caller
    // passes the emitter type and the settings of that mode in `extra`.
    std::string describe(const std::string& name, const std::string& extra) {
        // Two values here set the frame counts used below: emission lasts 0.3 s and a particle
        // lives 0.4 s, give or take 0.1 s. An effect is therefore empty after 0.8 s at the latest.
        std::string body = extra + real("maxParticles", 40) + real("particleLifespan", 0.4) +
                           real("particleLifespanVariance", 0.1) + real("angle", 80) + real("angleVariance", 15) +
                           real("startParticleSize", 6) + real("startParticleSizeVariance", 2) +
                           real("finishParticleSize", 3) + real("finishParticleSizeVariance", 1) +
                           real("rotationStart", 10) + real("rotationStartVariance", 5) + real("rotationEnd", 90) +
                           real("rotationEndVariance", 7) + real("startColorRed", 1) + real("startColorGreen", 0.5) +
                           real("startColorBlue", 0.25) + real("startColorAlpha", 1) + real("startColorVarianceRed", 0.1) +
                           real("finishColorRed", 0.2) + real("finishColorGreen", 0.3) + real("finishColorBlue", 0.4) +
                           real("finishColorAlpha", 0.5) + real("sourcePositionVariancex", 12) +
                           real("sourcePositionVariancey", 8) + real("positionType", 1) + real("emissionRate", 90) +
                           real("blendFuncSource", 1) + real("blendFuncDestination", 1) + real("duration", 0.3) +
                           "<key>textureFileName</key><string>dot.png</string>";
        return writeFile(name, "<plist version=\"1.0\"><dict>" + body + "</dict></plist>");
    }
};

// Compares what both emitter modes share; gravity and radius settings are left to the tests of
// each mode. The comparison is exact, since a copy should carry the values over without
// recomputing them.
void expectSameCommonSettings(const ParticleSystem& a, const ParticleSystem& b) {
    EXPECT_EQ(a.getConfigName(), b.getConfigName());
    EXPECT_EQ(a.getTotalParticles(), b.getTotalParticles());
    EXPECT_EQ(a.getDuration(), b.getDuration());
    EXPECT_EQ(a.getLife(), b.getLife());
    EXPECT_EQ(a.getLifeVar(), b.getLifeVar());
    EXPECT_EQ(a.getAngle(), b.getAngle());
    EXPECT_EQ(a.getAngleVar(), b.getAngleVar());
    EXPECT_EQ(a.getStartSize(), b.getStartSize());
    EXPECT_EQ(a.getStartSizeVar(), b.getStartSizeVar());
    EXPECT_EQ(a.getEndSize(), b.getEndSize());
    EXPECT_EQ(a.getEndSizeVar(), b.getEndSizeVar());
    EXPECT_EQ(a.getStartSpin(), b.getStartSpin());
    EXPECT_EQ(a.getStartSpinVar(), b.getStartSpinVar());
    EXPECT_EQ(a.getEndSpin(), b.getEndSpin());
    EXPECT_EQ(a.getEndSpinVar(), b.getEndSpinVar());
    EXPECT_EQ(a.getStartColor(), b.getStartColor());
    EXPECT_EQ(a.getStartColorVar(), b.getStartColorVar());
    EXPECT_EQ(a.getEndColor(), b.getEndColor());
    EXPECT_EQ(a.getEndColorVar(), b.getEndColorVar());
    EXPECT_EQ(a.getPosVar(), b.getPosVar());
    EXPECT_EQ(a.getPositionType(), b.getPositionType());
    EXPECT_EQ(a.getEmissionRate(), b.getEmissionRate());
    EXPECT_EQ(a.getBlendFunc(), b.getBlendFunc());
    EXPECT_EQ(a.getEmitterMode(), b.getEmitterMode());
    // Compares pointers: the effects must share one texture, not merely have equal ones.
    EXPECT_EQ(a.getTexture(), b.getTexture());
}

TEST_F(ParticleWrapperTest, ReadsTheFileOnceAndItsCopiesRunIndependently) {
    std::string file = describe("burst.plist", real("emitterType", 0) + real("speed", 50));
    ZebParticle* first = ZebParticle::create(file);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(ZebParticle::isCached(file));
    // The description is gone: the second effect comes from the cached prototype.
    std::filesystem::remove(file);
    ZebParticle* second = ZebParticle::create(file);
    ASSERT_NE(second, nullptr);
    // Two calls must give two objects, or the effects could not run at different times.
    EXPECT_NE(first, second);
    EXPECT_EQ(first->getPosition(), Vec2(50, 50));  // the centre of the visible area
    expectSameCommonSettings(*first, *second);
    ASSERT_NE(second->getTexture(), nullptr);

    // Lets the end of an effect be observed: once finished, it leaves its parent, which the checks
    // on getParent() rely on.
    first->setAutoRemoveOnFinish(true);
    second->setAutoRemoveOnFinish(true);
    RefPtr<ZebParticle> keepFirst, keepSecond;
    keepFirst.reset(first);    // still readable once it has removed itself
    keepSecond.reset(second);  // outlives the frames before it joins the scene
    Scene* scene = newScene();
    scene->addChild(first);
    show(scene, 30);  // emission ends at 0.3 s, the last particles live 0.5 s at most
    EXPECT_GT(first->getParticleCount(), 0);
    // The second effect is in no scene yet, so the 30 frames have not advanced it.
    EXPECT_EQ(second->getParticleCount(), 0);
    scene->addChild(second);  // starts half a second later, on its own
    // At 90 particles a second one frame is due 1.5 of them, so at least one exists already.
    runner->stepFrames(1);
    EXPECT_GT(second->getParticleCount(), 0);
    // The first has now run 30 + 1 + 24 = 55 frames, about 0.92 s and past its 0.8 s limit. The
    // second has run 25, about 0.42 s; particles live at least 0.3 s, so those emitted last are
    // still there.
    runner->stepFrames(24);  // the first has finished and left; the second still emits
    EXPECT_EQ(first->getParent(), nullptr);
    EXPECT_EQ(second->getParent(), scene);
    EXPECT_GT(second->getParticleCount(), 0);
    // This brings the second effect to 55 frames as well, so it has also removed itself.
    runner->stepFrames(30);
    EXPECT_EQ(second->getParent(), nullptr);
}

TEST_F(ParticleWrapperTest, AFileThatFailsIsNeverCached) {
    std::string path = tempDir() + "late.plist";
    captureLog();
    // The second round shows that the first failure left no entry that a later call could pick up.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(ZebParticle::create(path), nullptr);
        EXPECT_FALSE(ZebParticle::isCached(path));
    }
    // This file exists but breaks off inside the dictionary, so it fails while being parsed and
    // not while being opened.
    writeFile("broken.plist", "<plist><dict><key>maxParticles</key>");
    EXPECT_EQ(ZebParticle::create(tempDir() + "broken.plist"), nullptr);
    EXPECT_FALSE(ZebParticle::isCached(tempDir() + "broken.plist"));
    // A failure has to be reported in the log, not only by the null result.
    EXPECT_FALSE(logLines.empty());
    // Once the file exists it loads.
    EXPECT_EQ(describe("late.plist", real("emitterType", 0)), path);
    // The same path failed twice above, so a remembered failure would show here.
    EXPECT_NE(ZebParticle::create(path), nullptr);
}

TEST_F(ParticleWrapperTest, GravityCopiesKeepGravitySpeedAndAccelerations) {
    // The eight numbers all differ, so a copy that mixed up two of the fields would be caught.
    std::string file = describe("gravity.plist", real("emitterType", 0) + real("gravityx", 3) + real("gravityy", -40) +
                                                     real("speed", 70) + real("speedVariance", 9) +
                                                     real("radialAcceleration", 5) + real("radialAccelVariance", 2) +
                                                     real("tangentialAcceleration", -6) +
                                                     real("tangentialAccelVariance", 1) + "<key>rotationIsDir</key><true/>");
    ZebParticle* prototype = ZebParticle::create(file);
    ASSERT_NE(prototype, nullptr);
    // Clones directly, without going through create() and its cache, so a setting lost here is
    // lost by the cloning itself.
    ZebParticle* copy = prototype->cloneAndAutoRelease();
    // The mode is asserted first, because the getters below belong to gravity effects.
    ASSERT_EQ(copy->getEmitterMode(), ParticleSystem::Mode::Gravity);
    expectSameCommonSettings(*prototype, *copy);
    EXPECT_EQ(copy->getGravity(), Vec2(3, -40));
    EXPECT_FLOAT_EQ(copy->getSpeed(), 70);
    EXPECT_FLOAT_EQ(copy->getSpeedVar(), 9);
    EXPECT_FLOAT_EQ(copy->getRadialAccel(), 5);
    EXPECT_FLOAT_EQ(copy->getRadialAccelVar(), 2);
    EXPECT_FLOAT_EQ(copy->getTangentialAccel(), -6);
    EXPECT_FLOAT_EQ(copy->getTangentialAccelVar(), 1);
    EXPECT_TRUE(copy->getRotationIsDir());
}

TEST_F(ParticleWrapperTest, RadiusCopiesKeepTheirRadii) {
    // The names change on the way in: maxRadius becomes the start radius, 40, and minRadius the
    // end radius, 10. The six values differ, so swapped radii or variances would show.
    std::string file = describe("ring.plist", real("emitterType", 1) + real("maxRadius", 40) +
                                                  real("maxRadiusVariance", 4) + real("minRadius", 10) +
                                                  real("minRadiusVariance", 2) + real("rotatePerSecond", 180) +
                                                  real("rotatePerSecondVariance", 30));
    // Checks the effect that create() hands out, with no explicit clone in between.
    ZebParticle* copy = ZebParticle::create(file);
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->getEmitterMode(), ParticleSystem::Mode::Radius);
    EXPECT_FLOAT_EQ(copy->getStartRadius(), 40);
    EXPECT_FLOAT_EQ(copy->getStartRadiusVar(), 4);
    EXPECT_FLOAT_EQ(copy->getEndRadius(), 10);
    EXPECT_FLOAT_EQ(copy->getEndRadiusVar(), 2);
    EXPECT_FLOAT_EQ(copy->getRotatePerSecond(), 180);
    EXPECT_FLOAT_EQ(copy->getRotatePerSecondVar(), 30);
}

}  // namespace
