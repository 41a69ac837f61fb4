// Labels: bitmap-font layout (widths, kerning, alignment, line breaking, image offset), system
// fonts, and damaged fonts.

#include <gtest/gtest.h>

#include "engine/render/BitmapFont.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Label.h"
#include "engine/support/RenderFixture.h"

using namespace engine;
using test_support::colorNear;

namespace {

const Color4B kWhite{255, 255, 255, 255};
const Color4B kBlack{0, 0, 0, 255};

class LabelTest : public test_support::RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        BitmapFont::purgeCache();
        TextureCache::instance().removeAllTextures();
        // Page: glyph boxes 8 x 10 at x 0 (A) and 10 (B), white; everything else clear. A second
        // copy of the boxes sits 20 pixels to the right for the image-offset case.
        writePng("font.png", 64, 16, [](int x, int y) {
            bool box = y < 10 && ((x % 20) < 8 || ((x % 20) >= 10 && (x % 20) < 18));
            return box ? kWhite : Color4B{0, 0, 0, 0};
        });
        writeFile("font.fnt", fnt("page id=0 file=\"font.png\"\n"));
    }
    void TearDown() override {
        BitmapFont::purgeCache();
        TextureCache::instance().removeAllTextures();
        RenderFixture::TearDown();
    }
    static std::string fnt(const std::string& pages) {
        return "info face=\"Test\" size=12\n"
               "common lineHeight=12 base=10 scaleW=64 scaleH=16 pages=1\n" +
               pages +
               "chars count=3\n"
               "char id=65 x=0 y=0 width=8 height=10 xoffset=0 yoffset=1 xadvance=10 page=0\n"
               "char id=66 x=10 y=0 width=8 height=10 xoffset=0 yoffset=1 xadvance=12 page=0\n"
               "char id=32 x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=5 page=0\n"
               "kernings count=1\n"
               "kerning first=65 second=66 amount=-2\n";
    }
    std::string font() { return tempDir() + "font.fnt"; }
};

TEST_F(LabelTest, LineWidthsFollowAdvancesAndKerning) {
    struct Case {
        const char* text;
        float maxWidth;
        std::vector<float> widths;
    };
    const Case cases[] = {
        {"A", 0, {10}},
        {"AB", 0, {20}},         // 10 - 2 + 12
        {"BA", 0, {22}},         // no kerning that way round
        {"AB\nA", 0, {20, 10}},
        {"AB AB AB", 0, {70}},
        {"AB AB AB", 25, {20, 20, 20}},  // breaks between words
        {"AB AB AB", 45, {45, 20}},
        {"AAAAA", 25, {20, 20, 10}},     // one long word breaks between letters
        {"", 0, {0}},
    };
    for (const Case& c : cases) {
        Label* label = Label::createWithBMFont(font(), c.text, TextHAlignment::Left, c.maxWidth);
        EXPECT_EQ(label->getLineWidths(), c.widths) << c.text << " / " << c.maxWidth;
        float widest = *std::max_element(c.widths.begin(), c.widths.end());
        float expectedWidth = c.maxWidth > 0 ? std::max(c.maxWidth, widest) : widest;
        float lines = std::string(c.text).empty() ? 0 : float(c.widths.size());
        EXPECT_EQ(label->getContentSize(), Size(expectedWidth, 12 * lines)) << c.text;
    }
}

TEST_F(LabelTest, TheGlyphBoxHoldsTheDrawnLettersOnly) {
    struct Case {
        const char* text;
        Rect box;
    };
    const Case cases[] = {
        // Glyphs are 8 x 10, one unit below the line's top of 12: y 1..11 of the last line.
        {"A", {0, 1, 8, 10}},
        {"AB", {0, 1, 16, 10}},       // B starts at 10 - 2 (kerning) and is 8 wide
        {"A B", {0, 1, 23, 10}},      // the space draws nothing, but B stands after it
        {"AB\nA", {0, 1, 16, 22}},    // two lines: the first one's glyphs at y 13..23
        {" ", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        Label* label = Label::createWithBMFont(font(), c.text);
        EXPECT_EQ(label->getGlyphBox(), c.box) << '"' << c.text << '"';
    }
}

TEST_F(LabelTest, LinesAlignWithinTheBlock) {
    struct Case {
        TextHAlignment alignment;
        float secondLineX;  // where the lone A of the second line starts
    };
    for (Case c : {Case{TextHAlignment::Left, 0}, Case{TextHAlignment::Center, 5}, Case{TextHAlignment::Right, 10}}) {
        Scene* scene = newScene();
        Label* label = Label::createWithBMFont(font(), "AB\nA", c.alignment);
        label->setAnchorPoint({0, 0});
        label->setPosition(10, 10);
        scene->addChild(label);
        show(scene);
        // Line 2 spans y 10..22 of design; its glyph covers 1..11 below the line's top: y 11..21.
        float x = 10 + c.secondLineX;
        EXPECT_TRUE(colorNear(pixelAtDesign(x + 0.5f, 15), kWhite)) << int(c.alignment);
        EXPECT_TRUE(colorNear(pixelAtDesign(x + 7.5f, 15), kWhite)) << int(c.alignment);
        EXPECT_TRUE(colorNear(pixelAtDesign(x - 0.5f, 15), kBlack)) << int(c.alignment);
        EXPECT_TRUE(colorNear(pixelAtDesign(x + 8.5f, 15), kBlack)) << int(c.alignment);
        // The first line starts at the left edge in every alignment (it is the widest).
        EXPECT_TRUE(colorNear(pixelAtDesign(10.5f, 27), kWhite));
    }
}

TEST_F(LabelTest, ImageOffsetMovesTheGlyphRectangles) {
    writePng("shifted.png", 64, 16, [](int x, int y) {
        // Only the copy 20 pixels to the right is opaque.
        return (y < 10 && x >= 20 && x < 28) ? kWhite : Color4B{0, 0, 0, 0};
    });
    writeFile("shifted.fnt", fnt("page id=0 file=\"shifted.png\"\n"));
    for (float offset : {0.0f, 20.0f}) {
        Scene* scene = newScene();
        Label* label = Label::createWithBMFont(tempDir() + "shifted.fnt", "A", TextHAlignment::Left, 0, {offset, 0});
        label->setPosition(50, 50);
        scene->addChild(label);
        show(scene);
        EXPECT_TRUE(colorNear(pixelAtDesign(50, 50), offset > 0 ? kWhite : kBlack)) << offset;
    }
}

TEST_F(LabelTest, TintedTextAndEmptyStrings) {
    Scene* scene = newScene();
    Label* label = Label::createWithBMFont(font(), "A");
    label->setColor({255, 0, 0});
    label->setPosition(50, 50);
    scene->addChild(label);
    show(scene);
    EXPECT_TRUE(colorNear(pixelAtDesign(50, 50), {255, 0, 0, 255}));
    label->setString("");
    EXPECT_EQ(label->getContentSize(), Size(0, 0));
    runner->stepFrames(1);
    EXPECT_TRUE(colorNear(pixelAtDesign(50, 50), kBlack));
}

TEST_F(LabelTest, DamagedFontsGiveOneReportAndAnEmptyLabel) {
    writeFile("nopage.fnt", "common lineHeight=12 base=10 pages=1\nchar id=65 x=0 y=0 width=8 height=10 xadvance=10\n");
    writeFile("lostpage.fnt", fnt("page id=0 file=\"gone.png\"\n"));
    writeFile("wrongpage.fnt", "common lineHeight=12 pages=1\npage id=0 file=\"font.png\"\n"
                               "char id=65 x=0 y=0 width=8 height=10 xadvance=10 page=3\n");
    writeFile("noglyphs.fnt", "common lineHeight=12 pages=1\npage id=0 file=\"font.png\"\n");
    writeFile("garbage.fnt", "\x01\x02\xff garbage=\"unterminated\n");
    const std::string whole = fnt("page id=0 file=\"font.png\"\n");
    writeFile("cut.fnt", whole.substr(0, whole.find("char id=66")));  // cut short at a line end
    for (const char* name :
         {"missing.fnt", "nopage.fnt", "lostpage.fnt", "wrongpage.fnt", "noglyphs.fnt", "garbage.fnt", "cut.fnt"}) {
        logLines.clear();
        captureLog();
        Label* label = Label::createWithBMFont(tempDir() + name, "AB");
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getContentSize(), Size(0, 0)) << name;
        EXPECT_GE(logLines.size(), 1u) << name;
        EXPECT_LE(logLines.size(), 3u) << name;
        EXPECT_NE(logLines.back().find(name), std::string::npos) << "the report names the font: " << logLines.back();
        Scene* scene = newScene();
        scene->addChild(label);
        show(scene);
    }
    // A character the font lacks is left out with one report.
    logLines.clear();
    captureLog();
    Label* label = Label::createWithBMFont(font(), "AxB");
    EXPECT_EQ(label->getLineWidths(), std::vector<float>{22});
    ASSERT_EQ(logLines.size(), 1u);
    EXPECT_NE(logLines[0].find("U+0078"), std::string::npos);
}

TEST_F(LabelTest, SystemFontsDrawWithDejaVu) {
    Scene* scene = newScene();
    Label* label = Label::createWithSystemFont("Hg", "Arial", 40);
    label->setPosition(50, 50);
    Size size = label->getContentSize();
    EXPECT_GT(size.width, 20);
    EXPECT_GT(size.height, 30);
    Label* boxed = Label::createWithSystemFont("one two three four", "DejaVuSans", 16, Size(60, 80),
                                               TextHAlignment::Center, TextVAlignment::Center);
    EXPECT_EQ(boxed->getContentSize(), Size(60, 80));
    EXPECT_GE(boxed->getStringNumLines(), 2);
    scene->addChild(label);
    show(scene);
    int lit = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) lit += pixel(x, y).r > 128;
    EXPECT_GT(lit, 50);
}

// Chinese in a system-font label comes from the fallback face, glyph by glyph. A face without
// a glyph draws the same box for every missing character, so boxes show as identical drawings:
// each label here must differ from the one with other characters, and from boxes.
TEST_F(LabelTest, MixedLatinAndChineseTextDrawsEveryGlyph) {
    const std::string noGlyph = "\xee\x80\x80";  // U+E000, private use: no face has it
    auto drawn = [&](const std::string& text) {
        Scene* scene = newScene();
        Label* label = Label::createWithSystemFont(text, "DejaVuSans", 20);
        label->setPosition(50, 50);
        scene->addChild(label);
        show(scene);
        std::vector<std::uint8_t> frame;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x) frame.push_back(pixel(x, y).r);
        return std::make_pair(frame, label->getContentSize());
    };
    const auto boxes = drawn("V3" + noGlyph + noGlyph);
    const auto first = drawn("V3头文");
    const auto second = drawn("V3库件");
    EXPECT_TRUE(first.first != boxes.first) << "Chinese drawn as missing-glyph boxes";
    EXPECT_TRUE(second.first != boxes.first) << "Chinese drawn as missing-glyph boxes";
    EXPECT_TRUE(first.first != second.first) << "different characters draw alike";
    // The Latin part is the same drawing as on its own, on one line with the Chinese.
    const auto latin = drawn("V3");
    EXPECT_GT(first.second.width, latin.second.width + 30);
    EXPECT_EQ(first.second.height, latin.second.height);
}

}  // namespace
