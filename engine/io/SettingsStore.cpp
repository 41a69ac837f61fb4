#include "engine/io/SettingsStore.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "engine/base/ByteBuffer.h"
#include "engine/io/FileUtils.h"
#include "engine/runtime/Log.h"

namespace engine {

namespace {

constexpr std::string_view kHeader = "blockgrin-settings 2\n";
constexpr std::string_view kHeaderVersion1 = "blockgrin-settings 1\n";
constexpr const char* kDefaultFileName = "settings.store";
constexpr const char* kNoticeTitle = "Saved data";
// Key length, value length, their CRC, and the record's CRC.
constexpr std::size_t kRecordOverhead = 16;

// Bytes are split by shifting, so the file does not depend on the machine's byte order: 0x0102 is
// stored as 02 01 00 00.
void putU32(std::string& out, std::uint32_t v) {
    char bytes[4] = {static_cast<char>(v & 0xff), static_cast<char>((v >> 8) & 0xff),
                     static_cast<char>((v >> 16) & 0xff), static_cast<char>((v >> 24) & 0xff)};
    out.append(bytes, 4);
}

std::uint32_t getU32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// zlib takes the length as a uInt, which can be narrower than size_t, so large input is fed in
// pieces of at most 1 GiB, each continuing the previous crc.
std::uint32_t crcOf(const void* data, std::size_t size) {
    uLong crc = crc32(0L, Z_NULL, 0);
    auto p = static_cast<const Bytef*>(data);
    while (size > 0) {
        uInt chunk = size > (1u << 30) ? (1u << 30) : static_cast<uInt>(size);
        crc = crc32(crc, p, chunk);
        p += chunk;
        size -= chunk;
    }
    return static_cast<std::uint32_t>(crc);
}

bool startsWith(const std::uint8_t* data, std::size_t size, std::string_view prefix) {
    return size >= prefix.size() && std::memcmp(data, prefix.data(), prefix.size()) == 0;
}

// The record at `data` (with `size` bytes left from it) when its checks hold: its key, value
// and length in bytes. The lengths are checked before they are trusted, so a damaged length
// costs one short CRC.
bool recordAt(const std::uint8_t* data, std::size_t size, std::string& key, std::string& value,
              std::size_t& length) {
    if (size < kRecordOverhead) return false;
    if (crcOf(data, 8) != getU32(data + 8)) return false;
    const std::uint64_t keyLength = getU32(data), valueLength = getU32(data + 4);
    const std::uint64_t total = kRecordOverhead + keyLength + valueLength;
    if (total > size) return false;
    length = static_cast<std::size_t>(total);
    if (crcOf(data, length - 4) != getU32(data + length - 4)) return false;
    key.assign(reinterpret_cast<const char*>(data + 12), static_cast<std::size_t>(keyLength));
    value.assign(reinterpret_cast<const char*>(data + 12 + keyLength), static_cast<std::size_t>(valueLength));
    return true;
}

// Reads the first format's fields in order; every read is checked against what is left.
class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size) : data_(data), left_(size) {}
    bool u32(std::uint32_t& v) {
        if (left_ < 4) return false;
        v = getU32(data_);
        skip(4);
        return true;
    }
    bool bytes(std::size_t n, std::string& out) {
        if (left_ < n) return false;
        out.assign(reinterpret_cast<const char*>(data_), n);
        skip(n);
        return true;
    }
    std::size_t left() const { return left_; }

private:
    void skip(std::size_t n) { data_ += n; left_ -= n; }
    const std::uint8_t* data_;
    std::size_t left_;
};

// A file of the first format: one CRC over the file, records without checks of their own.
bool decodeVersion1(const std::uint8_t* data, std::size_t size, SettingsStore::Values& values) {
    if (size < kHeaderVersion1.size() + 8) return false;
    if (getU32(data + size - 4) != crcOf(data, size - 4)) return false;
    Reader reader(data + kHeaderVersion1.size(), size - kHeaderVersion1.size() - 4);
    std::uint32_t count = 0;
    if (!reader.u32(count)) return false;
    std::string key, value;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t keyLength = 0, valueLength = 0;
        if (!reader.u32(keyLength) || !reader.bytes(keyLength, key)) break;
        if (!reader.u32(valueLength) || !reader.bytes(valueLength, value)) break;
        if (!values.empty() && !(values.rbegin()->first < key)) break;
        values.emplace_hint(values.end(), std::move(key), std::move(value));
    }
    return values.size() == count && reader.left() == 0;
}

// "a/b" gives "a", "/b" gives "/", and a bare "b" gives ".", so the result can be opened as a
// folder in each case.
std::string parentFolder(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string baseName(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool entryExists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

std::string plural(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

SettingsStore& SettingsStore::instance() {
    static SettingsStore store;
    return store;
}

SettingsStore::~SettingsStore() { releaseLock(); }

void SettingsStore::open(const std::string& filePath) {
    releaseLock();
    filePath_ = filePath;
    values_.clear();
    backup_.clear();
    lastGood_.clear();
    lastGoodValues_.clear();
    loaded_ = false;
    mustNotOverwrite_ = false;
    saveFailureReported_ = false;
    notices_.clear();
}

std::string SettingsStore::filePath() {
    if (filePath_.empty()) filePath_ = FileUtils::instance().getWritablePath() + kDefaultFileName;
    return filePath_;
}

std::string SettingsStore::encode(const Values& values) {
    std::size_t size = kHeader.size() + 8;
    for (const auto& [key, value] : values) size += kRecordOverhead + key.size() + value.size();
    std::string out;
    out.reserve(size);
    out.append(kHeader);
    putU32(out, static_cast<std::uint32_t>(values.size()));
    for (const auto& [key, value] : values) {
        const std::size_t start = out.size();
        putU32(out, static_cast<std::uint32_t>(key.size()));
        putU32(out, static_cast<std::uint32_t>(value.size()));
        putU32(out, crcOf(out.data() + start, 8));
        out.append(key);
        out.append(value);
        putU32(out, crcOf(out.data() + start, out.size() - start));
    }
    putU32(out, crcOf(out.data(), out.size()));
    return out;
}

bool SettingsStore::decode(const std::uint8_t* data, std::size_t size, Values& values) {
    values.clear();
    if (!data) return false;
    if (startsWith(data, size, kHeaderVersion1)) {
        if (decodeVersion1(data, size, values)) return true;
        values.clear();
        return false;
    }
    if (!startsWith(data, size, kHeader) || size < kHeader.size() + 8) return false;
    if (getU32(data + size - 4) != crcOf(data, size - 4)) return false;
    const std::uint32_t count = getU32(data + kHeader.size());
    std::size_t at = kHeader.size() + 4;
    const std::size_t end = size - 4;
    std::string key, value;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::size_t length = 0;
        if (!recordAt(data + at, end - at, key, value, length)) break;
        // Ascending unique keys keep the format canonical: one set of values, one file.
        if (!values.empty() && !(values.rbegin()->first < key)) break;
        values.emplace_hint(values.end(), std::move(key), std::move(value));
        at += length;
    }
    if (values.size() != count || at != end) {
        values.clear();
        return false;
    }
    return true;
}

std::size_t SettingsStore::salvage(const std::uint8_t* data, std::size_t size, Values& values) {
    values.clear();
    if (!data) return 0;
    std::size_t claimed = 0, at = 0;
    if (startsWith(data, size, kHeader) && size >= kHeader.size() + 4) {
        const std::uint32_t count = getU32(data + kHeader.size());
        if (count <= size / kRecordOverhead) claimed = count;
        at = kHeader.size() + 4;
    }
    // Past a damaged record the next intact one is found by its checks, one byte at a time.
    std::string key, value;
    while (at + kRecordOverhead <= size) {
        std::size_t length = 0;
        if (recordAt(data + at, size - at, key, value, length)) {
            values.emplace(std::move(key), std::move(value));
            at += length;
        } else {
            ++at;
        }
    }
    return claimed;
}

bool SettingsStore::isSecondCopy() {
    load();
    return lock_ == Lock::busy;
}

std::vector<SettingsStore::Notice> SettingsStore::takeNotices() {
    load();
    std::vector<Notice> taken;
    taken.swap(notices_);
    return taken;
}

void SettingsStore::addNotice(const std::string& text) {
    logLine("settings: %s", text.c_str());
    notices_.push_back({kNoticeTitle, text});
}

bool SettingsStore::takeLock() {
    if (lock_ == Lock::held || lock_ == Lock::unavailable) return true;
    if (lock_ == Lock::busy) return false;
    const std::string path = filePath() + ".lock";
    // O_NOFOLLOW: a planted link never makes the game create or lock a file elsewhere;
    // O_NONBLOCK: a FIFO in its place cannot stall the open.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (errno == ENOENT) return true;  // no folder yet: tried again once the flush made it
        lock_ = Lock::unavailable;
        logLine("settings: cannot open the lock '%s' (%s); saving without it", path.c_str(), std::strerror(errno));
        return true;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        lock_ = Lock::unavailable;
        logLine("settings: the lock '%s' is no regular file; saving without it", path.c_str());
        return true;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        lockFd_ = fd;
        lock_ = Lock::held;
        return true;
    }
    const int error = errno;
    ::close(fd);
    if (error == EWOULDBLOCK) {
        lock_ = Lock::busy;
        addNotice("Another copy of Blockgrin is using the saved data in \"" + parentFolder(filePath()) +
               "\". This copy runs on without saving records or settings.");
        return false;
    }
    lock_ = Lock::unavailable;
    logLine("settings: cannot lock '%s' (%s); saving without it", path.c_str(), std::strerror(error));
    return true;
}

void SettingsStore::releaseLock() {
    if (lockFd_ >= 0) ::close(lockFd_);  // closing the last descriptor lets go of the flock
    lockFd_ = -1;
    lock_ = Lock::unknown;
}

void SettingsStore::removeStaleTemporaries() {
    const std::string path = filePath();
    const std::string folder = parentFolder(path);
    // The store's own temporary files and its backup's.
    const std::string prefixes[] = {baseName(path) + ".tmp-", baseName(path) + ".bak.tmp-"};
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    // Only the lock holder flushes, so every temporary file is a crashed flush's leftover.
    while (const dirent* entry = ::readdir(dir)) {
        for (const std::string& prefix : prefixes)
            if (std::strncmp(entry->d_name, prefix.c_str(), prefix.size()) == 0)
                ::unlink((folder + "/" + entry->d_name).c_str());
    }
    ::closedir(dir);
}

void SettingsStore::readBackup() {
    ByteBuffer data;
    if (!FileUtils::readOwnFile(filePath() + ".bak", kMaxFileSize, data)) return;
    if (!decode(data.data(), data.size(), backup_)) salvage(data.data(), data.size(), backup_);
}

int SettingsStore::restoreFromBackup() {
    int restored = 0;
    for (const auto& [key, value] : backup_)
        if (values_.emplace(key, value).second) ++restored;
    return restored;
}

void SettingsStore::load() {
    if (loaded_) return;
    loaded_ = true;
    values_.clear();
    backup_.clear();
    lastGood_.clear();
    lastGoodValues_.clear();
    if (savingEnabled_ && takeLock() && lock_ == Lock::held) removeStaleTemporaries();
    readBackup();
    const std::string path = filePath();
    ByteBuffer data;
    if (!FileUtils::readOwnFile(path, kMaxFileSize, data)) {
        recoverUnreadable(errno);
        return;
    }
    if (decode(data.data(), data.size(), values_)) {
        lastGood_ = data.toString();
        lastGoodValues_ = values_;
        return;
    }
    recoverDamaged(data.toString());
}

void SettingsStore::recoverUnreadable(int error) {
    const std::string path = filePath();
    // No store yet; or its folder cannot exist, which the host reported when it switched saving off.
    if (error == ENOENT || (error == ENOTDIR && !savingEnabled_)) {
        const int restored = restoreFromBackup();
        if (restored > 0)
            addNotice("The saved data \"" + path + "\" was missing; " + plural(restored, "value was", "values were") +
                   " restored from the previous save.");
        return;
    }
    if (error == EFBIG) {
        // Far too large to be a store: moved aside unread (a huge sparse file would not even fit
        // in memory).
        std::string aside;
        const bool moved = lock_ != Lock::busy && savingEnabled_ && keepAside("", true, aside);
        mustNotOverwrite_ = !moved;
        const int restored = restoreFromBackup();
        addNotice("The saved data \"" + path + "\" is larger than " + std::to_string(kMaxFileSize >> 20) +
               " MiB and was not read" + (moved ? "; it is kept as \"" + aside + "\"" : "") + ". " +
               plural(restored, "value was", "values were") + " restored from the previous save.");
        return;
    }
    // A passing failure (too many open files, no permission) says nothing about the file, and a
    // link, a FIFO or a folder in its place is not the game's: it stays where it is, untouched,
    // and this run does not save over it.
    mustNotOverwrite_ = true;
    const int restored = restoreFromBackup();
    const bool notAFile = error == ELOOP || error == EINVAL || error == EISDIR;
    addNotice("The saved data \"" + path + "\" " +
           (notAFile ? std::string("is not a regular file") : "cannot be read (" + std::string(std::strerror(error)) + ")") +
           "; " + plural(restored, "value was", "values were") +
           " restored from the previous save. This run does not save over it.");
}

void SettingsStore::recoverDamaged(const std::string& bytes) {
    const std::string path = filePath();
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const std::size_t claimed = salvage(data, bytes.size(), values_);
    const std::size_t salvaged = values_.size();
    // When every record the header claims came back, only the file's own check was damaged:
    // the backup would bring back keys removed since.
    const int restored = claimed > 0 && salvaged == claimed ? 0 : restoreFromBackup();
    // A second copy, or a folder that cannot be written, keeps what it salvaged in memory only.
    const bool mayWrite = savingEnabled_ && lock_ != Lock::busy;
    std::string aside;
    std::string text = "The saved data \"" + path + "\" was damaged. " + plural(salvaged, "value was", "values were") +
                       " recovered from it";
    if (restored > 0) text += " and " + std::to_string(restored) + " from the previous save";
    if (claimed > salvaged + static_cast<std::size_t>(restored))
        text += "; " + plural(claimed - salvaged - static_cast<std::size_t>(restored), "value is", "values are") + " lost";
    text += ".";
    if (mayWrite && keepAside(bytes, false, aside)) {
        text += " The damaged file is kept as \"" + aside + "\".";
        // The salvaged values replace the damaged file at once: a crash from here on leaves
        // either file, and the damaged one is never read again once it is kept aside.
        const std::string salvagedBytes = encode(values_);
        std::string problem;
        if (FileUtils::writeFileAtomically(path, salvagedBytes, 0644, problem)) {
            lastGood_ = salvagedBytes;
            lastGoodValues_ = values_;
        } else {
            logLine("settings: cannot save the salvaged '%s' (%s)", path.c_str(), problem.c_str());
        }
    } else if (mayWrite) {
        mustNotOverwrite_ = true;
        text += " It cannot be kept aside, so this run does not save over it.";
    }
    addNotice(text);
}

bool SettingsStore::keepAside(const std::string& bytes, bool byRename, std::string& aside) {
    const std::string path = filePath();
    for (int n = 1; n < 10000; ++n) {
        aside = path + ".damaged-" + std::to_string(n);
        if (entryExists(aside)) continue;
        if (byRename) {
            if (std::rename(path.c_str(), aside.c_str()) == 0) return true;
            break;
        }
        // A hard link keeps the damaged bytes without a copy and fails on an existing name;
        // where links cannot be made, a copy in a new file does the same.
        if (::link(path.c_str(), aside.c_str()) == 0) return true;
        if (errno == EEXIST) continue;
        std::string problem;
        if (FileUtils::writeNewFile(aside, bytes, 0644, problem)) return true;
        if (errno != EEXIST) break;
    }
    aside.clear();
    return false;
}

std::string SettingsStore::getStringForKey(const std::string& key, const std::string& defaultValue) {
    load();
    auto it = values_.find(key);
    return it == values_.end() ? defaultValue : it->second;
}

// Loading first matters: a later load would clear the map and lose this value.
void SettingsStore::setStringForKey(const std::string& key, const std::string& value) {
    load();
    values_[key] = value;
}

// Only the exact texts count: a stored "1" or "True" gives defaultValue.
bool SettingsStore::getBoolForKey(const std::string& key, bool defaultValue) {
    load();
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    if (it->second == "true") return true;
    if (it->second == "false") return false;
    return defaultValue;
}

void SettingsStore::setBoolForKey(const std::string& key, bool value) {
    setStringForKey(key, value ? "true" : "false");
}

bool SettingsStore::hasKey(const std::string& key) {
    load();
    return values_.count(key) != 0;
}

// Without the load, a key erased now would come back when the file is read.
void SettingsStore::removeKey(const std::string& key) {
    load();
    values_.erase(key);
}

bool SettingsStore::getBackupStringForKey(const std::string& key, std::string& value) {
    load();
    auto it = backup_.find(key);
    if (it == backup_.end()) return false;
    value = it->second;
    return true;
}

std::string SettingsStore::keepValueAside(const std::string& key) {
    load();
    auto it = values_.find(key);
    if (it == values_.end()) return "";
    std::string aside;
    for (int n = 1;; ++n) {
        aside = key + ".damaged-" + std::to_string(n);
        if (!values_.count(aside)) break;
    }
    values_[aside] = it->second;
    values_.erase(key);
    flush();
    return aside;
}

bool SettingsStore::flush() {
    if (!savingEnabled_) return false;
    load();
    const std::string path = filePath();
    if (mustNotOverwrite_) return false;  // reported when the file was read
    if (lock_ == Lock::unknown) {
        FileUtils::createDirectories(parentFolder(path));
        takeLock();
    }
    if (lock_ == Lock::busy) return false;  // reported when the lock was refused
    const std::string bytes = encode(values_);
    std::string problem;
    // The file on disk becomes the last good generation before it is replaced.
    if (!lastGood_.empty() && lastGood_ != bytes) {
        if (FileUtils::writeFileAtomically(path + ".bak", lastGood_, 0644, problem))
            backup_ = lastGoodValues_;
        else
            logLine("settings: cannot keep the backup of '%s' (%s)", path.c_str(), problem.c_str());
    }
    if (!FileUtils::writeFileAtomically(path, bytes, 0644, problem)) {
        const std::string line = "cannot save '" + path + "' (" + problem + ")";
        if (saveFailureReported_) {
            logLine("settings: %s", line.c_str());
        } else {
            saveFailureReported_ = true;
            addNotice("Records and settings cannot be saved in \"" + path + "\" (" + problem +
                   "). The game runs on and tries again at the next save.");
        }
        return false;
    }
    saveFailureReported_ = false;
    lastGood_ = bytes;
    lastGoodValues_ = values_;
    return true;
}

}  // namespace engine
