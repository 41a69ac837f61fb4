/*
 * Checks the file layer against real folders: joining paths, reading and writing whole files,
 * comparing suffixes and bytes, walking the compressed resource list, and running the foreground,
 * background and exit hooks. The file tests use a fixture that points the engine's search path and
 * writable path into the test's own root, so relative names resolve there. Tests that enumerate
 * resources first store a compressed list as zebfiles.dat; its names then go to a callback until
 * that callback returns true. The hook tests drive the shared scene runner instead, which is reset
 * before and after each of them.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/io/FileUtils.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/SceneRunner.h"
#include "support/Files.h"
#include "support/FreshProcess.h"
#include "zeb/platform/ZebData.h"
#include "zeb/platform/ZebFile.h"
#include "zeb/platform/ZebHook.h"

namespace {

using test_files::readAll;
using test_files::writeAll;
using test_files::exists;

// A resource folder and a save folder of its own, set as the engine's paths.
class ZebFiles : public test_state::FreshProcess {
protected:
    ZebFiles() : FreshProcess(std::nullopt) {}
    void SetUp() override {
        FreshProcess::SetUp();
        root_ = data().path();
        // Both folder names end in a slash because the path functions are expected to join by
        // plain concatenation.
        resources_ = root_ + "/res/";
        saves_ = root_ + "/save/";
        ::mkdir(resources_.c_str(), 0755);
        setSearchPaths({resources_});
        // The fixture makes only the resource folder by hand, yet a relative write into the save
        // folder has to succeed.
        setWritablePath(saves_);
    }
    void writeResourceList(const std::string& text) {
        // The length is passed along, so the stored list is exactly this text, with no terminating
        // zero.
        writeAll(resources_ + "zebfiles.dat", zeb_compress(text.data(), static_cast<unsigned>(text.size())));
    }

    std::string root_, resources_, saves_;
};

TEST_F(ZebFiles, DirectoriesAndPathsJoinWithoutASeparator) {
    EXPECT_EQ(zeb_fileGetResourceDir(), resources_);
    EXPECT_EQ(zeb_fileGetSaveDir(), saves_);
    EXPECT_EQ(zeb_fileGetResourcePath("a.ini"), resources_ + "a.ini");
    EXPECT_EQ(zeb_fileGetResourceFile("a.ini"), zeb_fileGetResourcePath("a.ini"));
    EXPECT_EQ(zeb_fileGetSaveFile("s.dat"), saves_ + "s.dat");
    EXPECT_EQ(zeb_fileGetSavePath("s.dat"), zeb_fileGetSaveFile("s.dat"));
}

TEST_F(ZebFiles, RelativeWriteLandsInTheSaveFolderAndReadsBack) {
    // The length is 6 + 1 + 9 = 16. Without it the string would end at the zero byte and the test
    // would cover only "record".
    const std::string bytes("record\0with zero", 16);
    ASSERT_TRUE(zeb_fileWrite("slot.dat", bytes));
    EXPECT_EQ(readAll(saves_ + "slot.dat"), bytes);
    EXPECT_EQ(zeb_fileGetSaveString("slot.dat"), bytes);
    EXPECT_EQ(zeb_fileGetSaveData("slot.dat").toString(), bytes);
    // Writing 5 bytes over 16 must replace the whole file; a tail left from the longer record
    // would show in the next read.
    ASSERT_TRUE(zeb_fileWrite("slot.dat", engine::ByteBuffer(std::string_view("short"))));
    EXPECT_EQ(zeb_fileGetSaveString("slot.dat"), "short");
}

TEST_F(ZebFiles, AbsoluteWriteGoesExactlyThereAndEmptyWriteMakesAnEmptyFile) {
    const std::string path = root_ + "/elsewhere.bin";
    ASSERT_TRUE(zeb_fileWrite(path, "abc", 3));
    EXPECT_EQ(readAll(path), "abc");
    // This is where the file would land if the save folder were put in front of an absolute path
    // too.
    EXPECT_FALSE(exists(saves_ + root_ + "/elsewhere.bin"));
    // A zero-length write has to cut the existing 3-byte file down to nothing, not skip the write.
    ASSERT_TRUE(zeb_fileWrite(path, "", 0));
    EXPECT_TRUE(exists(path));
    EXPECT_EQ(readAll(path), "");
}

TEST_F(ZebFiles, FailedWritesReportFalse) {
    // A missing parent folder is not created, whether the path is absolute or relative to the save
    // folder.
    EXPECT_FALSE(zeb_fileWrite(root_ + "/missing-folder/x.bin", "abc", 3));
    EXPECT_FALSE(zeb_fileWrite("no-such-folder/x.bin", "abc", 3));
    // Null data with a length above zero is refused.
    EXPECT_FALSE(zeb_fileWrite(root_ + "/null.bin", nullptr, 3));
    // Linux has this device, and writes to it fail for lack of space; where it does not exist the
    // case is skipped.
    if (exists("/dev/full")) {
        // Buffered by the C library, the short write shows only when the file is closed.
        EXPECT_FALSE(zeb_fileWrite("/dev/full", std::string(100, 'x')));
    }
}

TEST_F(ZebFiles, ResourcesReadWhileMissingAndEscapingNamesAreEmpty) {
    writeAll(resources_ + "zeb.ini", "k=v\n");
    // The file really exists one level above the resource folder, so the empty result there comes
    // from the name and not from an absent file.
    writeAll(root_ + "/secret.txt", "secret");
    EXPECT_EQ(zeb_fileGetResourceString("zeb.ini"), "k=v\n");
    EXPECT_TRUE(zeb_fileGetResourceData("absent.ini").empty());
    EXPECT_TRUE(zeb_fileGetResourceData("../secret.txt").empty());
    EXPECT_TRUE(zeb_fileGetSaveData("../secret.txt").empty());
}

TEST(ZebFileTests, SuffixRules) {
    // Case is ignored, and the suffix must start with its dot and stand at the very end. So "ini"
    // and "." fail on zeb.ini, ".png" fails on a.png1, and a name that is nothing but the suffix
    // passes.
    const struct {
        const char* name;
        const char* suffix;
        bool expected;
    } cases[] = {
        {"config/ZEB.INI", ".ini", true}, {"zeb.ini", ".INI", true}, {"zeb.ini", "ini", false},
        {"zeb.ini", ".", false},          {".ini", ".ini", true},    {"ini", ".ini", false},
        {"zeb.ini.bak", ".ini", false},   {"a.png1", ".png1", true}, {"a.png1", ".png", false},
    };
    for (const auto& c : cases) EXPECT_EQ(zeb_fileIsSuffix(c.name, c.suffix), c.expected) << c.name << " " << c.suffix;
}

TEST(ZebFileTests, DataEquality) {
    const engine::ByteBuffer a(std::string_view("abc"));
    const engine::ByteBuffer b(std::string_view("abc"));
    const engine::ByteBuffer c(std::string_view("abd"));
    // A prefix of the first buffer, so that equal leading bytes with a different length count as
    // unequal.
    const engine::ByteBuffer d(std::string_view("ab"));
    const engine::ByteBuffer empty1, empty2;
    // Two null pointers are equal, while null against a real buffer is not.
    EXPECT_TRUE(zeb_fileIsDataEquals(nullptr, nullptr));
    EXPECT_TRUE(zeb_fileIsDataEquals(&a, &a));
    EXPECT_TRUE(zeb_fileIsDataEquals(&a, &b));
    EXPECT_TRUE(zeb_fileIsDataEquals(&empty1, &empty2));
    EXPECT_FALSE(zeb_fileIsDataEquals(&a, nullptr));
    EXPECT_FALSE(zeb_fileIsDataEquals(&a, &c));
    EXPECT_FALSE(zeb_fileIsDataEquals(&a, &d));
}

TEST_F(ZebFiles, ResourceListGivesEveryNonEmptyLineInOrder) {
    // Seven lines, two of them blank, give five names. The last one counts without a line break,
    // and the list may name itself.
    writeResourceList("zeb.ini\n\nui/title.png1\nsfx/tap.mp3\n\nzebfiles.dat\nlast");
    std::vector<std::string> names;
    // The result tells whether the callback stopped the walk, so it is false when every name was
    // passed on.
    EXPECT_FALSE(zeb_fileEnumResource([&](const std::string& name) {
        names.push_back(name);
        return false;
    }));
    EXPECT_EQ(names, (std::vector<std::string>{"zeb.ini", "ui/title.png1", "sfx/tap.mp3", "zebfiles.dat", "last"}));
    names.clear();
    EXPECT_FALSE(zeb_osEnumResources(".", [&](const std::string& name) {
        names.push_back(name);
        return false;
    }));
    EXPECT_EQ(names.size(), 5u);
}

TEST_F(ZebFiles, CallbackStopsTheListOnItsThirdName) {
    writeResourceList("a\nb\nc\nd\ne\n");
    std::vector<std::string> seen;
    EXPECT_TRUE(zeb_fileEnumResource([&](const std::string& name) {
        seen.push_back(name);
        // True on the third name ends the walk, so "d" and "e" are not delivered and the call
        // itself returns true.
        return seen.size() == 3;
    }));
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(ZebFiles, OnlyTheRootIsListedAndAMissingOrDamagedListListsNothing) {
    // One counter serves all the cases below, so a single name delivered in any of them fails the
    // final check.
    int calls = 0;
    auto count = [&](const std::string&) {
        ++calls;
        return false;
    };
    EXPECT_FALSE(zeb_fileEnumResource(count));  // no list yet
    writeAll(resources_ + "zebfiles.dat", "not a zlib stream");
    EXPECT_FALSE(zeb_fileEnumResource(count));
    // From here the list is valid, so the empty results come from the folder argument: only "."
    // means the root, and even "./" does not match.
    writeResourceList("a\nb\n");
    EXPECT_FALSE(zeb_osEnumResources("ui", count));
    EXPECT_FALSE(zeb_osEnumResources("./", count));
    EXPECT_EQ(calls, 0);
}

TEST_F(ZebFiles, ResourceListProblemSaysWhatIsWrongWithTheList) {
    // Half of a valid stream has to be told apart from bytes that were never one: the first is
    // truncated, the second damaged.
    const std::string whole = zeb_compress("a\nb\n", 4);
    const struct {
        const char* name;
        std::string bytes;  // not written for "missing"
        const char* problem;
    } cases[] = {
        {"missing", {}, "is not in the resource folder"},
        {"empty", "", "is empty"},
        {"half", whole.substr(0, whole.size() / 2), "is damaged (truncated data)"},
        {"garbage", "not a zlib stream", "is damaged (damaged data)"},
        {"blank lines only", zeb_compress("\n\n", 2), "lists no resources"},
        {"good", whole, ""},
    };
    for (const auto& c : cases) {
        ::unlink((resources_ + "zebfiles.dat").c_str());
        // The test goes by the case name because "empty" has no bytes either but still needs its
        // file, while "missing" must have none.
        if (std::string(c.name) != "missing") writeAll(resources_ + "zebfiles.dat", c.bytes);
        EXPECT_EQ(zeb_fileResourceListProblem(), c.problem) << c.name;
    }
}

// The hooks run on the real scene runner: its custom events and the teardown of its scheduler.
class ZebHooks : public ::testing::Test {
protected:
    // The runner is one shared instance, so each test starts from a reset one and leaves a reset
    // one behind.
    void SetUp() override { engine::SceneRunner::instance().reset(); }
    void TearDown() override { engine::SceneRunner::instance().reset(); }
};

TEST_F(ZebHooks, EveryForegroundAndBackgroundHookRunsOnEachEvent) {
    std::vector<std::string> calls;
    zeb_hookAtEnterForeground([&] { calls.push_back("fg1"); });
    zeb_hookAtEnterForeground([&] { calls.push_back("fg2"); });
    zeb_hookAtEnterBackground([&] { calls.push_back("bg"); });
    auto* dispatcher = engine::SceneRunner::instance().getEventDispatcher();
    dispatcher->dispatchCustomEvent("event_come_to_background");
    dispatcher->dispatchCustomEvent("event_come_to_foreground");
    dispatcher->dispatchCustomEvent("event_come_to_foreground");
    dispatcher->dispatchCustomEvent("something_else");
    // Hooks run in the order they were added, again on each repeat of the event, and an event of
    // another name runs none.
    EXPECT_EQ(calls, (std::vector<std::string>{"bg", "fg1", "fg2", "fg1", "fg2"}));
}

TEST_F(ZebHooks, ExitFunctionsRunInOrderWhenTheSchedulerIsTornDown) {
    std::vector<std::string> calls;
    zeb_hookAtExit([&] { calls.push_back("A"); });
    zeb_hookAtExit([&] { calls.push_back("B"); });
    auto& runner = engine::SceneRunner::instance();
    // 120 steps of 1/30 second make 4 seconds of running time, during which no exit function may
    // be called.
    for (int i = 0; i < 120; ++i) runner.step(1.0f / 30);  // the keeping timer never fires
    EXPECT_TRUE(calls.empty());
    runner.reset();  // drops every timer, as the shutdown does
    EXPECT_EQ(calls, (std::vector<std::string>{"A", "B"}));
    zeb_hookAtExit([&] { calls.push_back("late"); });  // after shutdown: dropped
    runner.reset();
    // The count stays at 2: the late function was not kept, and the second reset does not run "A"
    // and "B" again.
    EXPECT_EQ(calls.size(), 2u);
}

}  // namespace
