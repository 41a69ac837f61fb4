/*
 * Tests the INI parser, the cache that lookups go through, the start-up scan and the dump. Each
 * test writes its files, plain or encrypted, into its own resource folder. Faults do not throw:
 * they give an empty value or an empty file and show a message box, which is recorded so that a
 * test can compare title, text and order. A file is read on its first lookup and the result is
 * kept, even when empty, until a reload asks for it again.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/io/FileUtils.h"
#include "support/Files.h"
#include "support/FreshProcess.h"
#include "zeb/platform/ZebData.h"
#include "zeb/platform/ZebFile.h"
#include "zeb/platform/ZebIni.h"
#include "zeb/platform/ZebText.h"
#include "zeb/zebos/desktop/ZebOsDesktop.h"

namespace {

using test_files::readAll;
using test_files::writeAll;

struct Box {
    std::string title;
    std::string text;
    // Memberwise equality lets whole vectors of boxes be compared in one check.
    bool operator==(const Box&) const = default;
};

// GoogleTest prints a box through this operator when a comparison fails.
std::ostream& operator<<(std::ostream& out, const Box& box) { return out << box.title << " / " << box.text; }

std::vector<Box> boxes() {
    std::vector<Box> result;
    // The records hold wide strings; converting them to UTF-8 lets the tests compare with ordinary
    // literals. Reading does not clear the records, so later calls return the earlier boxes as
    // well.
    for (const auto& record : zeb_osRecordedMsgBoxes()) {
        result.push_back({zeb_wcharToUtf8(record.title), zeb_wcharToUtf8(record.text)});
    }
    return result;
}

// Parses text directly, without the cache or a file on disk; "t.ini" is the name that the error
// messages quote.
ZebIniSections parse(const std::string& text) { return zeb_iniParse(engine::ByteBuffer(text), "t.ini"); }

// INI files in a resource folder of their own; message boxes recorded, log lines kept quiet.
class ZebIni : public test_state::FreshProcess {
protected:
    ZebIni() : FreshProcess(std::nullopt) {}
    void SetUp() override {
        FreshProcess::SetUp();
        root_ = data().path();
        setSearchPaths({root_ + "/res"});
        setWritablePath(root_ + "/save");
        ::mkdir((root_ + "/res").c_str(), 0755);
        zeb_osSetLogHook([](const std::string&) {});
    }
    void resource(const std::string& name, const std::string& bytes) { writeAll(root_ + "/res/" + name, bytes); }
    void protectedResource(const std::string& name, const std::string& text) {
        // The encrypted bytes are copied by range, so zero bytes among them survive the trip into
        // the string.
        const ZebBytes blob = zeb_cipherEncryptC(text.data(), text.size());
        resource(name, std::string(blob.begin(), blob.end()));
    }

    std::string root_;
};

TEST_F(ZebIni, SyntaxOfSectionsKeysAndComments) {
    // Only the first equals sign splits a line, so the value of "net" keeps its later "=", ";" and
    // quotes. Keys and values lose their outer blanks and the carriage return, but a section name
    // keeps its blanks. The second [ads] adds to the first, and the last line needs no line break.
    const ZebIniSections sections = parse(
        "top = 1\n"
        "; comment\n"
        "  # another = comment\n"
        "\n"
        "[ads]\r\n"
        "  net  =  admob = on ; \"quoted\"  \r\n"
        "[ spaced name ]\n"
        "k=\n"
        "[ads]\n"
        "level=3");
    const ZebIniSections expected = {
        {"", {{"top", "1"}}},
        {"ads", {{"net", "admob = on ; \"quoted\""}, {"level", "3"}}},
        {" spaced name ", {{"k", ""}}},
    };
    EXPECT_EQ(sections, expected);
    EXPECT_TRUE(boxes().empty());
}

TEST_F(ZebIni, EmptyFileStillHasTheDefaultSection) {
    // Text without entries still gives the unnamed section, unlike a format error, which gives no
    // sections at all.
    EXPECT_EQ(parse(""), (ZebIniSections{{"", {}}}));
    EXPECT_EQ(parse("\n\n; only comments\n"), (ZebIniSections{{"", {}}}));
}

TEST_F(ZebIni, ByteOrderMarkOnlyOnTheFirstLine) {
    EXPECT_EQ(parse("\xEF\xBB\xBFk=v\n"), (ZebIniSections{{"", {{"k", "v"}}}}));
    EXPECT_EQ(parse("\xEF\xBB\xBF[s]\nk=v\n"), (ZebIniSections{{"", {}}, {"s", {{"k", "v"}}}}));
    // On a later line the three mark bytes are ordinary text and become part of the key.
    EXPECT_EQ(parse("a=1\n\xEF\xBB\xBFk=v\n"), (ZebIniSections{{"", {{"a", "1"}, {"\xEF\xBB\xBFk", "v"}}}}));
}

TEST_F(ZebIni, EachFormatErrorEmptiesTheFileWithItsMessage) {
    const struct {
        const char* text;
        Box box;
    } cases[] = {
        {"a=1\njust words\n", {"非法INI格式", "非法INI格式, 文件：t.ini, 行：2，内容：\"just words\""}},
        {"[open\n", {"非法INI格式", "非法INI格式, 文件：t.ini, 行：1，内容：\"[open\""}},
        {"\n\n  []  \r\n", {"非法INI格式", "非法INI格式, 文件：t.ini, 行：3，内容：\"  []  \r\""}},
        {"\xEF\xBB\xBF oops\n", {"非法INI格式", "非法INI格式, 文件：t.ini, 行：1，内容：\" oops\""}},
        {"a=1\n = 2\n", {"不合法INI格式", "不合法INI格式, line(2)=\" = 2\""}},
        {"[s]\nk=1\n[t]\nk=1\n[s]\n k =2\n",
         {"重复键key", "重复键key, section=s, key=k, line(6)=\" k =2\""}},
        {"名字=一\n名字=二\n", {"重复键key", "重复键key, section=, key=名字, line(2)=\"名字=二\""}},
    };
    for (const auto& c : cases) {
        // The recorder keeps adding up, so each case starts from an empty one.
        zeb_osClearRecordedMsgBoxes();
        EXPECT_TRUE(parse(c.text).empty()) << c.text;
        EXPECT_EQ(boxes(), std::vector<Box>{c.box}) << c.text;
    }
}

TEST_F(ZebIni, LookupsThroughTheCache) {
    protectedResource("game.ini", "title=Blockgrin\n[speed]\nrows = 4\nrate= 1.25\nname=名字\n名字=值\n");
    EXPECT_EQ(zeb_iniChar("title", "", "game.ini"), "Blockgrin");
    EXPECT_EQ(zeb_iniInt("rows", "speed", "game.ini"), 4);
    EXPECT_FLOAT_EQ(zeb_iniFloat("rate", "speed", "game.ini"), 1.25f);
    // Blanks around the requested key are trimmed before the lookup.
    EXPECT_EQ(zeb_iniChar("  rows\t", "speed", "game.ini"), "4");
    // A value that is no number reads as 0, and no box is shown for it.
    EXPECT_EQ(zeb_iniInt("name", "speed", "game.ini"), 0);
    // The key is passed in GBK while the file holds UTF-8, so a match needs the key converted; the
    // value comes back in UTF-8.
    EXPECT_EQ(zeb_iniCharU8(zeb_utf8ToGbk("名字"), "speed", "game.ini"), "值");
    EXPECT_EQ(zeb_iniCharU8("rows", "speed", "game.ini"), "4");
    EXPECT_EQ(zeb_iniIntU8("rows", "speed", "game.ini"), 4);
    EXPECT_FLOAT_EQ(zeb_iniFloatU8("rate", "speed", "game.ini"), 1.25f);
    EXPECT_TRUE(boxes().empty());
}

TEST_F(ZebIni, DefaultFileAndSection) {
    EXPECT_EQ(ZEB_INI_DEFAULT_FILE, "zeb.ini");
    EXPECT_EQ(ZEB_INI_DEFAULT_SECTION, "");
    resource("zeb.ini", "version=3\n");  // unprotected still loads
    ASSERT_TRUE(zeb_iniReload("zeb.ini"));
    // Neither file nor section is given, so the key is found above any section header in zeb.ini.
    EXPECT_EQ(zeb_iniInt("version"), 3);
}

TEST_F(ZebIni, MissingFileSectionAndKeyEachReportAndGiveEmpty) {
    resource("cfg.ini", "[s]\nk=v\n");
    EXPECT_EQ(zeb_iniInt("nope", "s", "cfg.ini"), 0);
    EXPECT_EQ(zeb_iniChar("k", "x", "cfg.ini"), "");
    EXPECT_EQ(zeb_iniChar("k", "s", "absent.ini"), "");  // caches as an empty file
    // An absent file has no box of its own here. It is cached without sections, so the lookup
    // fails one step later, at the section.
    const std::vector<Box> expected = {
        {"找不到键key", "找不到键key, ini=cfg.ini, section=s, key=nope"},
        {"找不到节section", "找不到节section, ini=cfg.ini, section=x"},
        {"找不到节section", "找不到节section, ini=absent.ini, section=s"},
    };
    EXPECT_EQ(boxes(), expected);
}

TEST_F(ZebIni, EmptyKeyNeverReachesTheCache) {
    EXPECT_EQ(zeb_iniChar("", "s", "never.ini"), "");
    EXPECT_EQ(zeb_iniInt(" \t", "s", "never.ini"), 0);
    // An empty key, or one that is blank after trimming, is refused before file and section are
    // looked at, so no box names them.
    EXPECT_EQ(boxes(), (std::vector<Box>{{"Error", "键值不合法,0长度"}, {"Error", "键值不合法,0长度"}}));
}

TEST_F(ZebIni, DesktopIniIsNeverLoaded) {
    resource("desktop.ini", "k=v\n");
    // The reload reports success and shows no box although nothing is loaded; the lookups below
    // are what bring up the boxes.
    EXPECT_TRUE(zeb_iniReload("desktop.ini"));
    EXPECT_EQ(zeb_iniChar("k", "", "desktop.ini"), "");
    // The name is matched inside the path, so a folder in front or a further extension behind
    // makes no difference.
    EXPECT_EQ(zeb_iniChar("k", "", "sub/desktop.ini.bak"), "");
    EXPECT_EQ(boxes(), (std::vector<Box>{{"取不到INI文件数据", "取不到INI文件数据, file=desktop.ini"},
                                         {"取不到INI文件数据", "取不到INI文件数据, file=sub/desktop.ini.bak"}}));
}

TEST_F(ZebIni, BrokenFileStaysEmptyUntilReloaded) {
    resource("broken.ini", "[s]\nk=1\nnot a line\n");
    EXPECT_EQ(zeb_iniChar("k", "s", "broken.ini"), "");
    // One lookup gives two boxes: the format error while loading, then the missing section in the
    // emptied file. The valid "k=1" before the bad line is thrown away with the rest.
    ASSERT_EQ(boxes().size(), 2u);
    EXPECT_EQ(boxes()[0].title, "非法INI格式");
    EXPECT_EQ(boxes()[1], (Box{"找不到节section", "找不到节section, ini=broken.ini, section=s"}));
    resource("broken.ini", "[s]\nk=1\n");
    EXPECT_EQ(zeb_iniChar("k", "s", "broken.ini"), "");  // not re-read by itself
    ASSERT_TRUE(zeb_iniReload("broken.ini"));
    EXPECT_EQ(zeb_iniChar("k", "s", "broken.ini"), "1");
}

TEST_F(ZebIni, StartUpScanWarnsOnceAboutTheFirstUnprotectedFile) {
    protectedResource("a.ini", "k=v\n");
    // The upper-case extension still counts as INI, and this is the first unprotected file in list
    // order, so it is the one named.
    resource("b.INI", "k=v\n");
    resource("c.ini", "k=v\n");
    resource("d.txt", "plain\n");
    const std::string list = "a.ini\nd.txt\nb.INI\nc.ini\n";
    resource("zebfiles.dat", zeb_compress(list.data(), static_cast<unsigned>(list.size())));
    zeb_iniInit();
    EXPECT_EQ(boxes(), (std::vector<Box>{{"INI没有加密编码", "INI没有加密编码, b.INI"}}));
    // A second scan adds no box, neither for b.INI again nor for c.ini.
    zeb_iniInit();
    EXPECT_EQ(boxes().size(), 1u);
}

// A listed INI file that is missing, empty or cut short is named at start-up with what is wrong
// with it; a missing one is not called unprotected.
TEST_F(ZebIni, StartUpScanNamesMissingEmptyAndDamagedFiles) {
    protectedResource("good.ini", "[s]\nk=v\n");
    resource("empty.ini", "");
    protectedResource("cut.ini", "[screen]\ndesign_");
    const std::string list = "good.ini\ngone.ini\nempty.ini\ncut.ini\n";
    resource("zebfiles.dat", zeb_compress(list.data(), static_cast<unsigned>(list.size())));
    zeb_iniInit();
    const std::vector<Box> shown = boxes();
    // The three faulty files give one box each in list order, and good.ini gives none.
    ASSERT_EQ(shown.size(), 3u) << ::testing::PrintToString(shown);
    EXPECT_EQ(shown[0].title, "INI文件不存在");
    EXPECT_NE(shown[0].text.find("gone.ini"), std::string::npos) << shown[0].text;
    EXPECT_EQ(shown[1], (Box{"INI文件是空的", "INI文件是空的, empty.ini"}));
    EXPECT_EQ(shown[2], (Box{"非法INI格式", "非法INI格式, 文件：cut.ini, 行：2，内容：\"design_\""}));
    EXPECT_EQ(zeb_iniChar("k", "s", "good.ini"), "v");
}

TEST_F(ZebIni, DumpListsFilesSectionsAndEntries) {
    protectedResource("dump.ini", "top=1\n[b]\ny=2\nx=1\n[a]\n");
    // The reload puts the file into the cache, so that it is there to be dumped.
    ASSERT_TRUE(zeb_iniReload("dump.ini"));
    ASSERT_TRUE(zeb_iniDumpToFile("ini-dump.txt"));
    const std::string dump = readAll(root_ + "/save/ini-dump.txt");
    // Sections and keys come out sorted, not in file order: the unnamed section, then "a" before
    // "b", and "x" before "y". Lines end in CR LF.
    const std::string expected =
        "文件-----------------------dump.ini\r\n\r\n"
        "节------\r\n\r\ntop=1\r\n\r\n"
        "节------a\r\n\r\n\r\n"
        "节------b\r\n\r\nx=1\r\ny=2\r\n\r\n"
        "\r\n\r\n";
    // The block is searched for, so other text around it in the dump does not matter.
    EXPECT_NE(dump.find(expected), std::string::npos) << dump;
}

}  // namespace
