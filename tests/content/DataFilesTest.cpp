// The configuration, the bitmap fonts and the particle descriptions read back as the game reads
// them.

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <map>
#include <set>
#include <sstream>

#include "content/support/ContentFiles.h"
#include "engine/io/FileUtils.h"
#include "engine/io/PlistReader.h"
#include "zeb/platform/ZebData.h"
#include "zeb/platform/ZebIni.h"
#include "zeb/zebos/desktop/ZebOsDesktop.h"

using namespace content_test;

// Each stage has its own assertion, so a failure tells whether the header, the decryption or the
// parsing broke. The fatal ones stop the test before a later stage works on bytes that mean
// nothing.
TEST(Configuration, IsProtectedAndParsesIntoItsSections) {
    engine::ByteBuffer bytes = readResource("zeb.ini");
    ASSERT_TRUE(zeb_cipherIsEncrypted(bytes)) << "zeb.ini lacks the zeb! header";
    engine::ByteBuffer plain = zeb_cipherDecryptD(bytes);
    ASSERT_FALSE(plain.empty());
    // Recorded message boxes outlive a single test, so they are cleared here; otherwise a box from
    // an earlier test would count against this parse.
    zeb_osClearRecordedMsgBoxes();
    ZebIniSections sections = zeb_iniParse(plain, "zeb.ini");
    // The streamed text is evaluated only when the expectation fails, that is when the list holds
    // something, so front() has an element to return.
    EXPECT_TRUE(zeb_osRecordedMsgBoxes().empty()) << zeb_osRecordedMsgBoxes().front().text;
    ASSERT_TRUE(sections.count("game"));
    EXPECT_EQ(sections["game"]["race_tiles"], "60");
    EXPECT_EQ(sections[""]["app_name"], "Blockgrin");
    EXPECT_EQ(sections["sound"]["music"], "music/sbgmusic.mp3");
}

TEST(Configuration, LoadsThroughTheIniCacheWithoutAWarning) {
    // The search path comes first because the ini calls below name the file as plain zeb.ini,
    // without a folder.
    engine::FileUtils::instance().setSearchPaths({resourceDir()});
    zeb_osClearRecordedMsgBoxes();
    zeb_iniInit();  // warns about any unprotected INI file of the resource list
    EXPECT_TRUE(zeb_osRecordedMsgBoxes().empty());
    EXPECT_EQ(zeb_iniInt("lives", "game", "zeb.ini"), 6);
    EXPECT_EQ(zeb_iniChar("design_height", "screen", "zeb.ini"), "1280");
}

namespace {

// Splits one line of a .fnt file into its key=value words. The first word is the line's tag and is
// dropped, so "char id=65 x=3" gives id 65 and x 3. Words end at blanks whether quoted or not, so
// a quoted value with a blank in it would be cut at the blank. Quotes stay part of the value, and
// a repeated key keeps its last value.
std::map<std::string, std::string> fields(const std::string& line) {
    std::map<std::string, std::string> out;
    std::istringstream in(line);
    std::string word;
    in >> word;
    while (in >> word) {
        // Only the first equals sign splits the word, and later ones stay in the value. A word
        // without one is skipped.
        size_t eq = word.find('=');
        if (eq != std::string::npos) out[word.substr(0, eq)] = word.substr(eq + 1);
    }
    return out;
}

}  // namespace

// Reads the font as text, collects what the header lines claim, then checks the claims against the
// page picture and each sampled glyph against both.
TEST(BitmapFonts, HaveTheirLineHeightAndEveryCharacterTheGameShows) {
    for (int size : {32, 64, 128}) {
        std::string path = "fonts/e-" + std::to_string(size) + ".fnt";
        std::string text = readResource(path).toString();
        ASSERT_FALSE(text.empty()) << path;
        std::istringstream lines(text);
        std::string line, page;
        std::map<int, std::map<std::string, std::string>> chars;
        int lineHeight = 0, scaleW = 0, scaleH = 0;
        bool info = false;
        while (std::getline(lines, line)) {
            if (line.rfind("info ", 0) == 0) info = true;
            if (line.rfind("common ", 0) == 0) {
                auto f = fields(line);
                // A key the line lacks reads as an empty string, on which std::stoi throws, so a
                // missing number fails the test instead of counting as zero.
                lineHeight = std::stoi(f["lineHeight"]), scaleW = std::stoi(f["scaleW"]), scaleH = std::stoi(f["scaleH"]);
            }
            if (line.rfind("page ", 0) == 0) page = fields(line)["file"];
            // The blank at the end of the prefix matters: it keeps a "chars count=..." line from
            // being read as a glyph.
            if (line.rfind("char ", 0) == 0) {
                auto f = fields(line);
                chars[std::stoi(f["id"])] = f;
            }
        }
        EXPECT_TRUE(info) << path;
        EXPECT_EQ(lineHeight, size) << path;
        // The next line cuts a character from both ends. With fewer than two, size() - 2 would
        // wrap round to a huge length.
        ASSERT_GE(page.size(), 2u);
        // The value still carries its quotes, so they are stripped here. The page's name is
        // relative to the folder of the font.
        std::string pagePath = "fonts/" + page.substr(1, page.size() - 2);
        SDL_Surface* s = IMG_Load((resourceDir() + "/" + pagePath).c_str());
        ASSERT_NE(s, nullptr) << pagePath;
        EXPECT_EQ(s->w, scaleW);
        EXPECT_EQ(s->h, scaleH);
        // Freed before the glyph loop, whose fatal assertion can leave the test early.
        SDL_FreeSurface(s);
        for (char c : std::string("0123456789/.\"m Tap ABCXYZabcxyz")) {
            auto it = chars.find(static_cast<unsigned char>(c));
            ASSERT_NE(it, chars.end()) << path << " lacks '" << c << "'";
            auto& f = it->second;
            EXPECT_GT(std::stoi(f["xadvance"]), 0) << c;
            EXPECT_LE(std::stoi(f["x"]) + std::stoi(f["width"]), scaleW) << c;
            EXPECT_LE(std::stoi(f["y"]) + std::stoi(f["height"]), scaleH) << c;
            // yoffset counts down from the top of the line, so yoffset plus height is the glyph's
            // bottom edge. At size 32 a glyph with offset 6 and height 26 ends at 32 and just
            // fits.
            EXPECT_LE(std::stoi(f["yoffset"]) + std::stoi(f["height"]), size) << c << " reaches below the line";
            // The blank may have an empty rectangle, since its advance alone moves the pen. Any
            // other character needs something to draw.
            if (c != ' ') EXPECT_GT(std::stoi(f["width"]), 0) << c;
        }
    }
}

TEST(Particles, DescribeFiniteEffectsWithTheirTextures) {
    for (const char* path : {"particle/barrier0.plist", "particle/ice.plist", "particle/over_start2.plist"}) {
        PlistValue root;
        ASSERT_TRUE(parsePlist(readResource(path), root)) << path;
        for (const char* key : {"maxParticles", "duration", "emitterType", "gravityx", "gravityy", "speed", "angle",
                                "angleVariance", "particleLifespan", "startParticleSize", "finishParticleSize",
                                "startColorRed", "startColorGreen", "startColorBlue", "startColorAlpha",
                                "finishColorAlpha", "blendFuncSource", "blendFuncDestination", "maxRadius",
                                "minRadius", "rotatePerSecond", "textureFileName"})
            EXPECT_NE(root.get(key), nullptr) << path << " lacks " << key;
        // Each removes itself when done: a burst of positive length.
        EXPECT_GT(root.get("duration")->number(), 0) << path;
        // Together with the check above, this holds the duration strictly between 0 and 1.
        EXPECT_LT(root.get("duration")->number(), 1) << path;
        EXPECT_GT(root.get("maxParticles")->number(), 0) << path;
        EXPECT_EQ(root.get("finishColorAlpha")->number(), 0) << path << " should fade out";
        EXPECT_TRUE(resourceExists(root.get("textureFileName")->text)) << path;
        // The engine's own reader takes it too, with the numbers as numbers.
        engine::PlistValue read;
        std::string error;
        // The same bytes go through a second parser, and the values compared below must agree
        // between the two. A failed parse puts its reason in error.
        ASSERT_TRUE(engine::PlistReader::parse(readResource(path).view(), read, &error)) << path << ": " << error;
        ASSERT_TRUE(read.isDictionary());
        ASSERT_NE(read.find("maxParticles"), nullptr);
        EXPECT_EQ(read.find("maxParticles")->asInt(), static_cast<int>(root.get("maxParticles")->number())) << path;
        EXPECT_DOUBLE_EQ(read.find("speed")->asDouble(), root.get("speed")->number()) << path;
    }
}
