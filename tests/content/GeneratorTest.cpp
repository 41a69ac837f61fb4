// The generator itself: the same bytes on every run, and a clear failure on a broken layout.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/io/FileUtils.h"
#include "content/support/ContentFiles.h"

using namespace content_test;
namespace fs = std::filesystem;

namespace {

// Gives each test an empty scratch folder and a way to run the generator as a separate program.
// The process id in the folder's name keeps test processes running at the same time out of each
// other's files.
class Generator : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp skips the test body, so no test goes on to run a generator that
        // is not there.
        ASSERT_TRUE(fs::is_regular_file(generatorPath())) << generatorPath();
        scratch = fs::temp_directory_path() / ("blockgrin-content-" + std::to_string(::getpid()));
        fs::create_directories(scratch);
    }
    void TearDown() override {
        // With an error code passed in, a failed cleanup does not throw and so does not fail the
        // test.
        std::error_code ec;
        fs::remove_all(scratch, ec);
    }
    // Returns the status of the finished program; the tests take 0 as success and anything else as
    // a refusal.
    int generate(const std::string& layout, const std::string& out) {
        return runProgram({generatorPath(), "--out", out, "--layout", layout, "--fonts", fontsDir()});
    }
    fs::path scratch;
};

}  // namespace

// One run happens here, and the other is the one that filled resourceDir(). The file lists are
// compared first, so every path read in the loop exists on both sides.
TEST_F(Generator, WritesTheSameBytesOnEveryRun) {
    std::string out = (scratch / "res").string();
    ASSERT_EQ(generate(layoutPath(), out), 0);
    std::vector<std::string> fresh = listTree(out), built = listTree(resourceDir());
    ASSERT_EQ(fresh, built);
    for (const std::string& path : fresh) {
        engine::ByteBuffer a, b;
        ASSERT_TRUE(engine::FileUtils::readFile(out + "/" + path, a));
        ASSERT_TRUE(engine::FileUtils::readFile(resourceDir() + "/" + path, b));
        EXPECT_TRUE(a == b) << path << " differs between two runs";
    }
}

TEST_F(Generator, RefusesABrokenLayoutAndLeavesNoPartialList) {
    // Each case is a small layout with one thing wrong, and its label names the case when an
    // expectation fails.
    const std::pair<const char*, const char*> cases[] = {
        {"piece before sheet", "p1-02.png1 logo 100x100 0.5 0.5\n"},
        {"bad size", "sheet sheets/a.plist\np1-02.png1 logo 100 0.5 0.5\n"},
        {"duplicate piece", "sheet sheets/a.plist\np1-02.png1 logo 10x10 0.5 0.5\np1-02.png1 logo 10x10 0.5 0.5\n"},
        {"unclosed quote", "sheet sheets/a.plist\np1-02.png1 logo 10x10 0.5 0.5 text=\"Blo\n"},
        {"unknown line", "sheets sheets/a.plist\n"},
        {"page of unknown piece", "sheet sheets/a.plist\npage title #000000 p9-99.png1\n"},
        {"canvas beyond any size", "canvas 360 1E280\nsheet sheets/a.plist\np1-02.png1 logo 10x10 0.5 0.5\n"},
        {"canvas below one unit", "canvas 0.5 1280\nsheet sheets/a.plist\np1-02.png1 logo 10x10 0.5 0.5\n"},
        {"place that is no number", "sheet sheets/a.plist\np1-02.png1 logo 10x10 nan 0.5\n"},
        {"gate of no size", "gate 0 0 inf 960\nsheet sheets/a.plist\np1-02.png1 logo 10x10 0.5 0.5\n"},
        {"last line continued", "sheet sheets/a.plist\np1-02.png1 logo 10x10 0.5 0.5\np1-03.png1 logo \\"},
        // Help cards keep one body size: a text too long for its card is refused, not shrunk.
        {"help text longer than its card",
         "sheet sheets/a.plist\np9-04.png1 help 400x200 0.5 0.5 title=Race "
         "text=\"Tap the black tiles from the bottom up, one row after the other, as fast as you can.\"\n"},
        {"help word wider than its card",
         "sheet sheets/a.plist\np9-04.png1 help 200x300 0.5 0.5 title=Race text=Unbreakablewordwiderthanacard\n"},
    };
    for (const auto& [name, text] : cases) {
        fs::path layout = scratch / "layout.txt";
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the generator opens it. Opening it also empties the file of the previous case.
        std::ofstream(layout) << text;
        std::string out = (scratch / "bad").string();
        EXPECT_NE(generate(layout.string(), out), 0) << name;
        // All cases share one output folder, so a list written by one case would also be reported
        // for those after it.
        EXPECT_FALSE(fs::exists(fs::path(out) / "zebfiles.dat")) << name;
    }
    EXPECT_NE(runProgram({generatorPath(), "--out"}), 0) << "missing arguments";
}

// The layout is the good one, so the refusal can only come from the folder, which holds a file the
// generator did not write.
TEST_F(Generator, LeavesAFolderOfOtherFilesAlone) {
    fs::path folder = scratch / "notes";
    fs::create_directories(folder);
    std::ofstream(folder / "keep.txt") << "mine";
    EXPECT_NE(generate(layoutPath(), folder.string()), 0);
    EXPECT_TRUE(fs::exists(folder / "keep.txt"));
    EXPECT_FALSE(fs::exists(folder / "zebfiles.dat"));
}
