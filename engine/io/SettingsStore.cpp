#include "engine/io/SettingsStore.h"

#include <fcntl.h>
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

constexpr std::string_view kHeader = "blockgrin-settings 1\n";
constexpr const char* kDefaultFileName = "settings.store";

void putU32(std::string& out, std::uint32_t v) {
    char bytes[4] = {static_cast<char>(v & 0xff), static_cast<char>((v >> 8) & 0xff),
                     static_cast<char>((v >> 16) & 0xff), static_cast<char>((v >> 24) & 0xff)};
    out.append(bytes, 4);
}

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

// Reads the store file's fields in order; every read is checked against what is left.
class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size) : data_(data), left_(size) {}
    bool u32(std::uint32_t& v) {
        if (left_ < 4) return false;
        v = static_cast<std::uint32_t>(data_[0]) | static_cast<std::uint32_t>(data_[1]) << 8 |
            static_cast<std::uint32_t>(data_[2]) << 16 | static_cast<std::uint32_t>(data_[3]) << 24;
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

std::string parentFolder(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool fileExists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

}  // namespace

SettingsStore& SettingsStore::instance() {
    static SettingsStore store;
    return store;
}

void SettingsStore::open(const std::string& filePath) {
    filePath_ = filePath;
    values_.clear();
    loaded_ = false;
    mustNotOverwrite_ = false;
}

std::string SettingsStore::filePath() {
    if (filePath_.empty()) filePath_ = FileUtils::instance().getWritablePath() + kDefaultFileName;
    return filePath_;
}

std::string SettingsStore::encode(const Values& values) {
    std::size_t size = kHeader.size() + 8;
    for (const auto& [key, value] : values) size += 8 + key.size() + value.size();
    std::string out;
    out.reserve(size);
    out.append(kHeader);
    putU32(out, static_cast<std::uint32_t>(values.size()));
    for (const auto& [key, value] : values) {
        putU32(out, static_cast<std::uint32_t>(key.size()));
        out.append(key);
        putU32(out, static_cast<std::uint32_t>(value.size()));
        out.append(value);
    }
    putU32(out, crcOf(out.data(), out.size()));
    return out;
}

bool SettingsStore::decode(const std::uint8_t* data, std::size_t size, Values& values) {
    values.clear();
    if (!data || size < kHeader.size() + 8) return false;
    if (std::memcmp(data, kHeader.data(), kHeader.size()) != 0) return false;
    Reader trailer(data + size - 4, 4);
    std::uint32_t storedCrc = 0;
    trailer.u32(storedCrc);
    if (storedCrc != crcOf(data, size - 4)) return false;

    Reader reader(data + kHeader.size(), size - kHeader.size() - 4);
    std::uint32_t count = 0;
    if (!reader.u32(count)) return false;
    std::string key, value;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t keyLength = 0, valueLength = 0;
        if (!reader.u32(keyLength) || !reader.bytes(keyLength, key)) break;
        if (!reader.u32(valueLength) || !reader.bytes(valueLength, value)) break;
        // Ascending unique keys keep the format canonical: one set of values, one file.
        if (!values.empty() && !(values.rbegin()->first < key)) break;
        values.emplace_hint(values.end(), std::move(key), std::move(value));
    }
    if (values.size() != count || reader.left() != 0) {
        values.clear();
        return false;
    }
    return true;
}

void SettingsStore::load() {
    if (loaded_) return;
    loaded_ = true;
    values_.clear();
    const std::string path = filePath();
    ByteBuffer data;
    if (!FileUtils::readFile(path, data)) {
        // No store yet; or its folder cannot exist, which the host reported when it switched
        // saving off.
        if (errno == ENOENT || (errno == ENOTDIR && !savingEnabled_)) return;
        // A passing failure (too many open files, no permission) says nothing about the file:
        // it stays where it is, untouched, and this run does not save over it.
        mustNotOverwrite_ = true;
        logLine("settings: cannot read '%s' (%s); starting empty, not saving over it in this run", path.c_str(),
                std::strerror(errno));
        return;
    }
    if (decode(data.data(), data.size(), values_)) return;
    // Read in full and failed its checks: keep it aside for inspection and start empty.
    std::string aside;
    for (int n = 1; n < 10000; ++n) {
        std::string candidate = path + ".damaged-" + std::to_string(n);
        if (!fileExists(candidate)) {
            aside = candidate;
            break;
        }
    }
    if (!aside.empty() && std::rename(path.c_str(), aside.c_str()) == 0) {
        logLine("settings: '%s' is damaged; kept as '%s', starting empty", path.c_str(), aside.c_str());
    } else {
        mustNotOverwrite_ = true;
        logLine("settings: '%s' is damaged and cannot be moved aside; starting empty, not saving over it",
                path.c_str());
    }
}

std::string SettingsStore::getStringForKey(const std::string& key, const std::string& defaultValue) {
    load();
    auto it = values_.find(key);
    return it == values_.end() ? defaultValue : it->second;
}

void SettingsStore::setStringForKey(const std::string& key, const std::string& value) {
    load();
    values_[key] = value;
}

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

void SettingsStore::removeKey(const std::string& key) {
    load();
    values_.erase(key);
}

bool SettingsStore::flush() {
    if (!savingEnabled_) return false;
    load();
    const std::string path = filePath();
    if (mustNotOverwrite_) return false;  // reported when the file was read
    const std::string folder = parentFolder(path);
    const std::string temporary = path + ".tmp";
    const std::string bytes = encode(values_);

    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 && errno == ENOENT && FileUtils::createDirectories(folder)) {
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    }
    const char* step = nullptr;
    if (fd < 0) {
        step = "create";
    } else {
        if (!writeAll(fd, bytes.data(), bytes.size())) {
            step = "write";
        } else if (::fsync(fd) != 0) {
            step = "sync";
        }
        if (::close(fd) != 0 && !step) step = "close";
        if (!step && std::rename(temporary.c_str(), path.c_str()) != 0) step = "rename";
    }
    if (step) {
        int error = errno;
        ::unlink(temporary.c_str());
        logLine("settings: cannot save '%s' (%s failed: %s)", path.c_str(), step, std::strerror(error));
        return false;
    }
    // The rename is durable only once the folder entry is on disk too.
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

}  // namespace engine
