// The generated tree holds every file the game loads, at the path it loads it from, and the
// resource list names exactly the files of the tree.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>

#include "content/support/ContentFiles.h"

using namespace content_test;

namespace {

// Builds names from a printf format that takes one int, with both ends included: "p4-%02d-01.png"
// from 1 to 8 gives p4-01-01.png to p4-08-01.png. A range with from above to gives an empty list,
// and a name longer than 63 characters would be cut.
std::vector<std::string> numbered(const char* format, int from, int to) {
    std::vector<std::string> out;
    char name[64];
    for (int i = from; i <= to; ++i) {
        std::snprintf(name, sizeof name, format, i);
        out.push_back(name);
    }
    return out;
}

// Files the pages, boards and the framework open by name (sounds go through the "music/" folder
// of the sound node).
std::vector<std::string> gameFiles() {
    std::vector<std::string> names = {
        "p1-01.png", "p1-11.png", "p9-01.png", "p3-02.png", "p3-03.png", "p3-04.png", "p3-05.png", "p3-06.png",
        "p3-07.png", "p3-08.png", "p3-09.png", "p4-09.png", "p4-01-00.png", "p4-02-00.png", "p4-03-00.png",
        "p4-04-00.png", "p6-01.png", "p8-10-01.png", "p10-01.png", "p10-01-01.png", "p10-01-02.png",
        "circle_01.png", "circle_02.png", "fonts/e-32.fnt", "fonts/e-64.fnt", "fonts/e-128.fnt",
        "particle/barrier0.plist", "particle/ice.plist", "particle/over_start2.plist", "music/menu.wav",
        "music/sbgmusic.mp3", "music/over_bg.mp3", "music/parkour_bg.mp3", "music/cat_red.wav",
        "music/cat_miss.wav", "music/cat_acc.wav", "music/cat_dec.wav", "music/cat_ice.wav", "music/cat_time.wav",
        "music/game_begin.wav", "music/over_good.wav", "music/new_record.wav", "music/cp_acc.wav",
        "music/cp_action.wav", "music/cp_begin.wav", "music/cpimpact.wav", "nothing2play.wav", "zeb.ini",
        "zebfiles.dat"};
    // The p3 range repeats names already in the list above. That does no harm, as each name is
    // only checked for existence.
    for (auto list : {numbered("p3-%02d.png", 2, 9), numbered("p4-%02d.png", 1, 8), numbered("p4-%02d-01.png", 1, 8),
                      numbered("p7-%02d.png", 1, 6), numbered("music/%02d.mp3", 21, 34),
                      numbered("music/stast_%02d.mp3", 0, 4)})
        names.insert(names.end(), list.begin(), list.end());
    return names;
}

// Layout pieces, found through the sheets' frame records.
std::vector<std::string> gamePieces() {
    // These names end in png1, unlike the plain files in gameFiles(); the trailing 1 is cut off
    // before a frame is looked up.
    std::vector<std::string> names = {"p1-02.png1", "p1-08.png1", "p1-09.png1", "p1-10.png1", "p1-12.png1",
                                      "p1-13.png1", "p3-01.png1", "p5-07-01.png1", "p6-02.png1"};
    // The p9 range starts at 2 because p9-01.png is a file of its own, listed in gameFiles().
    for (auto list : {numbered("p2-%02d.png1", 1, 12), numbered("p5-%02d.png1", 1, 7), numbered("p8-%02d.png1", 1, 11),
                      numbered("p9-%02d.png1", 2, 15)})
        names.insert(names.end(), list.begin(), list.end());
    return names;
}

// Frame keys of every sheet the resource list names.
std::map<std::string, std::string> frameSheets() {
    std::map<std::string, std::string> out;
    for (const std::string& path : resourceList()) {
        // The length is tested first, since size() - 6 would wrap round for a shorter path.
        if (path.size() < 6 || path.compare(path.size() - 6, 6, ".plist") != 0) continue;
        PlistValue root;
        // A sheet that cannot be parsed is passed over here; its pieces then fail in the test as
        // being in no sheet.
        if (!parsePlist(readResource(path), root)) continue;
        // Particle descriptions end in .plist too, so a file without a frames entry is normal and
        // adds nothing. If two sheets hold the same key, emplace keeps the first.
        if (const PlistValue* frames = root.get("frames"))
            for (const auto& [key, value] : frames->dict) out.emplace(key, path);
    }
    return out;
}

}  // namespace

TEST(ResourceTree, EveryFileTheGameOpensExists) {
    // Stops with one clear message, where an unset folder would otherwise make every name below
    // fail.
    ASSERT_FALSE(resourceDir().empty()) << "BLOCKGRIN_RESOURCE_DIR is not set";
    for (const std::string& name : gameFiles()) EXPECT_TRUE(resourceExists(name)) << name;
}

TEST(ResourceTree, EveryPieceHasAFrameInAListedSheetAndNoFileShadowsIt) {
    std::map<std::string, std::string> frames = frameSheets();
    std::vector<std::string> listed = resourceList();
    std::set<std::string> files(listed.begin(), listed.end());
    for (const std::string& piece : gamePieces()) {
        // Drops the trailing 1 to get the frame key: p2-01.png1 is looked up as p2-01.png.
        std::string frame = piece.substr(0, piece.size() - 1);
        EXPECT_TRUE(frames.count(frame)) << piece << " is in no sheet";
        // A picture file of the same name listed in the resources would win over the frame.
        EXPECT_FALSE(files.count(frame)) << frame << " exists as a file of its own";
    }
}

TEST(ResourceTree, ResourceListNamesExactlyTheFilesOfTheTree) {
    std::vector<std::string> listed = resourceList();
    ASSERT_FALSE(listed.empty());
    std::vector<std::string> tree = listTree(resourceDir());
    // The list does not name itself, so it is taken out of the tree before the two are compared.
    tree.erase(std::remove(tree.begin(), tree.end(), "zebfiles.dat"), tree.end());
    std::vector<std::string> sortedList = listed;
    std::sort(sortedList.begin(), sortedList.end());
    // Order and content are checked apart: a list that is complete but unsorted fails only here.
    EXPECT_EQ(listed, sortedList) << "the list is written in sorted order";
    // Vectors compare element by element, so this relies on listTree returning sorted paths, and a
    // path listed twice fails as well as a missing one.
    EXPECT_EQ(sortedList, tree);
    for (const std::string& path : listed) {
        // A carriage return left over from a CRLF line end would become part of the file's name.
        EXPECT_EQ(path.find('\r'), std::string::npos) << path;
        // Paths are relative to the resource folder, so none may begin with a slash.
        EXPECT_NE(path[0], '/') << path;
        // macOS writes companion files with names starting with "._" on some volumes; they must
        // not get into the list.
        EXPECT_EQ(path.find("._"), std::string::npos) << path;
    }
}
