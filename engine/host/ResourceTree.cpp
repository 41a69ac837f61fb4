/*
 * Builds an ordered list of folders that may hold the game's resources and registers the first one
 * that exists with FileUtils. The list is computed from strings alone; findResourceTree gathers
 * those strings from SDL and the environment, then probes the result on disk. Every candidate ends
 * with '/', so duplicates can be found by comparing text.
 */
#include "engine/host/ResourceTree.h"

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "engine/io/FileUtils.h"

namespace engine {

namespace {

std::string slashed(std::string dir) {
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir;
}

// "a/b/../c/" -> "a/c/", so a message names the folder a person would type.
std::string normalized(const std::string& dir) {
    return slashed(std::filesystem::path(dir).lexically_normal().string());
}

}  // namespace

std::vector<std::string> resourceTreeCandidates(const std::string& programDir, const std::string& overrideDir,
                                                const std::string& xdgDataDirs) {
    if (!overrideDir.empty()) return {slashed(overrideDir)};
    std::vector<std::string> candidates;
    if (!programDir.empty()) {
        // With programDir "/usr/bin/" this gives "/usr/share/blockgrin/", and the next candidate
        // is "/usr/res/".
        candidates.push_back(normalized(slashed(programDir) + "../share/blockgrin"));
        candidates.push_back(normalized(slashed(programDir) + "../res"));
    }
    std::stringstream dirs(xdgDataDirs.empty() ? std::string("/usr/local/share:/usr/share") : xdgDataDirs);
    std::string entry;
    while (std::getline(dirs, entry, ':')) {
        // Relative entries are invalid in the XDG list and would depend on the working folder.
        if (entry.empty() || entry.front() != '/') continue;
        const std::string candidate = normalized(slashed(entry) + "blockgrin");
        // A program in /usr/bin has already produced "/usr/share/blockgrin/", so the same folder
        // from the XDG list is dropped.
        bool seen = false;
        for (const auto& known : candidates) seen = seen || known == candidate;
        if (!seen) candidates.push_back(candidate);
    }
    return candidates;
}

std::string findResourceTree() {
    const char* chosen = std::getenv("BLOCKGRIN_RESOURCE_DIR");
    const char* xdg = std::getenv("XDG_DATA_DIRS");
    std::string programDir;
    if (char* base = SDL_GetBasePath()) {
        programDir = base;
        SDL_free(base);
    }
    const auto candidates = resourceTreeCandidates(programDir, chosen ? chosen : "", xdg ? xdg : "");
    FileUtils& files = FileUtils::instance();
    files.setResourceFoldersTried(candidates);
    for (const auto& candidate : candidates) {
        // With an error code, is_directory returns false for a folder it cannot examine instead of
        // throwing, and the search moves on.
        std::error_code error;
        if (!std::filesystem::is_directory(candidate, error)) continue;
        files.addSearchPath(candidate, true);
        return candidate;
    }
    return {};
}

}  // namespace engine
