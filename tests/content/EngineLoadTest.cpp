// The generated sheets and fonts load through the engine's own readers with the sizes and
// places the layout gave them.

#include <gtest/gtest.h>

#include "content/support/ContentFiles.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/io/FileUtils.h"
#include "engine/render/BitmapFont.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/ParticleSystem.h"

using namespace content_test;

namespace {

// The engine's caches keep what they load for the process; each test empties them again and
// drains the autorelease pool as a frame would.
class EngineLoad : public ::testing::Test {
protected:
    // The search path belongs to the shared FileUtils instance, so each test sets it anew and does
    // not depend on which test ran before.
    void SetUp() override { engine::FileUtils::instance().setSearchPaths({resourceDir()}); }
    // The pool is drained last, so that objects handed to it during the test or while the caches
    // empty are released as well.
    void TearDown() override {
        engine::SpriteFrameCache::instance().removeSpriteFrames();
        engine::BitmapFont::purgeCache();
        engine::TextureCache::instance().removeAllTextures();
        engine::AutoreleasePool::instance().drain();
    }
};

}  // namespace

// Every sheet is read twice: by the frame cache, and by the tests' own plist reader, which
// supplies the expected numbers. A frame that the cache drops or changes therefore shows up under
// its name.
TEST_F(EngineLoad, SheetFramesKeepTheirTrimmedRectanglesOffsetsAndCanvas) {
    auto& cache = engine::SpriteFrameCache::instance();
    int sheets = 0, frames = 0;
    for (const std::string& path : resourceList()) {
        // The prefix test runs first and lets through only paths of at least seven characters, so
        // size() - 6 cannot wrap below zero.
        if (path.rfind("sheets/", 0) != 0 || path.compare(path.size() - 6, 6, ".plist") != 0) continue;
        ++sheets;
        cache.addSpriteFramesWithFile(path);
        EXPECT_TRUE(cache.isSpriteFramesWithFileLoaded(path)) << path;
        PlistValue root;
        ASSERT_TRUE(parsePlist(readResource(path), root));
        // Sizes, rectangles and offsets are stored as text in the plist. plistNumbers turns them
        // into numbers in their written order: width then height here, and x, y, width, height for
        // a frame.
        std::vector<double> textureSize = plistNumbers(root.get("metadata")->get("size")->text);
        for (const auto& [name, entry] : root.get("frames")->dict) {
            ++frames;
            engine::SpriteFrame* frame = cache.getSpriteFrameByName(name);
            ASSERT_NE(frame, nullptr) << name;
            std::vector<double> rect = plistNumbers(entry.get("frame")->text);
            std::vector<double> offset = plistNumbers(entry.get("offset")->text);
            EXPECT_EQ(frame->getRect().origin.x, rect[0]) << name;
            EXPECT_EQ(frame->getRect().origin.y, rect[1]) << name;
            EXPECT_EQ(frame->getRect().size.width, rect[2]) << name;
            EXPECT_EQ(frame->getRect().size.height, rect[3]) << name;
            // The engine keeps offsets as floats while the plist numbers are doubles, so the
            // expected value is narrowed before the comparison.
            EXPECT_FLOAT_EQ(frame->getOffset().x, static_cast<float>(offset[0])) << name;
            EXPECT_FLOAT_EQ(frame->getOffset().y, static_cast<float>(offset[1])) << name;
            // The original size is the whole 720 x 1280 canvas and not the trimmed rectangle. The
            // offset is what places the trimmed picture on that canvas.
            EXPECT_EQ(frame->getOriginalSize().width, 720) << name;
            EXPECT_EQ(frame->getOriginalSize().height, 1280) << name;
            ASSERT_NE(frame->getTexture(), nullptr) << name;
            EXPECT_EQ(frame->getTexture()->getPixelsWide(), textureSize[0]) << name;
            EXPECT_EQ(frame->getTexture()->getPixelsHigh(), textureSize[1]) << name;
        }
    }
    // These floors keep the test from passing with nothing checked, as it would if no path matched
    // the filter or the sheets held no frames.
    EXPECT_GE(sheets, 5);
    EXPECT_GE(frames, 50);
}

TEST_F(EngineLoad, BitmapFontsLoadWithTheirPagesAndGlyphs) {
    for (int size : {32, 64, 128}) {
        std::string path = "fonts/e-" + std::to_string(size) + ".fnt";
        engine::BitmapFont* font = engine::BitmapFont::load(path);
        ASSERT_NE(font, nullptr) << path;
        EXPECT_EQ(font->getLineHeight(), size);
        // The baseline lies in the lower half of the line: for size 32 it must be above 16 and
        // below 32.
        EXPECT_GT(font->getBase(), size / 2);
        EXPECT_LT(font->getBase(), size);
        EXPECT_NE(font->getPageTexture(0), nullptr) << path;
        for (char c : std::string("0123456789/.\" mTap")) {
            // The cast keeps the character code from turning negative where char is signed.
            const engine::BitmapFont::Glyph* g = font->getGlyph(static_cast<unsigned char>(c));
            ASSERT_NE(g, nullptr) << path << " '" << c << "'";
            EXPECT_GT(g->xAdvance, 0);
        }
    }
}

TEST_F(EngineLoad, ParticleEffectsLoadWithTheirTexturesAndEmit) {
    for (const char* path : {"particle/barrier0.plist", "particle/ice.plist", "particle/over_start2.plist"}) {
        // The RefPtr keeps the effect alive through the updates, and lets go of it at the end of
        // each round, before TearDown empties the caches.
        engine::RefPtr<engine::ParticleSystem> effect(engine::ParticleSystem::create(path));
        ASSERT_NE(effect.get(), nullptr) << path;
        ASSERT_NE(effect->getTexture(), nullptr) << path;
        // Six steps of 1/60 second make 0.1 second of effect time, by which some particles must
        // have been emitted and still be alive.
        for (int frame = 0; frame < 6; ++frame) effect->update(1.0f / 60);
        EXPECT_GT(effect->getParticleCount(), 0) << path;
    }
}
