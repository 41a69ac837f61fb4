#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/host/ResourceTree.h"

namespace {

using Folders = std::vector<std::string>;

// Where the program looks for its resources, for an installed program, one in the build tree,
// odd XDG lists and an override.
TEST(ResourceTree, CandidatesGoFromTheProgramOutwardAndTheOverrideStandsAlone) {
    struct Case {
        const char* programDir;
        const char* overrideDir;
        const char* xdg;
        Folders expected;
    };
    const Case cases[] = {
        {"/usr/bin/", "", "",
         {"/usr/share/blockgrin/", "/usr/res/", "/usr/local/share/blockgrin/"}},  // /usr/share/blockgrin/ once
        {"/home/p/blockgrin/build/app/", "", "/opt/share:/usr/share",
         {"/home/p/blockgrin/build/share/blockgrin/", "/home/p/blockgrin/build/res/", "/opt/share/blockgrin/",
          "/usr/share/blockgrin/"}},
        {"/opt/game/bin", "", "relative/share::/srv//data/",
         {"/opt/game/share/blockgrin/", "/opt/game/res/", "/srv/data/blockgrin/"}},  // relative and empty skipped
        {"/usr/bin/", "/tmp/tree", "/usr/share", {"/tmp/tree/"}},
        {"", "", "/usr/share", {"/usr/share/blockgrin/"}},  // no program folder known
    };
    for (const Case& c : cases) {
        EXPECT_EQ(engine::resourceTreeCandidates(c.programDir, c.overrideDir, c.xdg), c.expected)
            << c.programDir << " | " << c.overrideDir << " | " << c.xdg;
    }
}

}  // namespace
