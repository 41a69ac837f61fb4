#pragma once
// Finding and reading the game's files: resource roots (search paths), whole-file reads and the
// writable folder where saved state lives.
//
// Resource names are outside input (they come from data files and the resource list), so a
// relative name that climbs out of its root with ".." is refused with one log line.

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/ByteBuffer.h"

namespace engine {

class FileUtils {
public:
    /// The process-wide instance. Its resource roots start as $BLOCKGRIN_RESOURCE_DIR when that
    /// is set, else the current working directory.
    static FileUtils& instance();

    /// Replaces the resource roots. Each root is made absolute and ends with '/'; empty entries
    /// are dropped.
    void setSearchPaths(const std::vector<std::string>& paths);
    /// Adds one resource root at the end (or at the front, searched first). A root already in
    /// the list is not added twice.
    void addSearchPath(const std::string& path, bool front = false);
    /// The resource roots in search order, each absolute and ending with '/'.
    const std::vector<std::string>& getSearchPaths() const { return searchPaths_; }

    /// The folders the program tried for its resource tree, in order (none when nobody looked):
    /// a message about missing resources names them.
    void setResourceFoldersTried(std::vector<std::string> folders) { foldersTried_ = std::move(folders); }
    const std::vector<std::string>& resourceFoldersTried() const { return foldersTried_; }

    /// The absolute path of a regular file: an absolute name as it is, a relative one under the
    /// first root that holds it. "" when it is found nowhere or the name is refused.
    std::string fullPathForFilename(const std::string& name) const;
    /// The whole file as bytes; empty when it is missing or cannot be read.
    ByteBuffer getDataFromFile(const std::string& name) const;
    /// The whole file as a string (bytes unchanged); empty when it is missing.
    std::string getStringFromFile(const std::string& name) const;
    /// Whether the name resolves to a regular file.
    bool isFileExist(const std::string& name) const;
    /// Whether the path starts at the file-system root.
    static bool isAbsolutePath(const std::string& path);

    /// The folder for saved state, absolute and ending with '/'; created (with its parents) when
    /// missing. Default: $XDG_DATA_HOME/blockgrin/, else ~/.local/share/blockgrin/.
    std::string getWritablePath();
    /// Uses another folder for saved state (made absolute, '/' appended); created on next use.
    void setWritablePath(const std::string& dir);
    /// Creates the folder for saved state when missing and tries to write a file in it. False,
    /// with what went wrong in `problem`, when the folder cannot be made or written.
    bool checkWritablePath(std::string& problem);

    /// Whether a relative resource name stays inside its root: no ".." step climbs above the
    /// start. Absolute names are not judged here.
    static bool isContainedName(const std::string& name);
    /// Reads a whole file at an exact path (no search). False when it cannot be opened or read,
    /// with errno saying why (EISDIR for a folder, EINVAL for any other non-file).
    static bool readFile(const std::string& path, ByteBuffer& out);
    /// As readFile, for a file of the program's own (saved state): a link in its place is not
    /// followed (errno ELOOP) and a file above `maxSize` bytes is not read (errno EFBIG).
    static bool readOwnFile(const std::string& path, std::size_t maxSize, ByteBuffer& out);
    /// Replaces the file at `path` with `bytes` so that a crash leaves the old file or the new
    /// one: a new temporary file beside it (created exclusively, never through a link), fsync,
    /// rename over the path (a link there is replaced, not followed), fsync of the folder. The
    /// folder is created when missing. False with the failed step and its reason in `problem`.
    static bool writeFileAtomically(const std::string& path, const std::string& bytes, mode_t mode,
                                    std::string& problem);
    /// Creates a new file at `path` with `bytes` and fsyncs it; fails (errno EEXIST) on any
    /// existing entry, a link included. False with the failed step and its reason in `problem`.
    static bool writeNewFile(const std::string& path, const std::string& bytes, mode_t mode, std::string& problem);
    /// A name beside `path` that no earlier call of this process gave: path + tag + pid + counter.
    static std::string uniqueSiblingName(const std::string& path, const char* tag);
    /// Creates a folder and its missing parents. True when it exists afterwards.
    static bool createDirectories(const std::string& path);

private:
    FileUtils();
    static std::string normalizeDirectory(const std::string& dir);

    std::vector<std::string> searchPaths_;
    std::vector<std::string> foldersTried_;
    std::string writablePath_;
    std::string reportedPath_;  // the writable folder whose creation failure was logged
};

}  // namespace engine
