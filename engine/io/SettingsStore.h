#pragma once
// The settings store: string and bool values by key, kept in one file under the writable path.
//
// File format (all integers little-endian, 32 bits):
//   "blockgrin-settings 2\n"                  header line
//   count                                     number of records
//   count x record                            keys in ascending byte order, each once
//   crc                                       CRC-32 of every byte before it
// where a record is
//   keyLength, valueLength, lengthsCrc        lengthsCrc: CRC-32 of the two lengths
//   key, value                                any bytes
//   recordCrc                                 CRC-32 of the record's bytes before it
// Each record carries its own checks, so damage is local: a damaged file gives back every
// record whose bytes were not touched (they are found again past a damaged one by their
// checks). Files of the first format ("blockgrin-settings 1\n", count, records of key and value
// lengths and bytes, one CRC-32 over the file) still read; they are written in the new format at
// the next flush.
//
// Beside the store lie
//   "<file>.bak"        the last good generation: the file as it was before the last flush that
//                       changed it, in the same format;
//   "<file>.lock"       locked (flock) by the one store in one process that may write the file;
//                       a second copy of the game on the same folder reads but never writes;
//   "<file>.damaged-N"  a damaged file, kept byte for byte, never overwritten;
//   "<file>.tmp-..."    a flush in progress (one a crash left behind is removed by the next
//                       store that takes the lock).
//
// On load, a file that fails its checks is salvaged: every intact record, and (unless every
// record its header claims came back) from the last good generation every key the salvage did
// not give back. The damaged file is kept aside and
// the salvaged values are written in its place at once, so a crash during the salvage leaves
// the damaged file or the salvaged one. A missing store is taken from the last good
// generation. A file that is no regular file (a link, a FIFO, a folder), or that cannot be read
// at all (too many open files, no permission), stays in place, the last good generation is read
// instead, and for as long as this store stays on that file `flush` refuses to save over it. A
// file above kMaxFileSize is not read: it is moved aside. Every such finding is logged and kept
// as a notice for the player (takeNotices): the engine does not show them itself.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace engine {

class SettingsStore {
public:
    using Values = std::map<std::string, std::string>;

    /// Something the player should be told about the saved data: a short title and a text.
    struct Notice {
        std::string title;
        std::string text;
    };

    /// Files above this size (bytes) are refused before they are read.
    static constexpr std::size_t kMaxFileSize = std::size_t{4} << 20;

    /// The process-wide store, on "settings.store" under the writable path (resolved on first use).
    static SettingsStore& instance();

    /// A store on "settings.store" under the writable path, loaded on first use.
    SettingsStore() = default;
    /// A store on the given file, loaded on first use.
    explicit SettingsStore(std::string filePath) : filePath_(std::move(filePath)) {}
    /// Lets go of the data folder's lock (unflushed changes are dropped).
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    /// Switches to another file: unflushed changes and notices are dropped, the lock is let go,
    /// the file is loaded on next use.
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

    /// The key's value in the last good generation (the backup file as it was read, or as the
    /// last flush left it). False when that generation holds no such key or there is none.
    bool getBackupStringForKey(const std::string& key, std::string& value);
    /// Moves the key's value to the key "<key>.damaged-N" (the first N not in use; never
    /// overwritten), removes the key and flushes. Returns the new key ("" when there was no value).
    std::string keepValueAside(const std::string& key);

    /// Writes every value to the file atomically, after keeping the file's last good generation
    /// as the backup. False (with one log line, and a notice for the first failure after a
    /// success) when it could not be written; the old file is then unchanged and the values stay
    /// in memory. Also false, without a new line, while the store must not save over a file it
    /// could not read or move aside, while another copy of the game holds the data folder (then
    /// this one never writes) and while saving is switched off (then it writes and logs nothing).
    bool flush();
    /// Switches writing on (the default) or off, for a data folder that cannot be written and
    /// was reported once already; the values still change in memory.
    void setSavingEnabled(bool enabled) { savingEnabled_ = enabled; }
    bool isSavingEnabled() const { return savingEnabled_; }
    /// True when another store (another copy of the game) held the data folder's lock when this
    /// one loaded: this one reads the file but never writes it.
    bool isSecondCopy();

    /// The notices found since the last call (loading, salvaging, saving), oldest first, each
    /// problem once; the list is emptied.
    std::vector<Notice> takeNotices();
    /// Keeps a notice about the saved data for the player (and logs it), for a problem found
    /// outside the store (a data folder that cannot be written).
    void addNotice(const std::string& text);

    /// The file's bytes for a set of values.
    static std::string encode(const Values& values);
    /// Reads the file's bytes (either format); false when they are not exactly a store file
    /// (values is then empty).
    static bool decode(const std::uint8_t* data, std::size_t size, Values& values);
    /// Every intact record of damaged bytes in the current format, wherever it lies (the first
    /// of a key wins). Returns the number of records the file's header claims, or 0 when its
    /// header is damaged.
    static std::size_t salvage(const std::uint8_t* data, std::size_t size, Values& values);

private:
    enum class Lock { unknown, held, busy, unavailable };

    void load();
    void readBackup();
    void recoverUnreadable(int error);
    void recoverDamaged(const std::string& bytes);
    bool keepAside(const std::string& bytes, bool byRename, std::string& aside);
    bool takeLock();
    void releaseLock();
    void removeStaleTemporaries();
    int restoreFromBackup();

    std::string filePath_;
    Values values_;
    bool loaded_ = false;
    // Set when the file could not be read, or was damaged and could not be moved aside:
    // flushing would destroy it.
    bool mustNotOverwrite_ = false;
    bool savingEnabled_ = true;
    // The file's bytes and values as last read whole or written: what becomes the backup at the
    // next flush that changes them. Empty while the file on disk is not known to be good.
    std::string lastGood_;
    Values lastGoodValues_;
    Values backup_;
    Lock lock_ = Lock::unknown;
    int lockFd_ = -1;
    bool saveFailureReported_ = false;
    std::vector<Notice> notices_;
};

}  // namespace engine
