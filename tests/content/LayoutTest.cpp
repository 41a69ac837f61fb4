// The layout reader: how a line falls into words, and what a layout keeps of its pieces and pages.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "content/generator/Layout.h"

namespace {

// Parses `text` with the messages kept; `messages` gets what the reader reported.
bool parseLayout(const std::string& text, content::Layout& layout, std::string& messages) {
    // std::tmpfile opens a nameless file for both writing and reading, which disappears when it is
    // closed, so nothing needs cleaning up.
    std::FILE* file = std::tmpfile();
    layout.messages = file;
    const bool ok = layout.parse(text, "test.txt");
    // Going back to the start is needed for the text, and C also demands a repositioning between
    // writing to a stream and reading from it.
    std::rewind(file);
    messages.clear();
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) messages.push_back(static_cast<char>(c));
    std::fclose(file);
    // The layout outlives this function, so it must not keep a pointer to the closed file.
    layout.messages = stderr;
    return ok;
}

// Quotes are dropped wherever they stand in a word, and blanks between them are kept: ab"c d"e
// becomes "abc de". They work in the key as well as in the value, and outside them tabs separate
// words just as spaces do.
TEST(Layout, QuotesJoinWordsAndBlanksOfAnyKindSeparateThem) {
    struct Case {
        const char* attributes;  // after "a.png1 kind 10x20 0.5 0.25"
        std::string key, value;
    };
    const std::vector<Case> cases = {
        {"text=\"Play again\"", "text", "Play again"},
        {"\ttext=plain\t ", "text", "plain"},
        {"text=ab\"c d\"e", "text", "abc de"},
        {"text=\"\"", "text", ""},
        {"text=", "text", ""},
        {"\"te xt\"=\"a\tb\"", "te xt", "a\tb"},
        {"text=#FF00AA", "text", "#FF00AA"},
    };
    for (const Case& c : cases) {
        content::Layout layout;
        std::string messages;
        ASSERT_TRUE(parseLayout(std::string("sheet s.plist\na.png1 kind 10x20 0.5 0.25   ") + c.attributes + "\n", layout,
                                messages))
            << c.attributes << ": " << messages;
        const content::Piece* piece = layout.find("a.png1");
        ASSERT_NE(piece, nullptr) << c.attributes;
        // One attribute exactly: a value split at its inner blank, or a trailing blank taken for a
        // word, would not leave a single entry.
        EXPECT_EQ(piece->attrs.size(), 1u) << c.attributes;
        // The fallback "missing" equals none of the expected values, so an absent key cannot pass
        // for a present one.
        EXPECT_EQ(piece->attr(c.key, "missing"), c.value) << c.attributes;
    }
}

// The text mixes a CRLF line end, a comment, a quoted kind and a line continued with a backslash,
// and the pieces must still land in the sheet named last before them.
TEST(Layout, KeepsPiecesInTheirSheetsAndPagesInOrder) {
    const std::string text =
        "canvas 720 1280\r\n"
        "# a comment\n"
        "sheet sheets/title.plist\n"
        "logo.png1 \"big logo\" 300x120 0.5 0.8 \\\n"
        "    text=\"Block grin\" color=#FFAA00\n"
        "sheet sheets/menu.plist\n"
        "play.png1 button 120x48 0.5 0.4\n"
        "page title #102030 logo.png1 play.png1\n"
        "page empty \"#000000\" \"\"\n";
    content::Layout layout;
    std::string messages;
    // The second page names an empty piece, which no sheet has.
    EXPECT_FALSE(parseLayout(text, layout, messages));
    EXPECT_NE(messages.find("page empty names an unknown piece"), std::string::npos) << messages;
    ASSERT_EQ(layout.sheets.size(), 2u);
    EXPECT_EQ(layout.sheets[0].plist, "sheets/title.plist");
    ASSERT_EQ(layout.sheets[0].pieces.size(), 1u);
    const content::Piece& logo = layout.sheets[0].pieces[0];
    // The frame is the piece's name without its final 1: logo.png1 is stored as logo.png.
    EXPECT_EQ(logo.frame, "logo.png");
    EXPECT_EQ(logo.kind, "big logo");
    EXPECT_EQ(logo.width, 300);
    EXPECT_EQ(logo.line, 4);
    EXPECT_EQ(logo.attr("text"), "Block grin");
    EXPECT_EQ(logo.attr("color"), "#FFAA00");
    ASSERT_EQ(layout.sheets[1].pieces.size(), 1u);
    EXPECT_EQ(layout.sheets[1].pieces[0].name, "play.png1");
    // The faulty page is kept too: parse returns false, yet the layout holds everything it could
    // read.
    ASSERT_EQ(layout.pages.size(), 2u);
    EXPECT_EQ(layout.pages[0].name, "title");
    EXPECT_EQ(layout.pages[0].background, "#102030");
    EXPECT_EQ(layout.pages[0].pieces, (std::vector<std::string>{"logo.png1", "play.png1"}));
    EXPECT_EQ(layout.pages[1].background, "#000000");
    EXPECT_EQ(layout.pages[1].pieces, std::vector<std::string>{""});
}

TEST(Layout, ReportsEveryBadLineAndGoesOn) {
    const std::string text =
        "sheet s.plist\n"
        "a.png1 kind 10x20 0.5 0.5 text=\"open\n"
        "a.png1 kind 10x20 0.5 0.5\n"
        "a.png1 kind 10x20 0.5 0.5\n"
        "b.png1 kind 10x20 0.5 0.5 =x\n"
        "page p #000 a.png1 c.png1\n";
    content::Layout layout;
    std::string messages;
    EXPECT_FALSE(parseLayout(text, layout, messages));
    for (const char* expected : {"test.txt:2: unclosed quote", "test.txt:4: piece a.png1 is described twice",
                                 "test.txt:5: expected key=value, found '=x'", "page p names an unknown piece c.png1"})
        EXPECT_NE(messages.find(expected), std::string::npos) << expected << "\n" << messages;
    // The message about an unknown piece ends with the piece's name, so this text would appear if
    // the page had also failed to find a.png1.
    EXPECT_EQ(messages.find("a.png1\n"), std::string::npos) << messages;
    ASSERT_EQ(layout.sheets.size(), 1u);
    ASSERT_EQ(layout.sheets[0].pieces.size(), 2u);
    EXPECT_EQ(layout.sheets[0].pieces[0].line, 3);
    EXPECT_EQ(layout.sheets[0].pieces[1].name, "b.png1");
}

}  // namespace
