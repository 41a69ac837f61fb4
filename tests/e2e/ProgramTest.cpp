// The desktop programs as a whole: the engine's sample headless with a screenshot, scripted
// touches and window sizes, and the answers to wrong options, bad scripts and a missing display;
// the game's options and what the shipped program holds.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/render/Image.h"
#include "engine/io/FileUtils.h"
#include "e2e/support/Program.h"

namespace {

using e2e::ProgramTest;
using e2e::Result;
using e2e::run;
using e2e::runSample;

TEST_F(ProgramTest, SampleRunsHeadlessAndItsScreenshotIsNotBlank) {
    Result r = runSample("--headless --frames 60 --screenshot 59:" + dir + "out.png --data-dir " + dir + "data");
    ASSERT_EQ(r.status, 0) << r.output;
    engine::RefPtr<engine::Image> image(engine::Image::create());
    ASSERT_TRUE(image->initWithImageFile(dir + "out.png")) << r.output;
    EXPECT_EQ(image->getWidth(), 720);
    EXPECT_EQ(image->getHeight(), 1280);
    std::set<std::uint32_t> colours;
    for (int y = 0; y < image->getHeight(); y += 7)
        for (int x = 0; x < image->getWidth(); x += 7) colours.insert(image->pixelAt(x, y));
    EXPECT_GT(colours.size(), 40u) << "the screenshot looks blank";
    EXPECT_TRUE(std::filesystem::exists(dir + "data/sample/sheet.plist"));
}

TEST_F(ProgramTest, WidgetsSampleRunsHeadlessAndItsScreenshotIsNotBlank) {
    Result r = e2e::runProgram("samples/blockgrin-widgets-sample", "--headless --size 360x640 --frames 30 --screenshot 29:" +
                                                                       dir + "widgets.png --data-dir " + dir + "data");
    ASSERT_EQ(r.status, 0) << r.output;
    engine::RefPtr<engine::Image> image(engine::Image::create());
    ASSERT_TRUE(image->initWithImageFile(dir + "widgets.png")) << r.output;
    std::set<std::uint32_t> colours;
    for (int y = 0; y < image->getHeight(); y += 5)
        for (int x = 0; x < image->getWidth(); x += 5) colours.insert(image->pixelAt(x, y));
    EXPECT_GT(colours.size(), 4u) << "the screenshot looks blank";
}

TEST_F(ProgramTest, SizeAndScriptedTouchesAreTaken) {
    std::ofstream(dir + "touches.txt") << "# a tap\n2 down 0 100 200\n\n3 move 0 110 200\n4 up 0 110 200\n";
    Result r = runSample("--headless --size 360x640 --frames 6 --input " + dir + "touches.txt --screenshot 5:" +
                   dir + "small.png --data-dir " + dir + "data");
    ASSERT_EQ(r.status, 0) << r.output;
    engine::RefPtr<engine::Image> image(engine::Image::create());
    ASSERT_TRUE(image->initWithImageFile(dir + "small.png"));
    EXPECT_EQ(image->getWidth(), 360);
    EXPECT_EQ(image->getHeight(), 640);
}

TEST_F(ProgramTest, TouchingTheSamplePlaysANote) {
    std::ofstream(dir + "touches.txt") << "2 down 0 100 200\n3 up 0 100 200\n4 down 1 600 900\n5 up 1 600 900\n";
    Result r = runSample("--headless --frames 8 --input " + dir + "touches.txt --audio-log " + dir +
                   "audio.log --data-dir " + dir + "data");
    ASSERT_EQ(r.status, 0) << r.output;
    std::ifstream log(dir + "audio.log");
    int notes = 0;
    for (std::string line; std::getline(log, line);) {
        if (line.rfind("playEffect ", 0) == 0 && line.find("tap.wav") != std::string::npos) {
            EXPECT_NE(line.find(" ok=1"), std::string::npos) << line;
            EXPECT_EQ(line.find(" id=0 "), std::string::npos) << line;
            ++notes;
        }
    }
    EXPECT_EQ(notes, 2) << r.output;
}

TEST_F(ProgramTest, WrongOptionsGetTheUsageAndStatus2) {
    for (const char* args : {"--bogus", "--frames", "--frames -3", "--frames ten", "--screenshot 5", "--size 10by20",
                             "--screenshot x:out.png", "--data-dir"}) {
        Result r = run(args);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_NE(r.output.find("usage: blockgrin"), std::string::npos) << args << ": " << r.output;
    }
}

TEST_F(ProgramTest, HelpListsEveryOptionAndTheEnvironmentItReads) {
    Result r = run("--help");
    EXPECT_EQ(r.status, 0);
    for (const char* named : {"usage: blockgrin [options]", "--headless", "--frames N", "--fixed-step", "--screenshot",
                              "--input FILE", "--size", "--data-dir", "--audio-log", "--help", "\nGame:\n", "--seed N",
                              "--mode NAME", "--autoplay", "--autoplay-miss", "--record", "--heartbeat-url", "--no-network",
                              "\nEnvironment:\n", "BLOCKGRIN_RESOURCE_DIR", "XDG_DATA_HOME", "BLOCKGRIN_FONT_DIR",
                              "BLOCKGRIN_FALLBACK_FONT"}) {
        EXPECT_NE(r.output.find(named), std::string::npos) << named << " in\n" << r.output;
    }
    // The tools' and the samples' options are theirs alone.
    for (const char* foreign : {"--minutes", "--sample", "--soak"}) EXPECT_EQ(r.output.find(foreign), std::string::npos) << foreign;
    const Result soak = e2e::runProgram("tools/blockgrin-soak", "--help");
    EXPECT_EQ(soak.status, 0);
    for (const char* named : {"usage: blockgrin-soak", "Soak run:", "--minutes M", "--log FILE", "--seed N", "--headless"})
        EXPECT_NE(soak.output.find(named), std::string::npos) << named << " in\n" << soak.output;
}

// The shipped program holds the game alone: the soak driver and the samples are programs of their own.
TEST_F(ProgramTest, TheShippedProgramHoldsNoSoakOrSampleCode) {
    FILE* pipe = popen(("nm -C '" + e2e::program() + "' 2>&1").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string listing;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe)) listing += buffer;
    ASSERT_EQ(pclose(pipe), 0) << listing.substr(0, 400);
    ASSERT_NE(listing.find("GameOptions::declare"), std::string::npos) << "not the game's symbols";
    for (const char* foreign : {"SoakDriver", "SampleScene", "ZebWidgetsSample"})
        EXPECT_EQ(listing.find(foreign), std::string::npos) << foreign;
}

TEST_F(ProgramTest, AScreenshotPastTheLastFrameIsAnError) {
    Result r = runSample("--headless --frames 5 --screenshot 2:" + dir + "a.png --screenshot 5:" + dir +
                   "b.png --data-dir " + dir + "data");
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_NE(r.output.find("--screenshot 5:"), std::string::npos) << r.output;
    EXPECT_FALSE(std::filesystem::exists(dir + "a.png")) << "nothing runs";
}

// Touches far outside the window (a script can say anything) reach the game held to the window's
// edges: the board under them sees only places a finger could touch.
TEST_F(ProgramTest, ScriptedTouchesFarOutsideTheWindowAreHeldToItsEdges) {
    std::ofstream(dir + "far.txt") << "150 down 3 1e12 100\n151 move 3 1e12 -1e12\n152 up 3 -1e12 1e12\n";
    Result r = run("--headless --mode race --autoplay --seed 3 --frames 160 --input " + dir + "far.txt --record " + dir +
                   "rec.txt --data-dir " + dir + "data");
    ASSERT_EQ(r.status, 0) << r.output;
    std::ifstream recorded(dir + "rec.txt");
    std::vector<std::string> lines;
    for (std::string line; std::getline(recorded, line);)
        if (line.find(" 3 ") != std::string::npos && line[0] != '#') lines.push_back(line.substr(line.find(' ') + 1));
    EXPECT_EQ(lines, (std::vector<std::string>{"down 3 720.000 100.000", "move 3 720.000 0.000", "up 3 0.000 1280.000"}));
}

// A soak run the host stops before the soak is done (here its frame limit) fails with the soak's
// verdict on what it saw, or with the word that no game finished.
TEST_F(ProgramTest, ASoakCutShortFailsWithAVerdict) {
    struct Case {
        int frames;
        std::vector<std::string> said;
    };
    const Case cases[] = {
        {30, {"soak: FAILED: the run stopped after 30 frames, before any game finished"}},
        {1000, {"soak: result round 0 mode race games 1 ", "the run stopped after 1000 frames and 2 games",
                "soak: FAILED: "}},
    };
    for (const Case& c : cases) {
        Result r = e2e::runProgram("tools/blockgrin-soak", "--headless --size 180x320 --seed 1 --minutes 1 --frames " +
                                                               std::to_string(c.frames) + " --data-dir " + dir + "data");
        EXPECT_EQ(r.status, 1) << r.output;
        for (const std::string& said : c.said) EXPECT_NE(r.output.find(said), std::string::npos) << said << " in\n" << r.output;
    }
}

// Without its resource list the game names the folder it searched and how to point it at its
// resources, and stops.
TEST_F(ProgramTest, AMissingResourceListStopsTheGame) {
    std::filesystem::create_directories(dir + "empty");
    Result missing = run("--headless --frames 3 --data-dir " + dir + "data", "BLOCKGRIN_RESOURCE_DIR=" + dir + "empty");
    EXPECT_EQ(missing.status, 1) << missing.output;
    EXPECT_NE(missing.output.find(dir + "empty"), std::string::npos) << missing.output;
    EXPECT_NE(missing.output.find("BLOCKGRIN_RESOURCE_DIR="), std::string::npos) << missing.output;
}

// A copy of the game's resources with one file damaged: the report names the file and what is
// wrong with it. A damaged resource list stops the start as a missing one does; the game goes on
// without any other damaged resource.
TEST_F(ProgramTest, EachDamagedResourceIsNamedWithItsCause) {
    const char* tree = std::getenv("BLOCKGRIN_RESOURCE_DIR");
    ASSERT_NE(tree, nullptr);
    auto bytesOf = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    auto half = [](const std::string& bytes) { return bytes.substr(0, bytes.size() / 2); };
    struct Case {
        const char* name;
        const char* file;                                        // under the resource folder
        std::function<std::string(const std::string&)> damage;  // the file's new bytes, from its old
        bool removed;
        int status;
        std::vector<std::string> said;  // texts the output must hold
    };
    const std::vector<Case> cases = {
        {"empty list", "zebfiles.dat", [](const std::string&) { return std::string(); }, false, 1,
         {"zebfiles.dat is empty"}},
        {"half a list", "zebfiles.dat", half, false, 1, {"zebfiles.dat is damaged (truncated data)"}},
        {"garbage list", "zebfiles.dat", [](const std::string&) { return std::string(300, '\x5a'); }, false, 1,
         {"zebfiles.dat is damaged (damaged data)"}},
        {"half a sound", "nothing2play.wav", half, false, 0, {"cannot load effect", "nothing2play.wav'"}},
        {"half a font", "fonts/e-32.fnt", half, false, 0, {"font \"fonts/e-32.fnt\" is damaged"}},
        {"half the configuration", "zeb.ini", half, false, 0, {"非法INI格式, 文件：zeb.ini"}},
        {"no configuration", "zeb.ini", nullptr, true, 0, {"INI文件不存在, zeb.ini"}},
    };
    for (const Case& c : cases) {
        const std::string res = dir + "res/";
        std::filesystem::remove_all(res);
        std::filesystem::copy(tree, res, std::filesystem::copy_options::recursive);
        const std::string path = res + c.file;
        if (c.removed) {
            std::filesystem::remove(path);
        } else {
            const std::string damaged = c.damage(bytesOf(path));
            std::ofstream(path, std::ios::binary | std::ios::trunc) << damaged;
        }
        Result r = run("--headless --frames 30 --data-dir " + dir + "data", "BLOCKGRIN_RESOURCE_DIR=" + res);
        EXPECT_EQ(r.status, c.status) << c.name << ": " << r.output;
        for (const std::string& text : c.said) EXPECT_NE(r.output.find(text), std::string::npos) << c.name << ": " << r.output;
        EXPECT_EQ(r.output.find("没有加密编码"), std::string::npos) << c.name << ": " << r.output;
        if (c.status == 1) EXPECT_EQ(r.output.find("no sprite frame"), std::string::npos) << c.name << ": nothing runs";
    }
}

// A wrong line, a missing file and a folder are refused with status 2 before anything runs.
TEST_F(ProgramTest, BadScriptsAreNamedAndRefused) {
    std::ofstream(dir + "bad.txt") << "1 down 0 10 10\n2 jump 0 10 10\n";
    std::filesystem::create_directories(dir + "folder");
    struct Case {
        std::string script;
        std::vector<std::string> named;
    };
    const Case cases[] = {
        {dir + "bad.txt", {"line 2", "jump"}},
        {dir + "missing.txt", {"cannot read", "missing.txt"}},
        {dir + "folder", {"is a folder", dir + "folder"}},
    };
    for (const Case& c : cases) {
        Result r = runSample("--headless --frames 3 --input " + c.script + " --screenshot 2:" + dir + "shot.png --data-dir " +
                             dir + "data");
        EXPECT_EQ(r.status, 2) << c.script << ": " << r.output;
        for (const std::string& named : c.named) EXPECT_NE(r.output.find(named), std::string::npos) << r.output;
        EXPECT_FALSE(std::filesystem::exists(dir + "shot.png")) << c.script << ": nothing runs";
    }
}

TEST_F(ProgramTest, NoDisplayWithoutHeadlessSaysSo) {
    Result r = runSample("--frames 1", "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER");  // env runs the rest
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.output.find("--headless"), std::string::npos) << r.output;
}

// A player opens the help pages from the title page, turns through all eleven with the arrow keys
// and the wheel, and leaves with Escape: each screenshot shows the card of its mode (its heading
// in the mode's colour), the last one the title page again.
TEST_F(ProgramTest, AGameKeepsItsShapeOnANarrowerWindowUntilItIsLeft) {
    // The game's start overlay, the window made 9:21 at frame 150, Escape back to the mode page.
    std::ofstream(dir + "narrow.txt") << "150 size 540 1260\n300 key escape\n";
    Result r = run("--headless --mode gm_timed --frames 400 --input " + dir + "narrow.txt --screenshot 260:" + dir +
                   "game.png --screenshot 390:" + dir + "left.png --data-dir " + dir + "data");
    ASSERT_EQ(r.status, 0) << r.output;
    // Whether row `y` of `file` is black from end to end (a bar).
    auto blackRow = [](const std::string& file, int y) {
        engine::RefPtr<engine::Image> image(engine::Image::create());
        if (!image->initWithImageFile(file)) return false;
        EXPECT_EQ(image->getWidth(), 540);
        EXPECT_EQ(image->getHeight(), 1260);
        for (int x = 0; x < image->getWidth(); ++x)
            if ((image->pixelAt(x, y) & 0xFFFFFF) != 0) return false;
        return true;
    };
    // The game's 9:16 is 540 x 960 between bars of 150 rows.
    EXPECT_TRUE(blackRow(dir + "game.png", 10));
    EXPECT_TRUE(blackRow(dir + "game.png", 1249));
    EXPECT_FALSE(blackRow(dir + "game.png", 160));
    EXPECT_FALSE(blackRow(dir + "game.png", 1100));
    // The mode page fills the whole window.
    EXPECT_FALSE(blackRow(dir + "left.png", 10));
    EXPECT_FALSE(blackRow(dir + "left.png", 1249));
}

TEST_F(ProgramTest, HelpPagesTurnByKeysAndWheelAndEscapeLeaves) {
    char name[16];
    std::uint32_t heading[11];
    for (int page = 0; page < 11; ++page) {
        std::snprintf(name, sizeof name, "p9-%02d.png1", page + 4);
        heading[page] = e2e::piece(name).colour;
    }
    const e2e::Box help = e2e::boxOf(e2e::piece("p1-09.png1"));
    std::ofstream script(dir + "help.txt");
    script << "100 down 0 " << help.centreX() << " " << help.centreY() << "\n103 up 0 " << help.centreX() << " "
           << help.centreY() << "\n";
    std::string shots;
    for (int page = 0; page < 11; ++page) {
        const int frame = 160 + page * 50;
        if (page > 0) script << frame << (page % 3 == 0 ? " wheel 0 -1\n" : " key right\n");
        shots += " --screenshot " + std::to_string(frame + 45) + ":" + dir + "page" + std::to_string(page) + ".png";
    }
    script << "720 key escape\n";
    script.close();
    Result r = run("--headless --frames 760 --input " + dir + "help.txt" + shots + " --screenshot 755:" + dir +
                   "back.png --data-dir " + dir + "data");
    ASSERT_EQ(r.status, 0) << r.output;
    // A pixel of the card's heading, near its right end: the page hangs the card 20 below the
    // title.
    const e2e::Box title = e2e::boxOf(e2e::piece("p9-02.png1")), card = e2e::boxOf(e2e::piece("p9-04.png1"));
    const int x = int(card.left + card.width) - 40, y = int(title.top + title.height) + 20 + 18;
    auto headingAt = [x, y](const std::string& file) {
        engine::RefPtr<engine::Image> image(engine::Image::create());
        return image->initWithImageFile(file) ? image->pixelAt(x, y) : 0u;
    };
    // `pixel` packs r | g << 8 | b << 16, `rgb` is written 0xRRGGBB.
    auto near = [](std::uint32_t pixel, std::uint32_t rgb) {
        for (int channel = 0; channel < 3; ++channel) {
            const int got = int((pixel >> (8 * channel)) & 0xFF), want = int((rgb >> (16 - 8 * channel)) & 0xFF);
            if (std::abs(got - want) > 16) return false;
        }
        return true;
    };
    for (int page = 0; page < 11; ++page) {
        const std::uint32_t got = headingAt(dir + "page" + std::to_string(page) + ".png");
        EXPECT_TRUE(near(got, heading[page])) << "page " << page << ": " << std::hex << got;
    }
    for (std::uint32_t colour : heading) EXPECT_FALSE(near(headingAt(dir + "back.png"), colour));
}

}  // namespace

// The parkour mode opened from the command line, steered by the built-in player through real
// drags, runs the whole board: past 10 000 m, where the finish ends it.
TEST_F(ProgramTest, AutoplayedParkourRunReachesTheFinish) {
    Result r = run("--headless --size 90x160 --data-dir '" + dir + "' --mode parkour --autoplay --seed 21 --frames 23000");
    EXPECT_EQ(r.status, 0) << r.output;
    const std::size_t at = r.output.find("parkour: the run ended at ");
    ASSERT_NE(at, std::string::npos) << r.output;
    const int metres = std::atoi(r.output.c_str() + at + std::string("parkour: the run ended at ").size());
    EXPECT_GT(metres, 10000) << r.output.substr(at, 80);
    EXPECT_NE(r.output.find("(finish)"), std::string::npos) << r.output.substr(at, 80);
}
