#pragma once
// The settings store: string and bool values by key, kept in one file under the writable path.
//
// File format (all integers little-endian, 32 bits):
//   "blockgrin-settings 1\n"                  header line
//   count                                     number of records
//   count x { keyLength, key, valueLength, value }   keys in ascending byte order, each once
//   crc                                       CRC-32 of every byte before it
// Keys and values are any bytes. A file that was read and does not match this exactly is
// damaged: it is reported once, moved aside as "<file>.damaged-N" (never overwritten) and the
// store reads as empty. A file that cannot be read at all (too many open files, no permission)
// is not damaged: it stays in place, the store reads as empty and, for as long as this store
// stays on that file, `flush` refuses to save over it (reported once, when the read failed). `flush` replaces the file atomically (temporary file, fsync, rename, fsync of the
// folder), so a crash leaves either the old or the new file.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace engine {

class SettingsStore {
public:
    using Values = std::map<std::string, std::string>;

    /// The process-wide store, on "settings.store" under the writable path (resolved on first use).
    static SettingsStore& instance();

    /// A store on "settings.store" under the writable path, loaded on first use.
    SettingsStore() = default;
    /// A store on the given file, loaded on first use.
    explicit SettingsStore(std::string filePath) : filePath_(std::move(filePath)) {}

    /// Switches to another file: unflushed changes are dropped, the file is loaded on next use.
    void open(const std::string& filePath);
    /// The file this store reads and writes.
    std::string filePath();

    /// The value under the key, or `defaultValue` when there is none.
    std::string getStringForKey(const std::string& key, const std::string& defaultValue = "");
    void setStringForKey(const std::string& key, const std::string& value);
    /// True for a stored "true", false for "false", `defaultValue` for a missing or other value.
    bool getBoolForKey(const std::string& key, bool defaultValue = false);
    /// Stores "true" or "false".
    void setBoolForKey(const std::string& key, bool value);
    /// Whether a value is stored under the key.
    bool hasKey(const std::string& key);
    /// Removes the key's value (if any).
    void removeKey(const std::string& key);

    /// Writes every value to the file atomically. False (with one log line) when it could not be
    /// written; the old file is then unchanged and the values stay in memory. Also false, without
    /// a new line, while the store must not save over a file it could not read or move aside, and
    /// while saving is switched off (then it writes and logs nothing).
    bool flush();
    /// Switches writing on (the default) or off, for a data folder that cannot be written and
    /// was reported once already; the values still change in memory.
    void setSavingEnabled(bool enabled) { savingEnabled_ = enabled; }
    bool isSavingEnabled() const { return savingEnabled_; }

    /// The file's bytes for a set of values.
    static std::string encode(const Values& values);
    /// Reads the file's bytes; false when they are not exactly a store file (values is then empty).
    static bool decode(const std::uint8_t* data, std::size_t size, Values& values);

private:
    void load();

    std::string filePath_;
    Values values_;
    bool loaded_ = false;
    // Set when the file could not be read, or was damaged and could not be moved aside:
    // flushing would destroy it.
    bool mustNotOverwrite_ = false;
    bool savingEnabled_ = true;
};

}  // namespace engine
