/*
 * Tests the loader that turns sprite sheets (property lists plus a picture) into engine frames.
 * Every usable entry is known by two names: "a.png" for the untrimmed picture and "a.png1" for the
 * trimmed one. Parsing only records size, position and owning sheet for both names; compiling also
 * loads the texture, adds both frames to the frame cache and marks the sheet compiled. The tests
 * write small sheets and pictures to a temporary folder, call the loader, then check the records,
 * cached frames, textures and log lines. Those tables and caches are shared by the whole process,
 * so cases within one test are separated by clearing them.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/io/FileUtils.h"
#include "engine/io/PlistReader.h"
#include "engine/render/Image.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/runtime/Log.h"
#include "engine/scene/Node.h"
#include "support/FreshProcess.h"
#include "zeb/platform/ZebFile.h"
#include "zeb/platform/ZebSheet.h"
#include "zeb/platform/ZebText.h"
#include "zeb/zebos/desktop/ZebOsDesktop.h"

namespace {

using engine::Rect;
using engine::Size;
using engine::SpriteFrameCache;
using engine::Vec2;

// Both arguments are finished fragments that already carry their keys; an empty one leaves that
// key out of the sheet.
std::string plistText(const std::string& frames, const std::string& metadata) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + frames + metadata +
           "</dict></plist>\n";
}

// A "frames" dictionary of format 1/2 entries.
std::string framesOf(const std::vector<std::string>& entries) {
    // Each entry brings its own key, so the entries are simply strung together.
    std::string out = "<key>frames</key><dict>";
    for (const auto& e : entries) out += e;
    return out + "</dict>";
}

// Geometry is passed as the text stored in the sheet, such as "{{10,20},{30,40}}", and is not
// checked, so tests can also write unusable numbers. The rotation flag is always written, even for
// formats that ignore it.
std::string entry2(const std::string& name, const std::string& frame, const std::string& offset,
                   const std::string& source, bool rotated = false) {
    return "<key>" + name + "</key><dict><key>frame</key><string>" + frame + "</string><key>offset</key><string>" +
           offset + "</string><key>rotated</key>" + (rotated ? "<true/>" : "<false/>") +
           "<key>sourceSize</key><string>" + source + "</string></dict>";
}

std::string metadataOf(int format, const std::string& texture = "") {
    std::string out = "<key>metadata</key><dict><key>format</key><integer>" + std::to_string(format) + "</integer>";
    // Without a texture name the key is left out, and the loader has to derive the picture from
    // the sheet's own name.
    if (!texture.empty()) out += "<key>textureFileName</key><string>" + texture + "</string>";
    return out + "</dict>";
}

// Sheets, pictures and a resource list of their own in a temporary resource root, with every
// table, cache and hook of the loader cleared around each test.
class SheetTest : public test_state::FreshProcess {
protected:
    SheetTest() : FreshProcess(std::nullopt) {}
    void SetUp() override {
        FreshProcess::SetUp();
        // The trailing slash matters, as file names are appended to this directly.
        dir_ = data().slashed();
        setSearchPaths({dir_});
        // Engine and zeb lines go into one list, so a single count covers both, and the prefix
        // tells which side wrote the line.
        engine::setLogSink([this](const std::string& line) { logs_.push_back("engine: " + line); });
        zeb_osSetLogHook([this](const std::string& line) { logs_.push_back("zeb: " + line); });
    }
    // Between the cases of one test: the loader's tables, hooks and caches as at the start.
    static void clearAll() {
        engine::AutoreleasePool::instance().drain();  // no frame runs here to drain it
        zeb_gateResetRecordsForTests();
        // Setting an empty function takes the hook out again.
        zeb_setComilePlistFunc({});
        zeb_setComilePlistTextureFunc({});
        // Frames refer to their texture, so they are dropped before the texture cache is emptied.
        SpriteFrameCache::instance().removeSpriteFrames();
        engine::TextureCache::instance().removeAllTextures();
    }

    void write(const std::string& name, const std::string& bytes) {
        // The temporary stream closes at the end of this statement, so the bytes are on disk
        // before the loader reads them.
        std::ofstream(dir_ + name, std::ios::binary) << bytes;
    }
    // A small opaque PNG.
    void writePicture(const std::string& name, int width = 64, int height = 64) {
        // Four bytes per pixel: a 64 x 64 picture needs 16,384 bytes.
        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width * height * 4), 200);
        engine::RefPtr<engine::Image> image(engine::Image::create());
        // A failed ASSERT leaves only this helper; the calling test carries on with the failure
        // recorded.
        ASSERT_TRUE(image->initWithRawData(rgba.data(), rgba.size(), width, height));
        ASSERT_TRUE(image->saveToFile(dir_ + name));
    }
    // The format-2 sheet of one frame a.png: frame at (10, 20) of 30 x 40, offset (5, -5),
    // source size 100 x 80.
    void writeExampleSheet(const std::string& name = "a.plist", const std::string& texture = "") {
        // The entry is marked as rotated, which the compile test relies on.
        write(name, plistText(framesOf({entry2("a.png", "{{10,20},{30,40}}", "{5,-5}", "{100,80}", true)}),
                              metadataOf(2, texture)));
    }

    std::string dir_;
    std::vector<std::string> logs_;
};

TEST_F(SheetTest, FormatTwoFrameGivesSizesPositionsAndRecordsOfBothNames) {
    writeExampleSheet();
    zeb_gateParsePlist("a.plist");

    EXPECT_TRUE(zeb_gateIsPlistParsed("a.plist"));
    // Parsing and compiling are separate states; a sheet can be parsed for its records alone.
    EXPECT_FALSE(zeb_gateIsPlistCompiled("a.plist"));
    EXPECT_EQ(zeb_gateGetSizeOfPng1("a.png"), Size(100, 80));
    EXPECT_EQ(zeb_gateGetSizeOfPng1("a.png1"), Size(30, 40));
    // Positions are centres on the untrimmed canvas. For 100 x 80 the centre is (50, 40); the
    // trimmed picture sits at that plus the offset (5, -5), which is (55, 35).
    EXPECT_EQ(zeb_positionOfPng1InPack("a.png"), Vec2(50, 40));
    EXPECT_EQ(zeb_positionOfPng1InPack("a.png1"), Vec2(55, 35));
    EXPECT_EQ(zeb_gateGetPlistForPng1("a.png"), "a.plist");
    EXPECT_EQ(zeb_gateGetPlistForPng1("a.png1"), "a.plist");
    EXPECT_EQ(SpriteFrameCache::instance().getSpriteFrameCount(), 0u) << "parsing creates no frames";
    EXPECT_EQ(engine::TextureCache::instance().getTextureCount(), 0u) << "parsing loads no texture";
    EXPECT_TRUE(zeb_osRecordedMsgBoxes().empty());
}

TEST_F(SheetTest, CompilingAddsTheUntrimmedAndTheTrimmedFrameOnTheSheetsTexture) {
    writeExampleSheet();
    writePicture("a.png");
    // No separate parse is needed first: compiling a sheet that was not parsed does that too.
    zeb_gateCompilePlist("a.plist");
    ASSERT_TRUE(zeb_gateIsPlistCompiled("a.plist"));

    engine::SpriteFrame* whole = SpriteFrameCache::instance().getSpriteFrameByName("a.png");
    engine::SpriteFrame* trimmed = SpriteFrameCache::instance().getSpriteFrameByName("a.png1");
    ASSERT_NE(whole, nullptr);
    ASSERT_NE(trimmed, nullptr);
    // Both names cut the same rectangle, and its size stays 30 x 40 although the frame is rotated.
    EXPECT_EQ(whole->getRect(), Rect(10, 20, 30, 40));
    EXPECT_TRUE(whole->isRotated());
    EXPECT_EQ(whole->getOffset(), Vec2(5, -5));
    EXPECT_EQ(whole->getOriginalSize(), Size(100, 80));
    EXPECT_EQ(trimmed->getRect(), Rect(10, 20, 30, 40));
    EXPECT_TRUE(trimmed->isRotated());
    // The trimmed frame stands for the cut-out alone, so it has no offset and its original size
    // equals the rectangle's.
    EXPECT_EQ(trimmed->getOffset(), Vec2(0, 0));
    EXPECT_EQ(trimmed->getOriginalSize(), Size(30, 40));
    EXPECT_EQ(whole->getTexture(), trimmed->getTexture());
    // The sheet names no texture, so a.plist leads to a.png beside it, and the texture cache holds
    // it under the full path.
    EXPECT_EQ(whole->getTexture(), engine::TextureCache::instance().getTextureForKey(dir_ + "a.png"));

    // Compiling again creates nothing new: the same frame objects stay.
    zeb_gateCompilePlist("a.plist");
    EXPECT_EQ(SpriteFrameCache::instance().getSpriteFrameCount(), 2u);
    // Comparing pointers shows that the frame was kept, not replaced by an equal one.
    EXPECT_EQ(SpriteFrameCache::instance().getSpriteFrameByName("a.png"), whole);
}

TEST_F(SheetTest, FrameEntriesOfEachFormat) {
    // The plain fields belong to "b.png" and the ones ending in 1 to "b.png1".
    struct Case {
        const char* what;
        std::string sheet;
        Size size, size1;
        Vec2 position, position1;
        bool rotated;
    };
    // Format 0 stores each number under its own key, and a sheet without metadata is read as this
    // format. The width of -60 must come out as 60, so the centre is (30, 20), and the offset (-3,
    // 4) moves the trimmed picture to (27, 24).
    const std::string format0 =
        "<key>frames</key><dict><key>b.png</key><dict>"
        "<key>x</key><real>1</real><key>y</key><real>2</real><key>width</key><real>20</real>"
        "<key>height</key><real>10</real><key>offsetX</key><real>-3</real><key>offsetY</key><real>4</real>"
        "<key>originalWidth</key><integer>-60</integer><key>originalHeight</key><integer>40</integer>"
        "</dict></dict>";
    // The format 1 case has the canvas 16 x 12 with centre (8, 6), and the offset (1, 2) gives (9,
    // 8). In the format 2 case canvas and frame are the same size with no offset, so both
    // positions are (4, 3).
    const std::vector<Case> cases = {
        {"format 0 without metadata, absolute source sizes", plistText(format0, ""), Size(60, 40), Size(20, 10),
         Vec2(30, 20), Vec2(27, 24), false},
        {"format 1 ignores the rotation flag",
         plistText(framesOf({entry2("b.png", "{{0,0},{8,6}}", "{1,2}", "{16,12}", true)}), metadataOf(1)),
         Size(16, 12), Size(8, 6), Vec2(8, 6), Vec2(9, 8), false},
        {"format 2 reads it",
         plistText(framesOf({entry2("b.png", "{{0,0},{8,6}}", "{0,0}", "{8,6}", true)}), metadataOf(2)),
         Size(8, 6), Size(8, 6), Vec2(4, 3), Vec2(4, 3), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases reuse the name b.plist. Without clearing, it would still count as compiled and
        // the first case's records would win.
        clearAll();
        write("b.plist", c.sheet);
        writePicture("b.png");
        zeb_gateCompilePlist("b.plist");
        ASSERT_TRUE(zeb_gateIsPlistCompiled("b.plist"));
        EXPECT_EQ(zeb_gateGetSizeOfPng1("b.png"), c.size);
        EXPECT_EQ(zeb_gateGetSizeOfPng1("b.png1"), c.size1);
        EXPECT_EQ(zeb_positionOfPng1InPack("b.png"), c.position);
        EXPECT_EQ(zeb_positionOfPng1InPack("b.png1"), c.position1);
        engine::SpriteFrame* frame = SpriteFrameCache::instance().getSpriteFrameByName("b.png");
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->isRotated(), c.rotated);
    }
}

TEST_F(SheetTest, UnknownFormatIsParsedButGivesNothing) {
    // The entry itself would do in format 2; the format number alone makes the loader pass over
    // it.
    write("c.plist", plistText(framesOf({entry2("c.png", "{{0,0},{8,6}}", "{0,0}", "{8,6}")}), metadataOf(3)));
    writePicture("c.png");
    zeb_gateCompilePlist("c.plist");
    EXPECT_TRUE(zeb_gateIsPlistParsed("c.plist"));
    EXPECT_EQ(zeb_gateGetPlistForPng1("c.png"), "");
    // A position lookup for an unknown name gives the zero point.
    EXPECT_EQ(zeb_positionOfPng1InPack("c.png1"), Vec2(0, 0));
    EXPECT_EQ(SpriteFrameCache::instance().getSpriteFrameCount(), 0u);
    EXPECT_TRUE(logs_.empty()) << "other formats are skipped silently";
}

TEST_F(SheetTest, FirstRecordOfANameWins) {
    // The sheet, size and position tables follow the same rule: a second record for a name is
    // ignored, not written over the first.
    zeb_gateAddPlistRecordOfPng1("n.png", "one.plist");
    zeb_gateAddPlistRecordOfPng1("n.png", "two.plist");
    zeb_gateAddSizeRecordOfPng1("n.png", Size(1, 2));
    zeb_gateAddSizeRecordOfPng1("n.png", Size(3, 4));
    zeb_gateAddPositionRecordOfPng1("n.png", Vec2(5, 6));
    zeb_gateAddPositionRecordOfPng1("n.png", Vec2(7, 8));
    EXPECT_EQ(zeb_gateGetPlistForPng1("n.png"), "one.plist");
    EXPECT_EQ(zeb_gateGetSizeOfPng1("n.png"), Size(1, 2));
    EXPECT_EQ(zeb_positionOfPng1InPack("n.png"), Vec2(5, 6));

    // A second sheet with a frame of the same name does not move it either.
    writeExampleSheet("first.plist");
    // If the later sheet won, "a.png" would change to 2 x 2 and "a.png1" would belong to
    // second.plist.
    write("second.plist",
          plistText(framesOf({entry2("a.png", "{{0,0},{1,1}}", "{0,0}", "{2,2}")}), metadataOf(2)));
    zeb_gateParsePlist("first.plist");
    zeb_gateParsePlist("second.plist");
    EXPECT_EQ(zeb_gateGetPlistForPng1("a.png1"), "first.plist");
    EXPECT_EQ(zeb_gateGetSizeOfPng1("a.png"), Size(100, 80));
}

TEST_F(SheetTest, UnknownPictureSizeShowsTheBoxAndGivesZero) {
    // Zero is also what a caller gets for an unknown name, so the box is what tells the mistake
    // apart from a real size.
    EXPECT_EQ(zeb_gateGetSizeOfPng1("zz.png1"), Size(0, 0));
    ASSERT_EQ(zeb_osRecordedMsgBoxes().size(), 1u);
    EXPECT_EQ(zeb_osRecordedMsgBoxes()[0].title, L"找不到大小");
    EXPECT_EQ(zeb_osRecordedMsgBoxes()[0].text, L"png1=zz.png1");
    EXPECT_EQ(zeb_gateGetPlistForPng1("zz.png1"), "");
    EXPECT_EQ(zeb_positionOfPng1InPack("zz.png1"), Vec2(0, 0));
    EXPECT_EQ(zeb_osRecordedMsgBoxes().size(), 1u) << "only the size lookup shows a box";
}

TEST_F(SheetTest, BadSheetsAreReportedOnceAndTriedAgainLater) {
    const std::string good = plistText(framesOf({entry2("a.png", "{{10,20},{30,40}}", "{5,-5}", "{100,80}")}),
                                       metadataOf(2));
    struct Case {
        const char* what;
        std::string bytes;
    };
    // Each case breaks at a different stage: reading the file, finding the frames key, or finding
    // a dictionary under it. In all of them the sheet must stay unmarked, since a sheet marked as
    // parsed would not be tried again.
    const std::vector<Case> cases = {
        {"truncated", good.substr(0, good.size() / 2)},
        {"no frames key", plistText("", metadataOf(2))},
        {"frames is not a dictionary", plistText("<key>frames</key><string>x</string>", metadataOf(2))},
        {"not a property list at all", "\x89PNG\r\n\x1a\n garbage"},
        {"empty file", ""},
    };
    writePicture("a.png");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clearAll();
        // The log list belongs to the fixture and is not emptied by clearing the loader, so each
        // case empties it to count from zero.
        logs_.clear();
        write("a.plist", c.bytes);
        zeb_gateCompilePlist("a.plist");
        // One request gives one line in total, from the engine and the loader together.
        EXPECT_EQ(logs_.size(), 1u) << ::testing::PrintToString(logs_);
        EXPECT_FALSE(zeb_gateIsPlistParsed("a.plist"));
        EXPECT_FALSE(zeb_gateIsPlistCompiled("a.plist"));
        EXPECT_EQ(zeb_gateGetPlistForPng1("a.png1"), "");
        EXPECT_EQ(SpriteFrameCache::instance().getSpriteFrameCount(), 0u);
        EXPECT_TRUE(zeb_osRecordedMsgBoxes().empty());

        // Repaired, the same sheet loads on the next request.
        write("a.plist", good);
        // The failure left no mark behind, so this call reads the file afresh and needs no reset
        // in between.
        zeb_gateCompilePlist("a.plist");
        EXPECT_TRUE(zeb_gateIsPlistCompiled("a.plist"));
        EXPECT_EQ(zeb_gateGetSizeOfPng1("a.png1"), Size(30, 40));
    }
}

TEST_F(SheetTest, MissingSheetAndEmptyNameLoadNothing) {
    // An empty name is a quiet no-op, whereas a named sheet that does not exist costs one log
    // line.
    zeb_gateCompilePlist("");
    EXPECT_TRUE(logs_.empty());
    zeb_gateCompilePlist("nowhere.plist");
    EXPECT_EQ(logs_.size(), 1u);
    EXPECT_FALSE(zeb_gateIsPlistParsed("nowhere.plist"));
}

TEST_F(SheetTest, FrameEntriesWithUnusableNumbersAreSkippedWithOneLine) {
    // A negative width is unusable, and 1e39 lies above the largest float, about 3.4e38, so it
    // cannot be held as a finite size. The third entry is valid and must get through.
    write("d.plist", plistText(framesOf({entry2("neg.png", "{{0,0},{-8,6}}", "{0,0}", "{8,6}"),
                                         entry2("inf.png", "{{0,0},{8,6}}", "{0,0}", "{1e39,6}"),
                                         entry2("ok.png", "{{0,0},{8,6}}", "{0,0}", "{8,6}")}),
                               metadataOf(2)));
    writePicture("d.png");
    zeb_gateCompilePlist("d.plist");
    // Bad entries drop out one by one; the sheet as a whole still compiles.
    EXPECT_TRUE(zeb_gateIsPlistCompiled("d.plist"));
    EXPECT_EQ(zeb_gateGetPlistForPng1("ok.png1"), "d.plist");
    for (const char* bad : {"neg.png", "inf.png"}) {
        EXPECT_EQ(zeb_gateGetPlistForPng1(bad), "") << bad;
        EXPECT_FALSE(SpriteFrameCache::instance().hasSpriteFrame(bad)) << bad;
    }
    // Two entries were skipped but only one line was written, so the message is per sheet and not
    // per entry.
    EXPECT_EQ(logs_.size(), 1u) << ::testing::PrintToString(logs_);
}

TEST_F(SheetTest, TextureComesFromTheMetadataOrTheSheetsNameAndAFailureLeavesItUncompiled) {
    ::mkdir((dir_ + "sub").c_str(), 0755);
    // The texture name is taken from the sheet's folder, so art.png means sub/art.png.
    writeExampleSheet("sub/named.plist", "art.png");  // relative to the sheet
    writePicture("sub/art.png", 32, 16);
    zeb_gateCompilePlist("sub/named.plist");
    ASSERT_TRUE(zeb_gateIsPlistCompiled("sub/named.plist"));
    // The width of 32 identifies art.png, as the other test pictures are 64 wide unless a size is
    // given.
    EXPECT_EQ(SpriteFrameCache::instance().getSpriteFrameByName("a.png")->getTexture()->getPixelsWide(), 32);

    clearAll();
    writeExampleSheet("plain.sheet.plist");
    zeb_gateCompilePlist("plain.sheet.plist");  // its texture would be plain.sheet.png
    // Parsing comes before the texture is loaded, so a missing picture stops only the second half.
    // The sheet stays parsed with its records but is not compiled.
    EXPECT_TRUE(zeb_gateIsPlistParsed("plain.sheet.plist"));
    EXPECT_FALSE(zeb_gateIsPlistCompiled("plain.sheet.plist"));
    EXPECT_EQ(SpriteFrameCache::instance().getSpriteFrameCount(), 0u);
    EXPECT_EQ(zeb_gateGetSizeOfPng1("a.png1"), Size(30, 40)) << "the records were still taken";

    writePicture("plain.sheet.png");
    // As the sheet was not marked compiled, the same request works once the picture exists.
    zeb_gateCompilePlist("plain.sheet.plist");
    EXPECT_TRUE(zeb_gateIsPlistCompiled("plain.sheet.plist"));
    EXPECT_TRUE(SpriteFrameCache::instance().hasSpriteFrame("a.png1"));
}

TEST_F(SheetTest, PairAlreadyInTheFrameCacheIsLeftAloneRecordsIncluded) {
    writeExampleSheet();
    writePicture("a.png");
    writePicture("other.png", 8, 8);
    // A frame on a different texture, recognised below by its pointer, stands in for frames that
    // someone else put into the cache.
    engine::SpriteFrame* mine = engine::SpriteFrame::create("other.png", Rect(0, 0, 8, 8));
    SpriteFrameCache::instance().addSpriteFrame(mine, "a.png");
    SpriteFrameCache::instance().addSpriteFrame(mine, "a.png1");

    // Compiled without parsing first, so only the compile pass could take the records.
    engine::PlistValue top = engine::PlistReader::readFile("a.plist");
    zeb_gateTakePlistRecords(top, "a.plist", engine::TextureCache::instance().addImage("a.png"));
    // With both names already in the cache the entry is passed over completely, so not even its
    // sheet is recorded.
    EXPECT_EQ(zeb_gateGetPlistForPng1("a.png"), "");
    EXPECT_EQ(SpriteFrameCache::instance().getSpriteFrameByName("a.png1"), mine);

    // With only one of the two names present the other is added (and the records taken).
    SpriteFrameCache::instance().removeSpriteFrameByName("a.png1");
    zeb_gateTakePlistRecords(top, "a.plist", engine::TextureCache::instance().addImage("a.png"));
    EXPECT_EQ(zeb_gateGetPlistForPng1("a.png1"), "a.plist");
    // The name that was present keeps its old frame; only the missing trimmed one is created from
    // the sheet.
    EXPECT_EQ(SpriteFrameCache::instance().getSpriteFrameByName("a.png"), mine);
    EXPECT_EQ(SpriteFrameCache::instance().getSpriteFrameByName("a.png1")->getOriginalSize(), Size(30, 40));
}

// Every call returns false, the value that lets a resource walk go on to the next name. The
// picture a.png is not written to disk at all, so its marker comes from the listed name alone.
TEST_F(SheetTest, ResourceScanParsesSheetsAndMarksLoosePictures) {
    writeExampleSheet("sheet.plist");
    writePicture("sheet.png");
    // A property list of another kind (a particle description): parsed quietly, never marked.
    write("EFFECT.PLIST", plistText("<key>maxParticles</key><integer>40</integer>", ""));
    // The picture a.png is listed before the sheet that has a frame of that name.
    for (const char* name : {"a.png", "._shadow.png", "dir/._b.png", "EFFECT.PLIST", "notes.txt", "sheet.plist"})
        EXPECT_FALSE(zeb_gateIndexResource(name)) << name;
    EXPECT_TRUE(logs_.empty()) << ::testing::PrintToString(logs_);
    // The upper-case extension is still recognised as a property list, but without frames it does
    // not count as a parsed sheet.
    EXPECT_FALSE(zeb_gateIsPlistParsed("EFFECT.PLIST"));

    // The marker was recorded first, so the sheet's own frame of that name cannot replace it. No
    // loose file is called a.png1, so that name does lead to the sheet.
    EXPECT_EQ(zeb_gateGetPlistForPng1("a.png"), ZEB_GATE_PHYSICAL_FILE);
    EXPECT_EQ(zeb_gateGetPlistForPng1("a.png1"), "sheet.plist");
    // Names whose last part starts with "._" are left out, in subfolders too.
    EXPECT_EQ(zeb_gateGetPlistForPng1("._shadow.png"), "");
    EXPECT_EQ(zeb_gateGetPlistForPng1("dir/._b.png"), "");
    EXPECT_TRUE(zeb_gateIsPlistParsed("sheet.plist"));

    // The marker keeps a.png's sheet from loading; a.png1 loads it.
    zeb_gateCompilePlistForPng1("a.png");
    // The marker is not a sheet name, so asking for a.png must neither compile sheet.plist nor add
    // frames.
    EXPECT_FALSE(zeb_gateIsPlistCompiled("sheet.plist"));
    EXPECT_EQ(SpriteFrameCache::instance().getSpriteFrameCount(), 0u);
    zeb_gateCompilePlistForPng1("a.png1");
    EXPECT_TRUE(zeb_gateIsPlistCompiled("sheet.plist"));
    // A picture without any record compiles the empty name: nothing, silently.
    logs_.clear();
    zeb_gateCompilePlistForPng1("never-heard-of.png");
    EXPECT_TRUE(logs_.empty());
}

TEST_F(SheetTest, MarkerIsTheGbkText) {
    // The marker holds GBK bytes, while this source is UTF-8, so it is converted before the
    // comparison.
    EXPECT_EQ(zeb_gbkToUtf8(ZEB_GATE_PHYSICAL_FILE), "物理文件（无对应plist）");
}

TEST_F(SheetTest, EngineRequestsGoThroughTheInstalledLoader) {
    writeExampleSheet();
    writePicture("a.png");
    std::vector<std::string> calls;
    // Once a function is installed, the engine's request for a sheet goes to it, and the frames
    // come from the loader it calls.
    zeb_setComilePlistFunc([&](const std::string& plist) {
        calls.push_back(plist);
        zeb_gateCompilePlist(plist);
    });
    zeb_setComilePlistTextureFunc([&](const std::string& plist, const std::string& texture) {
        calls.push_back(plist + "+" + texture);
        zeb_gateCompilePlist(plist, texture);
    });
    SpriteFrameCache::instance().addSpriteFramesWithFile("a.plist");
    ASSERT_EQ(calls, std::vector<std::string>{"a.plist"});
    EXPECT_TRUE(zeb_gateIsPlistCompiled("a.plist"));
    EXPECT_TRUE(SpriteFrameCache::instance().hasSpriteFrame("a.png1"));
    EXPECT_FALSE(SpriteFrameCache::instance().isSpriteFramesWithFileLoaded("a.plist"))
        << "the engine did not load the sheet itself";

    // The texture given with the second form is not used; the sheet's own is.
    zeb_gateClearCompiledPlists();
    // Both the compiled mark and the frames have to go, or the second request would find nothing
    // to do.
    SpriteFrameCache::instance().removeSpriteFrames();
    // A 4 x 4 picture, so that the texture width tells which of the two files was used.
    writePicture("elsewhere.png", 4, 4);
    SpriteFrameCache::instance().addSpriteFramesWithFile("a.plist", "elsewhere.png");
    EXPECT_EQ(calls.back(), "a.plist+elsewhere.png");
    ASSERT_TRUE(SpriteFrameCache::instance().hasSpriteFrame("a.png"));
    EXPECT_EQ(SpriteFrameCache::instance().getSpriteFrameByName("a.png")->getTexture()->getPixelsWide(), 64);
}

TEST_F(SheetTest, ClearingTheCompiledSetCompilesAgainAfterAPurge) {
    writeExampleSheet();
    writePicture("a.png");
    zeb_gateCompilePlist("a.plist");
    // Emptying the frame cache directly does not tell the loader, so its compiled mark stays and
    // the next compile does nothing.
    SpriteFrameCache::instance().removeSpriteFrames();
    zeb_gateCompilePlist("a.plist");
    EXPECT_FALSE(SpriteFrameCache::instance().hasSpriteFrame("a.png")) << "still counted as compiled";

    zeb_gatePurgeCachedData();  // the framework's cache purge forgets the compiled sheets
    EXPECT_FALSE(zeb_gateIsPlistCompiled("a.plist"));
    // The purge drops only the compiled marks; the sheet still counts as parsed.
    EXPECT_TRUE(zeb_gateIsPlistParsed("a.plist"));
    zeb_gateCompilePlist("a.plist");
    EXPECT_TRUE(SpriteFrameCache::instance().hasSpriteFrame("a.png"));
    EXPECT_TRUE(SpriteFrameCache::instance().hasSpriteFrame("a.png1"));
}

TEST_F(SheetTest, ASheetWhoseTextureTheCacheLetGoOfIsCompiledAgainOnNextUse) {
    writeExampleSheet();
    writePicture("a.png");
    engine::TextureCache& cache = engine::TextureCache::instance();
    // The listener links the two caches: when the texture cache lets a texture go, the loader
    // forgets the sheet that was built on it.
    cache.setRemovalListener(zeb_gateForgetTexture);
    zeb_gateCompilePlist("a.plist");
    ASSERT_TRUE(SpriteFrameCache::instance().hasSpriteFrame("a.png1"));

    // References waiting in the pool would otherwise still count as use and keep the texture from
    // being idle.
    engine::AutoreleasePool::instance().drain();  // as the frame does before the release
    cache.setIdleBudget(0);  // nothing uses the sheet: it goes, frames and all
    EXPECT_EQ(cache.releaseIdleTextures(), 1u);
    // Back to a practically unlimited budget, so the texture loaded next is not released as well.
    cache.setIdleBudget(UINT64_MAX);
    // Mark and frames have to disappear together; a mark left alone would stop the sheet from
    // being compiled again.
    EXPECT_FALSE(zeb_gateIsPlistCompiled("a.plist"));
    EXPECT_FALSE(SpriteFrameCache::instance().hasSpriteFrame("a.png1"));

    zeb_gateCompilePlist("a.plist");
    EXPECT_TRUE(zeb_gateIsPlistCompiled("a.plist"));
    EXPECT_TRUE(SpriteFrameCache::instance().hasSpriteFrame("a.png"));
    EXPECT_TRUE(SpriteFrameCache::instance().hasSpriteFrame("a.png1"));
    // The texture cache is shared by the process, so the listener is taken off before the test
    // ends.
    cache.setRemovalListener({});
}

TEST(SheetPlacement, RelativePlacementKeepsTheCanvasDistance) {
    // This test has no fixture, so it clears the shared records itself, both here and at the end.
    zeb_gateResetRecordsForTests();
    zeb_gateAddPositionRecordOfPng1("a.png1", Vec2(100, 200));
    zeb_gateAddPositionRecordOfPng1("b.png1", Vec2(130, 150));
    engine::RefPtr<engine::Node> a(engine::Node::create());
    engine::RefPtr<engine::Node> b(engine::Node::create());
    a->setPosition(10, 20);
    // The result is the node's position plus the distance between the two records: (10 + 130 -
    // 100, 20 + 150 - 200) = (40, -30).
    EXPECT_EQ(zeb_gatePositionRelateTo("a.png1", a.get(), "b.png1"), Vec2(40, -30));
    EXPECT_EQ(b->getPosition(), Vec2(0, 0)) << "no node, nothing moved";
    // The result is the same as without the second node, but now that node is also moved there.
    EXPECT_EQ(zeb_gatePositionRelateTo("a.png1", a.get(), "b.png1", b.get()), Vec2(40, -30));
    EXPECT_EQ(b->getPosition(), Vec2(40, -30));
    zeb_gateResetRecordsForTests();
    engine::AutoreleasePool::instance().drain();
}

TEST(SheetCaches, MemoryUsageCountsEveryTextureInItsFormat) {
    using engine::Texture2D;
    engine::TextureCache& cache = engine::TextureCache::instance();
    cache.removeAllTextures();
    // One buffer large enough for the biggest picture; the smaller one uses only its first part.
    const std::vector<std::uint8_t> pixels(256 * 256 * 4, 200);
    const auto add = [&](int width, int height, Texture2D::PixelFormat format, const char* key) {
        // The default pixel format is a global setting, so it has to be set before the image is
        // added, and it is put back after the last one.
        Texture2D::setDefaultPixelFormat(format);
        engine::Image* image = engine::Image::create();
        ASSERT_TRUE(image->initWithRawData(pixels.data(), std::size_t(width) * height * 4, width, height));
        ASSERT_NE(cache.addImage(image, key), nullptr);
    };
    add(256, 256, Texture2D::PixelFormat::RGBA8888, "big");     // 262,144 bytes
    add(256, 128, Texture2D::PixelFormat::RGBA4444, "small");   //  65,536 bytes
    Texture2D::setDefaultPixelFormat(Texture2D::PixelFormat::RGBA8888);
    // The sum is 262,144 + 65,536 = 327,680 bytes, and divided by 1,048,576 that gives 0.3125
    // megabytes. The half-height picture counts only a quarter because RGBA4444 takes two bytes
    // per pixel instead of four.
    EXPECT_FLOAT_EQ(zeb_gateGetMemoryUsage(), 0.3125f);
    cache.removeAllTextures();
    EXPECT_EQ(zeb_gateGetMemoryUsage(), 0.0f);
    engine::AutoreleasePool::instance().drain();  // no frame ran to drain the images
}

}  // namespace
