#include "engine/io/FileUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/runtime/Log.h"

namespace engine {

namespace {

bool isRegularFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string currentDirectory() {
    char buffer[4096];
    if (::getcwd(buffer, sizeof buffer)) return buffer;
    return "/";
}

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

FileUtils::FileUtils() {
    const char* dir = std::getenv("BLOCKGRIN_RESOURCE_DIR");
    addSearchPath(dir && *dir ? dir : currentDirectory());
}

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
    if (isAbsolutePath(name)) return isRegularFile(name) ? name : std::string();
    if (!isContainedName(name)) {
        logLine("files: refused resource name '%s' (leaves the resource folder)", name.c_str());
        return {};
    }
    for (const auto& root : searchPaths_) {
        std::string candidate = root + name;
        if (isRegularFile(candidate)) return candidate;
    }
    return {};
}

bool FileUtils::readFile(const std::string& path, ByteBuffer& out) {
    out.clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        int error = errno;
        if (S_ISDIR(info.st_mode)) error = EISDIR;
        else if (info.st_mode != 0) error = EINVAL;  // a device, a pipe: no file to read
        ::close(fd);
        errno = error;
        return false;
    }
    out.reserve(static_cast<std::size_t>(info.st_size));
    std::uint8_t chunk[65536];
    bool ok = true;
    for (;;) {
        ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got > 0) {
            out.append(chunk, static_cast<std::size_t>(got));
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

ByteBuffer FileUtils::getDataFromFile(const std::string& name) const {
    ByteBuffer data;
    std::string path = fullPathForFilename(name);
    if (path.empty()) return data;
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
    const std::string probe = writablePath_ + ".write-test-" + std::to_string(::getpid());
    int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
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
