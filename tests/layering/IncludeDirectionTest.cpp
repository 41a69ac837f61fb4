// Which way the includes of the four libraries point.
//
// Between libraries: engine uses nothing of ours; zeb and kora each use the engine only (not each
// other); the game uses all three; nothing includes the desktop program (app/), which only the
// developers' tools (tools/) and the samples (samples/) may use.
//
// Within the framework and within the game, each folder may include the folders listed before it
// in kFolderOrder, never those after it; a file of an unlisted folder is reported, so a new folder
// gets its place in the order here. kAllowances names the few includes that go against the order
// on purpose. And no two files of the framework include each other, directly or through others
// (a file and its header count as one).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Every project include of every source file, by the file's path from the source root.
using IncludeMap = std::map<std::string, std::vector<std::string>>;

// ---- The rules ---------------------------------------------------------------------------------

// Libraries by level; a library may include its own files and those of lower levels. zeb and kora
// share a level and so may not include each other.
const std::map<std::string, int> kLibraryLevel = {{"engine", 0}, {"zeb", 1}, {"kora", 1}, {"game", 2}, {"app", 3},
                                                   {"tools", 4}, {"samples", 4}};

// A folder of a library: files whose path starts with `prefix`. A prefix ending in '/' is a
// folder; "zeb/*" stands for the files directly in zeb/; any other prefix is a file stem.
struct Folder {
    const char* prefix;
};

// Lowest first. Start-up (zeb/ZebInit) sits on top of every other part of the framework; the
// build tools use whatever they need.
const std::map<std::string, std::vector<Folder>> kFolderOrder = {
    {"zeb",
     {{"zeb/zebos/"}, {"zeb/platform/"}, {"zeb/*"}, {"zeb/scene/"}, {"zeb/publish/"}, {"zeb/ZebInit."},
      {"zeb/tools/"}}},
    {"game", {{"game/records/"}, {"game/common/"}, {"game/tiles/"}, {"game/parkour/"}, {"game/pages/"}, {"game/app/"}}},
};

// Includes against the folder order, each with its reason. `from` and `to` are prefixes.
struct Allowance {
    const char* from;
    const char* to;
    const char* why;
};
const Allowance kAllowances[] = {
    {"zeb/zebos/", "zeb/platform/ZebText.h",
     "the OS layer speaks Unicode to the platform and converts with the text encodings, which use nothing else"},
    {"zeb/zebos/android/ZebJniEntry", "zeb/publish/",
     "the Java side's entry points hand over the publishing values and record the never-rate choice"},
    {"zeb/zebos/android/ZebJniEntry", "zeb/platform/ZebData.h", "the entry points unscramble the ad identifiers"},
    {"zeb/zebos/desktop/", "zeb/publish/ZebShare.h",
     "the desktop's rate dialog records the never-rate choice, as the Java side does through doNeverRateGL"},
    {"zeb/", "zeb/ZebConfig.h",
     "the fixed values of the data formats depend on nothing, so every reader and writer may use them"},
};

bool startsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

std::string libraryOf(const std::string& path) { return path.substr(0, path.find('/')); }

// The position of a file in its library's folder order; nullopt when the library has no order or
// the file is in none of its folders.
std::optional<int> folderRank(const std::string& path) {
    auto order = kFolderOrder.find(libraryOf(path));
    if (order == kFolderOrder.end()) return std::nullopt;
    // File stems first: "zeb/ZebInit." is also a file directly in zeb/.
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t i = 0; i < order->second.size(); ++i) {
            const std::string prefix = order->second[i].prefix;
            const bool isStem = prefix.back() != '/' && prefix.back() != '*';
            if ((pass == 0) != isStem) continue;
            if (prefix.back() == '*') {
                const std::string folder = prefix.substr(0, prefix.size() - 1);
                if (startsWith(path, folder) && path.find('/', folder.size()) == std::string::npos) return int(i);
            } else if (startsWith(path, prefix)) {
                return int(i);
            }
        }
    }
    return std::nullopt;
}

bool allowed(const std::string& from, const std::string& to) {
    return std::any_of(std::begin(kAllowances), std::end(kAllowances), [&](const Allowance& allowance) {
        return startsWith(from, allowance.from) && startsWith(to, allowance.to);
    });
}

// One line for every include that points the wrong way, and for every file outside the folder
// order of its library.
std::vector<std::string> directionProblems(const IncludeMap& includes) {
    std::vector<std::string> problems;
    for (const auto& [file, targets] : includes) {
        const std::string library = libraryOf(file);
        if (kFolderOrder.count(library) && !folderRank(file)) {
            problems.push_back(file + ": in no folder of the layout (give its folder a place in the order)");
        }
        for (const std::string& target : targets) {
            const std::string targetLibrary = libraryOf(target);
            auto level = kLibraryLevel.find(targetLibrary);
            if (level == kLibraryLevel.end()) continue;  // not one of ours
            if (targetLibrary != library) {
                if (level->second >= kLibraryLevel.at(library)) {
                    problems.push_back(file + ": includes " + target + " (" + library + " may not use " +
                                       targetLibrary + ")");
                }
                continue;
            }
            const std::optional<int> fromRank = folderRank(file);
            const std::optional<int> toRank = folderRank(target);
            if (fromRank && toRank && *toRank > *fromRank && !allowed(file, target)) {
                problems.push_back(file + ": includes " + target + ", which comes after it in the " + library +
                                   " folder order");
            }
        }
    }
    return problems;
}

std::string stem(const std::string& path) { return fs::path(path).replace_extension().string(); }

// Every include cycle among the files of `library`, as "a -> b -> a" over file stems.
std::vector<std::string> includeCycles(const IncludeMap& includes, const std::string& library) {
    std::map<std::string, std::set<std::string>> edges;
    for (const auto& [file, targets] : includes) {
        if (libraryOf(file) != library) continue;
        for (const std::string& target : targets) {
            if (libraryOf(target) == library && stem(target) != stem(file)) edges[stem(file)].insert(stem(target));
        }
    }
    std::vector<std::string> cycles;
    std::map<std::string, int> state;  // 1: on the path, 2: done
    std::vector<std::string> path;
    std::function<void(const std::string&)> visit = [&](const std::string& node) {
        state[node] = 1;
        path.push_back(node);
        for (const std::string& next : edges[node]) {
            if (state[next] == 1) {
                std::string cycle;
                for (auto it = std::find(path.begin(), path.end(), next); it != path.end(); ++it) cycle += *it + " -> ";
                cycles.push_back(cycle + next);
            } else if (state[next] == 0) {
                visit(next);
            }
        }
        path.pop_back();
        state[node] = 2;
    };
    for (const auto& [node, targets] : edges) {
        if (state[node] == 0) visit(node);
    }
    return cycles;
}

// ---- Reading the tree --------------------------------------------------------------------------

IncludeMap readIncludes(const fs::path& root) {
    static const std::regex includeLine(R"(^\s*#\s*include\s*"([^"]+)\")");
    static const std::set<std::string> sourceExtensions = {".h", ".hpp", ".inl", ".c", ".cc", ".cpp"};
    IncludeMap includes;
    for (const char* library : {"engine", "zeb", "kora", "game", "app", "tools", "samples"}) {
        if (!fs::exists(root / library)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root / library)) {
            if (!entry.is_regular_file() || !sourceExtensions.count(entry.path().extension().string())) continue;
            const std::string file = fs::relative(entry.path(), root).generic_string();
            std::vector<std::string>& targets = includes[file];
            std::ifstream in(entry.path());
            std::string line;
            std::smatch match;
            while (std::getline(in, line)) {
                if (std::regex_search(line, match, includeLine)) targets.push_back(match[1]);
            }
        }
    }
    return includes;
}

std::string joined(const std::vector<std::string>& lines) {
    std::ostringstream text;
    for (const std::string& line : lines) text << "\n  " << line;
    return text.str();
}

// ---- The source tree ---------------------------------------------------------------------------

class SourceTree : public ::testing::Test {
protected:
    void SetUp() override {
        const char* root = std::getenv("BLOCKGRIN_SOURCE_DIR");
        ASSERT_NE(root, nullptr) << "BLOCKGRIN_SOURCE_DIR names the source tree";
        includes_ = readIncludes(root);
        ASSERT_TRUE(includes_.count("zeb/ZebInit.cpp")) << "not the source tree: " << root;
    }
    IncludeMap includes_;
};

TEST_F(SourceTree, EveryIncludePointsDownward) {
    const std::vector<std::string> problems = directionProblems(includes_);
    EXPECT_TRUE(problems.empty()) << problems.size() << " wrong-way include(s):" << joined(problems);
}

TEST_F(SourceTree, TheFrameworkHasNoIncludeCycle) {
    const std::vector<std::string> cycles = includeCycles(includes_, "zeb");
    EXPECT_TRUE(cycles.empty()) << "include cycle(s) in zeb/:" << joined(cycles);
}

// ---- The rules themselves ----------------------------------------------------------------------

TEST(IncludeRules, EachDirectionIsJudgedAsTheLayoutSays) {
    struct Case {
        const char* from;
        const char* to;
        bool wrong;
    };
    const Case cases[] = {
        // Between libraries.
        {"zeb/scene/ZebMenu.cpp", "engine/scene/Menu.h", false},
        {"kora/hSNode.cpp", "engine/audio/AudioEngine.h", false},
        {"game/tiles/moverbase_play.cpp", "kora/hTimer.h", false},
        {"engine/scene/Node.cpp", "zeb/platform/ZebText.h", true},
        {"engine/runtime/SceneRunner.cpp", "game/app/AppDelegate.h", true},
        {"zeb/platform/ZebRand.cpp", "kora/hRand.h", true},
        {"kora/hSNode.cpp", "zeb/scene/ZebPlayer.h", true},
        {"zeb/publish/ZebCallback.cpp", "game/app/AppConfig.h", true},
        {"game/app/AppDelegate.cpp", "app/main.h", true},
        {"tools/soak/SoakDriver.cpp", "game/app/GameOptions.h", false},
        {"samples/widgets/ZebWidgetsSample.cpp", "zeb/ZebInit.h", false},
        {"engine/host/DesktopHost.cpp", "samples/engine/SampleScene.h", true},
        {"app/GameProgram.cpp", "tools/soak/SoakDriver.h", true},
        // Within the framework: zebos, platform, the root files, scene, publish, start-up.
        {"zeb/platform/ZebLog.cpp", "zeb/zebos/ZebOs.h", false},
        {"zeb/ZebScreen.cpp", "zeb/platform/ZebSheet.h", false},
        {"zeb/scene/ZebSprite.cpp", "zeb/ZebScreen.h", false},
        {"zeb/publish/ZebAd.cpp", "zeb/scene/ZebScene.h", false},
        {"zeb/ZebInit.cpp", "zeb/publish/ZebHeartBeat.h", false},
        {"zeb/zebos/desktop/ZebOsDesktop.cpp", "zeb/platform/ZebData.h", true},
        {"zeb/platform/ZebSheet.cpp", "zeb/ZebScreen.h", true},
        {"zeb/ZebScreen.cpp", "zeb/scene/ZebScene.h", true},
        {"zeb/scene/ZebScene.cpp", "zeb/ZebInit.h", true},
        {"zeb/scene/ZebMenu.cpp", "zeb/publish/ZebAd.h", true},
        {"zeb/publish/ZebAd.cpp", "zeb/ZebInit.h", true},
        // The named allowances, and only those.
        {"zeb/zebos/android/ZebJni.cpp", "zeb/platform/ZebText.h", false},
        {"zeb/platform/ZebData.cpp", "zeb/ZebConfig.h", false},
        {"zeb/platform/ZebData.cpp", "zeb/ZebBoost.h", true},
        {"game/common/Page.cpp", "game/pages/PageMover.h", true},
        // Within the game.
        {"game/tiles/moverbase_rows.cpp", "game/common/Page.h", false},
        {"game/pages/PageMain.cpp", "game/records/PageData.h", false},
        {"game/records/PageData.cpp", "game/app/AppConfig.h", true},
        {"game/tiles/moverbase_modes.cpp", "game/parkour/parkourbase.h", true},
        // A board hands a finished game to its host through its hook and knows no page.
        {"game/tiles/moverbase_over.cpp", "game/pages/PageMover.h", true},
        {"game/tiles/moverbase_setup.cpp", "game/pages/PageKit.h", true},
        {"game/parkour/parkourbase.cpp", "game/pages/PageMode.h", true},
        {"game/parkour/parkourbase.cpp", "game/tiles/game_over.h", false},
        {"game/pages/PageMover.cpp", "game/tiles/game_over.h", false},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> problems = directionProblems({{c.from, {c.to}}});
        EXPECT_EQ(!problems.empty(), c.wrong) << c.from << " -> " << c.to << joined(problems);
    }
}

TEST(IncludeRules, AFileOutsideTheFolderOrderIsReported) {
    const std::vector<std::string> problems =
        directionProblems({{"zeb/widgets/ZebKnob.cpp", {}}, {"game/Loose.cpp", {}}, {"kora/hArray.h", {}}});
    ASSERT_EQ(problems.size(), 2u) << joined(problems);
    EXPECT_NE(problems[0].find("game/Loose.cpp"), std::string::npos);
    EXPECT_NE(problems[1].find("zeb/widgets/ZebKnob.cpp"), std::string::npos);
}

TEST(IncludeRules, CyclesAreFoundThroughHeadersAndLongerPaths) {
    // Two files that include each other's headers: the pair ZebGate and ZebInit once were.
    const IncludeMap pair = {{"zeb/A.cpp", {"zeb/A.h", "zeb/B.h"}}, {"zeb/B.cpp", {"zeb/B.h", "zeb/A.h"}}};
    EXPECT_EQ(includeCycles(pair, "zeb"), std::vector<std::string>{"zeb/A -> zeb/B -> zeb/A"});

    const IncludeMap ring = {{"zeb/a/X.h", {"zeb/b/Y.h"}}, {"zeb/b/Y.cpp", {"zeb/c/Z.h"}}, {"zeb/c/Z.h", {"zeb/a/X.h"}}};
    EXPECT_EQ(includeCycles(ring, "zeb").size(), 1u);

    // A file including its own header, a diamond and other libraries are no cycle.
    const IncludeMap acyclic = {{"zeb/A.cpp", {"zeb/A.h", "zeb/B.h", "zeb/C.h", "engine/X.h"}},
                                {"zeb/B.h", {"zeb/D.h"}},
                                {"zeb/C.h", {"zeb/D.h"}},
                                {"engine/X.cpp", {"zeb/A.h"}}};
    EXPECT_TRUE(includeCycles(acyclic, "zeb").empty());
}

}  // namespace
