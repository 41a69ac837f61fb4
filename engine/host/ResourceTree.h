#pragma once
// Where the desktop program finds its resource tree (pictures, sounds, the resource list).
//
// An installed program lives in PREFIX/bin with its resources in PREFIX/share/blockgrin; a program
// in the build tree has them in build/res beside build/app. Both are found from the program's own
// folder, whatever the working folder; then every $XDG_DATA_DIRS entry is tried, so a copy of the
// game's tree under /usr/share (or /usr/local/share) serves a program started from anywhere.
// BLOCKGRIN_RESOURCE_DIR, when set, names the one tree to use.

#include <string>
#include <vector>

namespace engine {

/// The folders tried for the resource tree, in order, each ending with '/': `overrideDir` alone
/// when it is not empty; else `programDir`'s ../share/blockgrin/ and ../res/, then blockgrin/
/// under each absolute entry of `xdgDataDirs` (when empty: /usr/local/share/ and /usr/share/).
std::vector<std::string> resourceTreeCandidates(const std::string& programDir, const std::string& overrideDir,
                                                const std::string& xdgDataDirs);

/// Tries the candidates for this process (SDL's base path, $BLOCKGRIN_RESOURCE_DIR,
/// $XDG_DATA_DIRS) and makes the first existing folder the first resource root of FileUtils.
/// Every folder tried is recorded there (FileUtils::resourceFoldersTried) for a message that
/// names them when the game's resources are not found. Returns the folder taken, or "".
std::string findResourceTree();

}  // namespace engine
