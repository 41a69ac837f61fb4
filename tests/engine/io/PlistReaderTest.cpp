// The property-list reader: every value type, the geometry strings, and damaged input.

#include <gtest/gtest.h>

#include <string>

#include "engine/io/PlistReader.h"

using namespace engine;

namespace {

TEST(PlistReaderTest, ReadsEveryValueType) {
    const char* xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
    <key>name</key><string>über &amp; more</string>
    <key>count</key><integer>-42</integer>
    <key>ratio</key><real>0.25</real>
    <key>on</key><true/>
    <key>off</key><false/>
    <key>list</key><array><integer>1</integer><string>two</string><dict/></array>
    <key>nested</key><dict><key>deep</key><dict><key>x</key><real>3.5</real></dict></dict>
    <key>blob</key><data>AAEC</data>
</dict>
</plist>)";
    PlistValue top;
    std::string error;
    ASSERT_TRUE(PlistReader::parse(xml, top, &error)) << error;
    ASSERT_TRUE(top.isDictionary());
    // The entity is decoded and the two-byte letter comes through unchanged.
    EXPECT_EQ(top["name"].asString(), "über & more");
    EXPECT_EQ(top["count"].asInt(), -42);
    EXPECT_FLOAT_EQ(top["ratio"].asFloat(), 0.25f);
    EXPECT_TRUE(top["on"].asBool());
    EXPECT_FALSE(top["off"].asBool());
    ASSERT_EQ(top["list"].asArray().size(), 3u);
    EXPECT_EQ(top["list"].asArray()[1].asString(), "two");
    // An empty dict element is still a dictionary, not a missing value.
    EXPECT_TRUE(top["list"].asArray()[2].isDictionary());
    EXPECT_FLOAT_EQ(top["nested"]["deep"]["x"].asFloat(), 3.5f);
    // Data is handed out as the text between its tags, without decoding.
    EXPECT_EQ(top["blob"].asString(), "AAEC");
    // Lenient conversions, and missing entries read as nothing.
    EXPECT_EQ(top["ratio"].asInt(), 0);
    // A number can also be read as text. In the other direction, asInt dropped the fraction of
    // 0.25 above.
    EXPECT_EQ(top["count"].asString(), "-42");
    EXPECT_TRUE(top["absent"].isNone());
    // Indexing a missing entry gives a none value that can be indexed again, so a chain of keys
    // needs no test at each step.
    EXPECT_EQ(top["absent"]["deeper"].asInt(), 0);
    EXPECT_EQ(top.find("absent"), nullptr);
}

TEST(PlistReaderTest, RefusesWhatIsNoPropertyList) {
    const char* bad[] = {
        "",
        "not xml at all",
        "<plist><dict><key>a</key>",                              // truncated
        "<root><dict/></root>",                                   // no <plist>
        "<plist></plist>",                                        // empty
        "<plist><dict><string>x</string></dict></plist>",          // value without key
        "<plist><dict><key>a</key></dict></plist>",                // key without value
        "<plist><dict><key>n</key><integer>abc</integer></dict></plist>",
        "<plist><widget/></plist>",
    };
    for (const char* text : bad) {
        // Fresh for each text, so neither a value nor a message can carry over from the case
        // before.
        PlistValue out;
        std::string error;
        EXPECT_FALSE(PlistReader::parse(text, out, &error)) << text;
        EXPECT_FALSE(error.empty()) << text;
        // The output may be none, some other type or an empty dictionary. What must not come out
        // of a refused text is a dictionary with entries in it.
        EXPECT_TRUE(out.isNone() || !out.isDictionary() || out.asDictionary().empty()) << text;
    }
}

TEST(PlistReaderTest, RefusesNestingDeepEnoughToExhaustTheStack) {
    // The 5000 arrays are properly closed, so depth is the one reason to refuse this text, and the
    // message has to say so.
    std::string deep = "<plist>";
    for (int i = 0; i < 5000; ++i) deep += "<array>";
    for (int i = 0; i < 5000; ++i) deep += "</array>";
    deep += "</plist>";
    PlistValue out;
    std::string error;
    EXPECT_FALSE(PlistReader::parse(deep, out, &error));
    EXPECT_NE(error.find("deep"), std::string::npos);
}

TEST(PlistReaderTest, GeometryStrings) {
    EXPECT_EQ(pointFromString("{5,-5}"), Vec2(5, -5));
    // Spaces are allowed around the braces, the comma and the numbers.
    EXPECT_EQ(pointFromString(" { 1.5 , 2 } "), Vec2(1.5f, 2));
    EXPECT_EQ(sizeFromString("{100,80}"), Size(100, 80));
    EXPECT_EQ(rectFromString("{{10,20},{30,40}}"), Rect(10, 20, 30, 40));
    // Reading is all or nothing: "{1,2" gives the zero point, not (1, 2), and "{1,2}x" fails
    // because of what follows the brace. A failed read therefore looks the same as "{0,0}". The
    // same list goes to both readers, so a rectangle missing one number is tried as well.
    for (const char* bad : {"", "{1}", "{1,2", "1,2", "{a,b}", "{{1,2},{3}}", "{1,2}x"}) {
        EXPECT_EQ(pointFromString(bad), Vec2()) << bad;
        EXPECT_EQ(rectFromString(bad), Rect()) << bad;
    }
}

}  // namespace
