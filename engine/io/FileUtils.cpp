/*
 * Resolves resource names against an ordered list of root folders, reads whole files and replaces
 * saved files through a temporary one. Lookups by name go through fullPathForFilename, whose
 * result is handed to readFile; the static read and write functions take exact paths and skip the
 * search. Roots and the writable folder are kept with a trailing '/', so names are joined to them
 * by plain concatenation. Callers learn the reason for a failure from errno, which is why it is
 * saved around clean-up calls that could overwrite it.
 */
#include "engine/io/FileUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/runtime/Log.h"

namespace engine {

namespace {

// stat follows links, so a link to a regular file counts; a folder, a device or a missing entry
// does not.
bool isRegularFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string currentDirectory() {
    char buffer[4096];
    if (::getcwd(buffer, sizeof buffer)) return buffer;
    return "/";
}

// A value that does not start with '/' is treated as unset, so a relative setting cannot tie the
// folder to the working directory. XDG_DATA_HOME="/data" gives "/data/blockgrin/"; the working
// directory is used only when neither variable is absolute.
std::string defaultWritablePath() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg == '/') return std::string(xdg) + "/blockgrin/";
    const char* home = std::getenv("HOME");
    if (home && *home == '/') return std::string(home) + "/.local/share/blockgrin/";
    return currentDirectory() + "/blockgrin-data/";
}

}  // namespace

FileUtils& FileUtils::instance() {
    static FileUtils utils;
    return utils;
}

// The working directory is read once, at the first instance() call, so a later chdir does not move
// this root.
FileUtils::FileUtils() {
    const char* dir = std::getenv("BLOCKGRIN_RESOURCE_DIR");
    addSearchPath(dir && *dir ? dir : currentDirectory());
}

// An empty name stays empty: addSearchPath then adds nothing, and getWritablePath goes back to the
// default folder. "." and ".." steps are kept as they are; "res" in "/work" becomes "/work/res/".
std::string FileUtils::normalizeDirectory(const std::string& dir) {
    if (dir.empty()) return {};
    std::string result = isAbsolutePath(dir) ? dir : currentDirectory() + "/" + dir;
    if (result.back() != '/') result += '/';
    return result;
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    searchPaths_.clear();
    for (const auto& path : paths) addSearchPath(path);
}

void FileUtils::addSearchPath(const std::string& path, bool front) {
    std::string root = normalizeDirectory(path);
    if (root.empty()) return;
    // Roots are compared as normalized text, so "/a" and "/a/" are one root. A root already listed
    // keeps its place, even when `front` is set.
    for (const auto& existing : searchPaths_) {
        if (existing == root) return;
    }
    if (front) {
        searchPaths_.insert(searchPaths_.begin(), root);
    } else {
        searchPaths_.push_back(root);
    }
}

bool FileUtils::isAbsolutePath(const std::string& path) {
    return !path.empty() && path[0] == '/';
}

// Works on the text alone, counting how deep each step leads. "a/../b" goes 1, 0, 1 and is
// accepted; "a/../../b" goes 1, 0, -1 and is refused, even though a later step goes down again.
// Empty steps and "." leave the depth unchanged.
bool FileUtils::isContainedName(const std::string& name) {
    int depth = 0;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        std::string_view step(name.data() + start, end - start);
        if (step == "..") {
            if (--depth < 0) return false;
        } else if (!step.empty() && step != ".") {
            ++depth;
        }
        start = end + 1;
    }
    return true;
}

std::string FileUtils::fullPathForFilename(const std::string& name) const {
    if (name.empty()) return {};
    // An absolute name bypasses both the roots and the containment check.
    if (isAbsolutePath(name)) return isRegularFile(name) ? name : std::string();
    if (!isContainedName(name)) {
        logLine("files: refused resource name '%s' (leaves the resource folder)", name.c_str());
        return {};
    }
    // The first match wins, so a file under an earlier root hides one of the same name under a
    // later root.
    for (const auto& root : searchPaths_) {
        std::string candidate = root + name;
        if (isRegularFile(candidate)) return candidate;
    }
    return {};
}

namespace {

// Reads a whole regular file opened with `flags` (besides O_RDONLY); see readFile.
bool readWholeFile(const std::string& path, int flags, std::size_t maxSize, ByteBuffer& out) {
    out.clear();
    // Non-blocking, so that a FIFO in a file's place cannot stall the open; a regular file reads
    // the same either way.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | flags);
    if (fd < 0) return false;
    struct stat info {};
    // Opening a folder read-only succeeds, so the type has to be checked separately. Asking the
    // descriptor rather than the path means the file checked is the file read.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        // When fstat itself failed, st_mode is still 0 from the initializer and the errno of fstat
        // is the one reported.
        int error = errno;
        if (S_ISDIR(info.st_mode)) error = EISDIR;
        else if (info.st_mode != 0) error = EINVAL;  // a device, a pipe: no file to read
        ::close(fd);
        errno = error;
        return false;
    }
    if (info.st_size < 0 || static_cast<std::uint64_t>(info.st_size) > maxSize) {
        ::close(fd);
        errno = EFBIG;
        return false;
    }
    // The size is only a hint for the buffer: the loop reads until end of file, as the length may
    // have changed since fstat.
    out.reserve(static_cast<std::size_t>(info.st_size));
    std::uint8_t chunk[65536];
    bool ok = true;
    for (;;) {
        ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got > 0) {
            out.append(chunk, static_cast<std::size_t>(got));
            // A file that grows while it is read is held to the same limit.
            if (out.size() > maxSize) {
                ok = false;
                errno = EFBIG;
                break;
            }
        } else if (got == 0) {
            break;
        } else if (errno != EINTR) {
            ok = false;
            break;
        }
    }
    const int error = errno;
    ::close(fd);
    errno = error;  // the reason the read failed, for the caller
    if (!ok) out.clear();
    return ok;
}

// write may take fewer bytes than asked, so each round goes on from where the last one stopped; a
// call interrupted by a signal is repeated.
bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t put = ::write(fd, data, size);
        if (put < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += put;
        size -= static_cast<std::size_t>(put);
    }
    return true;
}

// "save" gives ".", "/save" gives "/" and "/a/save" gives "/a", so the result can always be opened
// as a folder name.
std::string folderOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

}  // namespace

bool FileUtils::readFile(const std::string& path, ByteBuffer& out) {
    // The largest size_t value stands for no size limit.
    return readWholeFile(path, 0, static_cast<std::size_t>(-1), out);
}

bool FileUtils::readOwnFile(const std::string& path, std::size_t maxSize, ByteBuffer& out) {
    return readWholeFile(path, O_NOFOLLOW, maxSize, out);
}

// In process 4242 the first call with "/d/save" and ".tmp-" gives "/d/save.tmp-4242-1", the next
// one for the same path "/d/save.tmp-4242-2". Staying in the same folder keeps a later rename
// within one file system.
std::string FileUtils::uniqueSiblingName(const std::string& path, const char* tag) {
    static unsigned counter = 0;
    return path + tag + std::to_string(::getpid()) + "-" + std::to_string(++counter);
}

bool FileUtils::writeNewFile(const std::string& path, const std::string& bytes, mode_t mode, std::string& problem) {
    // O_EXCL fails on any existing entry and O_NOFOLLOW on a link, so the bytes go into a file
    // this call made and nowhere else.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) {
        problem = std::string("create failed: ") + std::strerror(errno);
        return false;
    }
    // Names the first step that failed; null means the file is complete and synced. The data must
    // be on disk before writeFileAtomically renames the file, or a crash could leave the final
    // name on incomplete contents.
    const char* step = nullptr;
    if (!writeAll(fd, bytes.data(), bytes.size())) {
        step = "write";
    } else if (::fsync(fd) != 0) {
        step = "sync";
    }
    if (::close(fd) != 0 && !step) step = "close";
    if (!step) return true;
    // Saved before unlink, which removes the partial file and may change errno.
    const int error = errno;
    ::unlink(path.c_str());
    problem = std::string(step) + " failed: " + std::strerror(error);
    errno = error;
    return false;
}

bool FileUtils::writeFileAtomically(const std::string& path, const std::string& bytes, mode_t mode,
                                    std::string& problem) {
    const std::string folder = folderOf(path);
    // A new name that nobody else can have planted (an existing one is skipped).
    bool written = false;
    for (int attempt = 0; attempt < 100 && !written; ++attempt) {
        const std::string temporary = uniqueSiblingName(path, ".tmp-");
        written = writeNewFile(temporary, bytes, mode, problem);
        // The errno left by writeNewFile decides what follows. ENOENT creates the folder and tries
        // again under a new name, EEXIST just takes the next name, and anything else gives up at
        // once. After 100 attempts `problem` still holds the message of the last one.
        if (!written && errno == ENOENT && createDirectories(folder)) continue;
        if (!written && errno != EEXIST) return false;
        if (!written) continue;
        // rename replaces the entry itself: a link in the file's place is replaced, its target
        // is never written.
        if (std::rename(temporary.c_str(), path.c_str()) != 0) {
            const int error = errno;
            ::unlink(temporary.c_str());
            problem = std::string("rename failed: ") + std::strerror(error);
            errno = error;
            return false;
        }
    }
    if (!written) return false;
    // The rename is durable only once the folder entry is on disk too.
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

ByteBuffer FileUtils::getDataFromFile(const std::string& name) const {
    ByteBuffer data;
    std::string path = fullPathForFilename(name);
    if (path.empty()) return data;
    // A name that resolves to nothing returns empty data without this line; only a file that was
    // found but could not be read is logged here.
    if (!readFile(path, data)) {
        logLine("files: cannot read '%s': %s", path.c_str(), std::strerror(errno));
    }
    return data;
}

std::string FileUtils::getStringFromFile(const std::string& name) const {
    return getDataFromFile(name).toString();
}

bool FileUtils::isFileExist(const std::string& name) const {
    return !fullPathForFilename(name).empty();
}

// Makes each prefix in turn: "/a/b/" skips the empty prefix before the first '/', then makes "/a"
// and "/a/b". EEXIST is accepted at every level, and it also arises when a plain file has the
// name, so the final stat confirms that the whole path is a folder.
bool FileUtils::createDirectories(const std::string& path) {
    if (path.empty()) return false;
    std::string partial;
    std::size_t start = 0;
    while (start < path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        partial.assign(path, 0, end);
        if (!partial.empty() && ::mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST) return false;
        start = end + 1;
    }
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Tries to create the folder on every call, so one deleted while the program runs comes back. The
// path is returned even when creation fails; the caller's own file access then reports an error.
std::string FileUtils::getWritablePath() {
    if (writablePath_.empty()) writablePath_ = defaultWritablePath();
    if (!createDirectories(writablePath_) && reportedPath_ != writablePath_) {
        // Once per folder: saved state is asked for often and the answer does not change.
        reportedPath_ = writablePath_;
        logLine("files: cannot create the writable folder '%s': %s", writablePath_.c_str(), std::strerror(errno));
    }
    return writablePath_;
}

bool FileUtils::checkWritablePath(std::string& problem) {
    if (writablePath_.empty()) writablePath_ = defaultWritablePath();
    if (!createDirectories(writablePath_)) {
        problem = std::string("cannot be created (") + std::strerror(errno) + ")";
        reportedPath_ = writablePath_;  // the caller reports it
        return false;
    }
    // An existing folder may still refuse new files, for example on a read-only file system, so a
    // real file is created and removed again. The pid keeps two running programs from colliding on
    // the name.
    const std::string probe = writablePath_ + ".write-test-" + std::to_string(::getpid());
    int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        problem = std::string("cannot be written (") + std::strerror(errno) + ")";
        return false;
    }
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

void FileUtils::setWritablePath(const std::string& dir) {
    writablePath_ = normalizeDirectory(dir);
}

}  // namespace engine
