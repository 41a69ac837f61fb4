/*
 * Looks files up through an ordered list of root folders, reads them whole, and creates the folder
 * for written data. The fixture fills two temporary folders and makes them the roots of the one
 * shared FileUtils instance, whose former roots it puts back after each test. Both folders hold a
 * both.txt with different text, so the text read tells which root answered. The last tests do
 * without the fixture: they check absolute paths and point the writable path into temporary
 * folders of their own.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/io/FileUtils.h"
#include "support/FreshProcess.h"

namespace {

using engine::FileUtils;

// The stream is a temporary, so it is flushed and closed at the end of the statement and the file
// can be read on the next line. Binary mode keeps line ends as given.
void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Saved before anything is replaced, because the instance is shared by all tests in the
        // process.
        savedRoots_ = files().getSearchPaths();
        first_ = firstDir_.slashed();
        second_ = secondDir_.slashed();
        ::mkdir((first_ + "sub").c_str(), 0755);
        writeFile(first_ + "both.txt", "first");
        writeFile(second_ + "both.txt", "second");
        writeFile(second_ + "only-second.txt", "here");
        // The sub folder has to exist by now, since opening a stream for writing does not create
        // folders.
        writeFile(first_ + "sub/inner.txt", "inner");
        files().setSearchPaths({first_, second_});
    }
    // Runs before the members are destroyed, so the roots stop naming the temporary folders while
    // those still exist.
    void TearDown() override { files().setSearchPaths(savedRoots_); }
    static FileUtils& files() { return FileUtils::instance(); }

    test_state::TempDir firstDir_{"files"}, secondDir_{"files"};
    std::vector<std::string> savedRoots_;
    std::string first_, second_;
};

TEST_F(FileUtilsTest, RootsAreSearchedInOrderAndFrontRootsComeFirst) {
    EXPECT_EQ(files().fullPathForFilename("both.txt"), first_ + "both.txt");
    EXPECT_EQ(files().fullPathForFilename("only-second.txt"), second_ + "only-second.txt");
    EXPECT_EQ(files().getStringFromFile("both.txt"), "first");

    // Roots count as equal with or without the closing slash, so this adds nothing and the list
    // stays at two.
    files().addSearchPath(second_.substr(0, second_.size() - 1), true);  // same root without '/'
    EXPECT_EQ(files().getSearchPaths().size(), 2u) << "a root already listed is not added twice";
    files().setSearchPaths({second_, first_});
    EXPECT_EQ(files().getStringFromFile("both.txt"), "second");
    for (const auto& root : files().getSearchPaths()) {
        EXPECT_TRUE(FileUtils::isAbsolutePath(root));
        EXPECT_EQ(root.back(), '/');
    }
}

TEST_F(FileUtilsTest, WholeFileReadKeepsEveryByte) {
    // The length is given because the text holds a zero byte, at which a plain C string would end
    // after "a". The seven bytes are a, zero, b, CR, LF, 0xff and 0xfe.
    std::string bytes("a\0b\r\n\xff\xfe", 7);
    writeFile(first_ + "binary.bin", bytes);
    engine::ByteBuffer data = files().getDataFromFile("binary.bin");
    EXPECT_EQ(data.size(), 7u);
    EXPECT_EQ(data.toString(), bytes);
    EXPECT_EQ(files().getStringFromFile("sub/inner.txt"), "inner");
    EXPECT_EQ(files().getStringFromFile(first_ + "sub/inner.txt"), "inner") << "absolute name";
}

TEST_F(FileUtilsTest, MissingFilesAndFoldersReadAsEmpty) {
    EXPECT_TRUE(files().getDataFromFile("missing.txt").empty());
    // An empty path is the answer for a name that no root holds.
    EXPECT_EQ(files().fullPathForFilename("missing.txt"), "");
    EXPECT_FALSE(files().isFileExist("missing.txt"));
    EXPECT_FALSE(files().isFileExist("sub")) << "a folder is not a file";
    EXPECT_FALSE(files().isFileExist(""));
    EXPECT_TRUE(files().isFileExist("sub/inner.txt"));
    EXPECT_FALSE(files().isFileExist(first_ + "missing.txt"));
}

TEST_F(FileUtilsTest, RelativeNamesThatLeaveTheRootAreRefused) {
    // A file just outside the first root, reachable by "..".
    std::string outside = first_.substr(0, first_.size() - 1);
    outside = outside.substr(outside.rfind('/') + 1);  // "blockgrin-files-XXXX"
    // The file really exists, so when the lookup below fails it is the name that was refused. The
    // folder's own unique name is part of the file name, which keeps parallel runs apart.
    writeFile(first_ + "../" + outside + "-outside.txt", "secret");
    struct Case { const char* name; bool found; };
    // What counts is whether the path ever climbs above its start: "sub/../both.txt" goes one down
    // and back to 0, while "sub/../../both.txt" reaches one above the root.
    const Case cases[] = {
        {"sub/../both.txt", true},
        {"./sub/./inner.txt", true},
        {"sub//inner.txt", true},
        {"../both.txt", false},
        {"sub/../../both.txt", false},
        {"./../both.txt", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(files().isFileExist(c.name), c.found) << c.name;
    }
    std::string escape = "../" + outside + "-outside.txt";
    EXPECT_TRUE(files().getDataFromFile(escape).empty());
    EXPECT_FALSE(FileUtils::isContainedName(escape));
    // The depth runs 1, 2, 1, 2, 1 and never falls below 0.
    EXPECT_TRUE(FileUtils::isContainedName("a/b/../c/.."));
    // This file lies beside the temporary folder, not in it, so it has to be removed by itself.
    std::remove((first_ + "../" + outside + "-outside.txt").c_str());
}

TEST(FileUtilsPaths, AbsolutePathTest) {
    struct Case { const char* path; bool absolute; };
    const Case cases[] = {{"/", true}, {"/tmp/x", true}, {"", false}, {"res/a.png", false}, {"./a", false}};
    for (const auto& c : cases) EXPECT_EQ(FileUtils::isAbsolutePath(c.path), c.absolute) << c.path;
}

TEST(FileUtilsPaths, WritablePathIsCreatedWhenMissing) {
    const test_state::TempDir folder("files");
    const std::string base = folder.slashed();
    // Neither "deep" nor "er" exists yet, so both levels have to be created. The path is set
    // without a closing slash and comes back with one.
    FileUtils::instance().setWritablePath(base + "deep/er");
    std::string path = FileUtils::instance().getWritablePath();
    EXPECT_EQ(path, base + "deep/er/");
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
}

TEST(FileUtilsPaths, WritablePathCheckCreatesTheFolderOrSaysWhyNot) {
    const test_state::TempDir folder("files");
    const std::string base = folder.slashed();
    std::string problem;
    // Again two missing levels, but here the outcome is reported as true or false, with the reason
    // in problem.
    FileUtils::instance().setWritablePath(base + "new/data");
    EXPECT_TRUE(FileUtils::instance().checkWritablePath(problem)) << problem;
    struct stat info {};
    EXPECT_EQ(::stat((base + "new/data").c_str(), &info), 0);
    // Nothing is left behind by the check.
    EXPECT_TRUE(std::filesystem::is_empty(base + "new/data"));

    // A folder under a plain file cannot exist, whoever runs the test.
    std::FILE* file = std::fopen((base + "plain").c_str(), "w");
    // The file only has to occupy the name "plain", so that no folder can be made below it.
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    FileUtils::instance().setWritablePath(base + "plain/data");
    EXPECT_FALSE(FileUtils::instance().checkWritablePath(problem));
    EXPECT_NE(problem.find("cannot be created"), std::string::npos) << problem;
}

}  // namespace
