// The option table: one pass over the arguments through each option's reader, the refusals, the
// checks after the pass, the --help text built group by group, and the walk over its entries;
// then the host's own options in it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/host/HostOptions.h"
#include "engine/host/OptionTable.h"

namespace {

using engine::OptionTable;

// The readers write here and nothing resets it between parse calls, so within one test a later
// parse still sees what an earlier one picked.
struct Picked {
    bool loud = false;
    std::vector<std::string> names;
    long count = 0;
};

// Two groups: "a" with a switch and a repeatable option, "b" with a number that refuses words,
// and a check that --loud needs a --name.
class OptionTableTest : public testing::Test {
protected:
    // Groups are added first because an option has to name a group that the table already knows.
    // The lambdas capture this, so they write into the fixture of the running test.
    OptionTableTest() : table("tool") {
        table.addGroup("a", "First things");
        table.addGroup("b", "Second things");
        table.addSwitch("a", "--loud", "speak up", [this] { picked.loud = true; });
        // A reader returns true to accept its value and then leaves the error alone. Each call
        // appends, which is what makes the option repeatable.
        table.addOption("a", "--name", "WHO", "a name; repeatable", [this](const char* v, std::string&) {
            picked.names.push_back(v);
            return true;
        });
        table.addOption("b", "--count", "N", "how many", [this](const char* v, std::string& error) {
            // strtol gives 0 for text without digits, so "none" falls under the same refusal as 0
            // or a negative number. The result is stored before it is tested, so a refused value
            // still replaces the old count.
            picked.count = std::strtol(v, nullptr, 10);
            if (picked.count > 0) return true;
            error = std::string("--count wants a number above 0, not \"") + v + "\"";
            return false;
        });
        table.addVariable("b", "TOOL_HOME", "where the tool keeps its things");
        // This needs the state after the whole pass: in "--loud --name ann" no name is known yet
        // when --loud is read.
        table.addCheck([this](std::string& error) {
            if (!picked.loud || !picked.names.empty()) return true;
            error = "--loud wants a --name to speak to";
            return false;
        });
    }
    // The table expects an argument list as main gets it, with the program's name first. The
    // vector is taken by value, so inserting the name leaves the caller's list unchanged.
    bool parse(std::vector<const char*> args, std::string& error) {
        args.insert(args.begin(), "tool");
        return table.parse(static_cast<int>(args.size()), args.data(), error);
    }

    // Declared before the table, so it is built before the readers that refer to it and destroyed
    // after them.
    Picked picked;
    OptionTable table;
};

TEST_F(OptionTableTest, EveryArgumentReachesItsReaderInOnePass) {
    std::string error;
    // The last "--loud" is the value of the second --name; the flag itself comes from the fifth
    // argument. The check passes because names were picked.
    ASSERT_TRUE(parse({"--name", "ann", "--count", "3", "--loud", "--name", "--loud"}, error)) << error;
    EXPECT_TRUE(picked.loud);
    EXPECT_EQ(picked.names, (std::vector<std::string>{"ann", "--loud"})) << "a value is taken whatever it looks like";
    EXPECT_EQ(picked.count, 3);
}

TEST_F(OptionTableTest, WrongArgumentsAreRefusedWithAMessage) {
    struct Case {
        std::vector<const char*> args;
        const char* message;
    };
    // The cases share one Picked, so their order matters. The last one needs an empty name list,
    // and it has one because the lone "--name" is refused before its reader can store anything.
    const Case cases[] = {
        {{"--bogus"}, "unknown option \"--bogus\""},
        {{"loud"}, "unknown option \"loud\""},
        {{"--name"}, "--name needs a value (WHO)"},
        {{"--count", "none"}, "--count wants a number above 0, not \"none\""},
        {{"--loud"}, "--loud wants a --name"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(parse(c.args, error)) << c.args[0];
        // The message is matched as a part of the error, so a case may give just its beginning, as
        // the --loud one does.
        EXPECT_NE(error.find(c.message), std::string::npos) << c.args[0] << ": " << error;
    }
}

TEST_F(OptionTableTest, HelpListsTheGroupsInOrderAndWrapsLongTexts) {
    // This test never parses, so the reader only has to be there.
    table.addOption("b", "--story", "TEXT",
                    "a help text long enough to need more than one line at the width the usage is asked for here",
                    [](const char*, std::string&) { return true; });
    const std::string text = table.usage(60);
    // rfind with position 0 can match only at the very start, which makes it a prefix test.
    EXPECT_EQ(text.rfind("usage: tool [options]\n", 0), 0u) << text;
    // The line breaks around each title make the match a heading on a line of its own, not the
    // same words inside a help text.
    const std::size_t first = text.find("\nFirst things:\n"), second = text.find("\nSecond things:\n"),
                      environment = text.find("\nEnvironment:\n");
    ASSERT_NE(first, std::string::npos) << text;
    ASSERT_NE(second, std::string::npos) << text;
    ASSERT_NE(environment, std::string::npos) << text;
    EXPECT_LT(first, second);
    EXPECT_LT(second, environment);
    EXPECT_LT(first, text.find("--name WHO"));
    EXPECT_LT(second, text.find("--count N"));
    EXPECT_LT(environment, text.find("TOOL_HOME"));
    std::size_t start = 0;
    int lines = 0;
    // Measures each line without its line break; start moves to the character after it. The 60 is
    // the width passed to usage above.
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1, ++lines)
        EXPECT_LE(end - start, 60u) << text.substr(start, end - start);
    // One usage line, three headings with a blank line before each and five entries would come to
    // 12, so a higher count means that a text took more than one line.
    EXPECT_GT(lines, 12) << "the long text is wrapped:\n" << text;
    // The help texts share one column.
    const std::size_t loud = text.find("speak up") - text.rfind('\n', text.find("speak up"));
    // The distance from the preceding line break is the column where the help text starts. It must
    // be equal although "--count N" is longer than "--loud".
    const std::size_t count = text.find("how many") - text.rfind('\n', text.find("how many"));
    EXPECT_EQ(loud, count) << text;
}

TEST_F(OptionTableTest, TheEntriesCanBeWalkedGroupByGroup) {
    ASSERT_EQ(table.groups().size(), 2u);
    EXPECT_EQ(table.groups()[1].title, "Second things");
    std::vector<std::string> walked;
    for (const OptionTable::Group& group : table.groups())
        for (const OptionTable::Option* option : table.optionsOf(group.id)) walked.push_back(group.id + " " + option->name);
    // Within a group the options keep the order in which they were added. TOOL_HOME belongs to "b"
    // but is missing here, since variables are kept in a list of their own.
    EXPECT_EQ(walked, (std::vector<std::string>{"a --loud", "a --name", "b --count"}));
    ASSERT_NE(table.find("--name"), nullptr);
    EXPECT_EQ(table.find("--name")->argument, "WHO");
    // An empty argument name is what tells a switch from an option that takes a value.
    EXPECT_TRUE(table.find("--loud")->argument.empty());
    EXPECT_EQ(table.find("--nothing"), nullptr);
    ASSERT_EQ(table.variables().size(), 1u);
    EXPECT_EQ(table.variables()[0].group, "b");
}

TEST(OptionTableDeath, AnOptionDeclaredTwiceIsAMistakeOfTheProgram) {
    OptionTable table("tool");
    table.addGroup("a", "A");
    table.addSwitch("a", "--x", "x", [] {});
    // EXPECT_DEATH runs its statement in a child process, so the table here still holds a single
    // --x when the next line uses it.
    EXPECT_DEATH(table.addSwitch("a", "--x", "x again", [] {}), "declared twice");
    EXPECT_DEATH(table.addSwitch("nowhere", "--y", "y", [] {}), "not in the table");
}

// The host's options as a program's table reads them.
struct HostParsed {
    bool ok = false;
    engine::HostOptions options;
    std::string error;
};
// The table's readers fill parsed.options, so the result is declared before the table and returned
// only after the parse is done.
HostParsed parseHost(std::vector<const char*> args) {
    args.insert(args.begin(), "blockgrin");
    HostParsed parsed;
    OptionTable table("blockgrin");
    engine::HostOptions::declare(table, parsed.options);
    parsed.ok = table.parse(static_cast<int>(args.size()), args.data(), parsed.error);
    return parsed;
}

TEST(HostOptionsInTheTable, AreReadAndTheScreenshotsCheckedAgainstTheFrames) {
    const HostParsed p = parseHost({"--headless", "--frames", "10", "--screenshot", "9:a.png", "--screenshot",
                                    "0:b.png", "--size", "360x640", "--data-dir", "d", "--input", "s.txt", "--help"});
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_TRUE(p.options.headless);
    // No argument names the fixed step; it has to follow from the other options given.
    EXPECT_TRUE(p.options.fixedStep);
    // Frames count from 0: with 10 of them, 9 is the last that a screenshot can name, and 10 is
    // refused below.
    EXPECT_EQ(p.options.frames, 10);
    ASSERT_EQ(p.options.screenshots.size(), 2u);
    EXPECT_EQ(p.options.screenshots[1].file, "b.png");
    EXPECT_EQ(p.options.frameSize, engine::Size(360, 640));
    EXPECT_EQ(p.options.dataDir, "d");
    EXPECT_EQ(p.options.inputFile, "s.txt");
    EXPECT_TRUE(p.options.help);

    // The check runs after the pass, so the order of --frames and --screenshot does not matter.
    const HostParsed late = parseHost({"--screenshot", "10:a.png", "--frames", "10"});
    EXPECT_FALSE(late.ok);
    EXPECT_NE(late.error.find("--screenshot 10:a.png is never taken"), std::string::npos) << late.error;
}

}  // namespace
