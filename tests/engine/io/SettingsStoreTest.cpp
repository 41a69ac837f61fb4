/*
 * These tests drive the settings store through real files in a temporary folder: round trips, the
 * older file format, recovery of damaged files, refused saves, and links, pipes or folders lying
 * where the store expects its own files. A store reads its file at the first access to a key, not
 * in its constructor, so tests set up saving or damage before that access. Most tests write
 * through one store and check the result through a second one or in the raw bytes. The derived
 * fixtures first flush twice, which leaves the older generation in the ".bak" file as the source
 * of recovered values. The file names ".bak", ".damaged-N", ".tmp-" and ".lock" are part of what
 * is checked.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <zlib.h>
#include <random>

#include "engine/io/FileUtils.h"
#include "engine/io/SettingsStore.h"
#include "support/Files.h"
#include "support/FreshProcess.h"

namespace {

using test_files::readAll;
using test_files::writeAll;
using test_files::exists;

using engine::SettingsStore;

class SettingsStoreTest : public ::testing::Test {
protected:
    // The declaration order matters: dir_ is built from folder_ and path_ from dir_, and members
    // are initialised from top to bottom.
    test_state::TempDir folder_{"store"};
    std::string dir_ = folder_.slashed();
    std::string path_ = dir_ + "settings.store";
};

TEST_F(SettingsStoreTest, ValuesSurviveARoundTripThroughASecondStore) {
    // Each string serves both as a value and as a key, so empty text, line breaks, an embedded NUL
    // and bytes that are not UTF-8 have to survive in either place. The NUL string gives its
    // length, 3 + 1 + 6 = 10, because construction from a plain literal would stop at the NUL.
    const std::string awkward[] = {
        "",
        "line one\nline two\r\n",
        "key=value&other=\"quoted\" 'single'",
        "中文 Ünïcödé ✓",
        std::string("nul\0inside", 10),
        std::string(3000, 'x') + "\xff\xfe\x01",
    };
    {
        SettingsStore store(path_);
        for (std::size_t i = 0; i < std::size(awkward); ++i) {
            store.setStringForKey("k" + std::to_string(i), awkward[i]);
            store.setStringForKey(awkward[i], "as key " + std::to_string(i));
        }
        store.setBoolForKey("sound", true);
        store.setBoolForKey("music", false);
        ASSERT_TRUE(store.flush());
    }
    // The writer's scope has ended, so everything read here comes from the file.
    SettingsStore reader(path_);
    for (std::size_t i = 0; i < std::size(awkward); ++i) {
        EXPECT_EQ(reader.getStringForKey("k" + std::to_string(i)), awkward[i]) << i;
        EXPECT_EQ(reader.getStringForKey(awkward[i]), "as key " + std::to_string(i)) << i;
    }
    EXPECT_TRUE(reader.getBoolForKey("sound"));
    // The default is the opposite of the stored value, so a lost key would show up as true.
    EXPECT_FALSE(reader.getBoolForKey("music", true));
    EXPECT_TRUE(reader.getBoolForKey("missing", true));
    EXPECT_EQ(reader.getStringForKey("missing", "fallback"), "fallback");
    EXPECT_TRUE(reader.getBoolForKey("k1", true)) << "a value that is no bool reads as the default";
    EXPECT_FALSE(exists(path_ + ".tmp"));
}

// Only "1" is ever flushed. The later change to "2" and the removal live in the first store's
// memory, so a second store on the same path still reads "1", and reopening the first store brings
// "1" back.
TEST_F(SettingsStoreTest, UnflushedChangesStayInMemoryOnly) {
    SettingsStore store(path_);
    store.setStringForKey("a", "1");
    ASSERT_TRUE(store.flush());
    store.setStringForKey("a", "2");
    store.removeKey("a");
    EXPECT_FALSE(store.hasKey("a"));
    EXPECT_EQ(SettingsStore(path_).getStringForKey("a"), "1");
    store.open(path_);
    EXPECT_EQ(store.getStringForKey("a"), "1") << "open drops unflushed changes";
}

const std::uint8_t* bytesOf(const std::string& text) { return reinterpret_cast<const std::uint8_t*>(text.data()); }

// A file of the first format, as earlier versions of the game wrote it: one CRC-32 over the file.
std::string version1File(const SettingsStore::Values& values) {
    // Appends the number as four bytes, lowest first: 300 becomes 2c 01 00 00.
    auto u32 = [](std::string& out, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
    };
    std::string out = "blockgrin-settings 1\n";
    u32(out, static_cast<std::uint32_t>(values.size()));
    for (const auto& [key, value] : values) {
        u32(out, static_cast<std::uint32_t>(key.size()));
        out += key;
        u32(out, static_cast<std::uint32_t>(value.size()));
        out += value;
    }
    // The checksum is worked out before u32 appends anything, so it covers the header, the count
    // and all records but not its own four bytes.
    u32(out, static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(out.data()), static_cast<uInt>(out.size()))));
    return out;
}

TEST_F(SettingsStoreTest, FilesOfTheFirstFormatStillReadAndBecomeTheBackup) {
    const SettingsStore::Values values{{"data", "twelve best results"}, {"sound", "true"}};
    const std::string old = version1File(values);
    writeAll(path_, old);
    SettingsStore store(path_);
    EXPECT_EQ(store.getStringForKey("data"), "twelve best results");
    EXPECT_TRUE(store.takeNotices().empty());
    store.setStringForKey("sound", "false");
    ASSERT_TRUE(store.flush());
    // The backup has to be the old file itself and not its values encoded anew, since the two
    // formats differ in their bytes.
    EXPECT_EQ(readAll(path_ + ".bak"), old) << "the last good generation, byte for byte";
    EXPECT_EQ(readAll(path_), SettingsStore::encode(SettingsStore::Values{{"data", "twelve best results"}, {"sound", "false"}}));

    SettingsStore::Values decoded;
    EXPECT_TRUE(SettingsStore::decode(bytesOf(old), old.size(), decoded));
    EXPECT_EQ(decoded, values);
    std::string flipped = old;
    // Changes a single bit in the middle. CRC-32 detects every single-bit change, and as this
    // format has one check for the whole file, decode must refuse all of it.
    flipped[old.size() / 2] ^= 0x20;
    EXPECT_FALSE(SettingsStore::decode(bytesOf(flipped), flipped.size(), decoded));
}

// Two generations of a store, the older one as its backup, and where each record of the newer
// file lies, so that a test knows which values a given damage touched.
class SalvageTest : public SettingsStoreTest {
protected:
    SalvageTest() {
        // The value lengths run from 0 for key0 to 133 for key19, so an empty value is among the
        // records.
        for (int i = 0; i < 20; ++i) older_["key" + std::to_string(i)] = std::string(static_cast<std::size_t>(i * 7), 'o');
        older_["data"] = std::string(1612, 'A');  // the size of the records' base64 text
        older_["removed"] = "only in the backup";
        newer_ = older_;
        newer_.erase("removed");
        newer_["data"] = std::string(1612, 'B');
        // Changes key0, key3 and so on up to key18, seven keys in all. The others keep the same
        // value in both generations, so for them a recovered value does not tell which file it
        // came from.
        for (int i = 0; i < 20; i += 3) newer_["key" + std::to_string(i)] = "new " + std::to_string(i);
        newer_[std::string("bin\0ary", 7)] = std::string("\0\xff\x01", 3);
        SettingsStore writer(path_);
        for (const auto& [key, value] : older_) writer.setStringForKey(key, value);
        EXPECT_TRUE(writer.flush());
        // Clearing all older keys first makes the second flush hold exactly newer_; otherwise
        // "removed" would stay in it.
        for (const auto& [key, value] : older_) writer.removeKey(key);
        for (const auto& [key, value] : newer_) writer.setStringForKey(key, value);
        EXPECT_TRUE(writer.flush());
        good_ = readAll(path_);
        EXPECT_EQ(good_, SettingsStore::encode(newer_));
        EXPECT_EQ(readAll(path_ + ".bak"), SettingsStore::encode(older_));
        // The first record follows the 21 bytes of the header line and the 4 bytes of the count.
        // Each record takes 16 bytes besides its key and value, so a 7-byte key with a 3-byte
        // value takes 26 and, if first, would lie in [25, 51). The loop relies on newer_ being
        // iterated in the order in which encode writes the records.
        std::size_t at = 21 + 4;
        for (const auto& [key, value] : newer_) {
            const std::size_t length = 16 + key.size() + value.size();
            ranges_.push_back({key, at, at + length});
            at += length;
        }
    }

    // What a start must find when the bytes in [from, to) of the newer file were damaged: every
    // record they did not touch, and unless that is all of them (and the header that counts
    // them is intact), the backup's value of every other key.
    SettingsStore::Values expectedAfterDamage(std::size_t from, std::size_t to) const {
        SettingsStore::Values expected;
        // Both ranges are half-open, so a record that ends exactly at from, or starts exactly at
        // to, counts as untouched.
        for (const auto& range : ranges_)
            if (range.end <= from || range.start >= to) expected[range.key] = newer_.at(range.key);
        // With the count intact and no record lost, as after damage in the trailer, the backup
        // must not be mixed in: "removed" would come back. Damage at byte 24 also leaves all 22
        // records whole but spoils the count, so the backup is consulted and 23 values are
        // expected.
        if (expected.size() == newer_.size() && from >= 25) return expected;
        // emplace leaves a key that is already there alone, so the newer file's value wins over
        // the backup's.
        for (const auto& [key, value] : older_) expected.emplace(key, value);
        return expected;
    }

    // The values a start finds in the damaged bytes (read only: nothing is written).
    SettingsStore::Values startOn(const std::string& bytes) {
        // Replaces only the store's own file. The backup stays as the constructor left it, which
        // lets one test call this thousands of times.
        writeAll(path_, bytes);
        SettingsStore store(path_);
        // Must come before the first hasKey, which loads the file; with saving on, that load would
        // write the salvage back and keep the damaged file aside.
        store.setSavingEnabled(false);
        SettingsStore::Values found;
        // Asks only for keys of the two generations, so a value found under some other key would
        // not appear in the result.
        for (const auto& key : allKeys_()) {
            if (store.hasKey(key)) found[key] = store.getStringForKey(key);
        }
        return found;
    }

    // Keys present in both generations are listed twice, which only makes startOn ask for them
    // twice.
    std::vector<std::string> allKeys_() const {
        std::vector<std::string> keys;
        for (const auto& [key, value] : older_) keys.push_back(key);
        for (const auto& [key, value] : newer_) keys.push_back(key);
        return keys;
    }

    // The bytes [start, end) of good_ that hold the record of this key.
    struct Range {
        std::string key;
        std::size_t start, end;
    };
    SettingsStore::Values older_, newer_;
    std::string good_;
    std::vector<Range> ranges_;
};

TEST_F(SalvageTest, EveryTruncationKeepsEveryRecordBeforeTheCut) {
    std::size_t kept = 0, total = 0;
    // Starts with the empty file, where everything must come from the backup, and stops one byte
    // short of the whole file. Cuts that fall behind the last record keep all records and expect
    // newer_ alone.
    for (std::size_t length = 0; length < good_.size(); ++length) {
        const SettingsStore::Values found = startOn(good_.substr(0, length));
        ASSERT_EQ(found, expectedAfterDamage(length, good_.size())) << "cut to " << length << " bytes";
        kept += found.count("data") ? 1 : 0;
        ++total;
    }
    EXPECT_EQ(kept, total) << "the records value is always there, from the file or the backup";
}

TEST_F(SalvageTest, DamagedHeaderOrCountFallsBackOnTheBackupForEveryMissingKey) {
    // These are the first and last bytes of the header line, then the first and last bytes of the
    // count. All records are intact in each case, yet the backup must still supply "removed",
    // because the file can no longer show that nothing is missing.
    for (std::size_t at : {std::size_t{0}, std::size_t{20}, std::size_t{21}, std::size_t{24}}) {
        for (int bit = 0; bit < 8; ++bit) {
            std::string damaged = good_;
            damaged[at] = static_cast<char>(damaged[at] ^ (1 << bit));
            ASSERT_EQ(startOn(damaged), expectedAfterDamage(at, at + 1)) << "byte " << at << " bit " << bit;
        }
    }
}

TEST_F(SalvageTest, RandomByteFlipsLoseOnlyTheRecordTheyTouch) {
    // The fixed seed makes every run try the same 3000 changes.
    std::mt19937 random(20270102);
    for (int trial = 0; trial < 3000; ++trial) {
        std::string damaged = good_;
        const std::size_t at = random() % damaged.size();
        // The mask runs from 1 to 255 and is never 0, so the byte always really changes.
        damaged[at] = static_cast<char>(damaged[at] ^ static_cast<char>(1 + random() % 255));
        ASSERT_EQ(startOn(damaged), expectedAfterDamage(at, at + 1)) << "byte " << at << " changed";
    }
}

TEST_F(SalvageTest, DamagedFileIsKeptAsideAndTheSalvageReplacesItAtOnce) {
    std::string damaged = good_;
    const auto data = std::find_if(ranges_.begin(), ranges_.end(), [](const Range& r) { return r.key == "data"; });
    // The record is 16 + 4 + 1612 bytes long and at most 20 of them are not value, so offset 100
    // falls inside the value.
    damaged[data->start + 100] ^= 0x01;
    writeAll(path_, damaged);
    const SettingsStore::Values expected = expectedAfterDamage(data->start + 100, data->start + 101);
    {
        SettingsStore store(path_);
        EXPECT_EQ(store.getStringForKey("data"), older_.at("data")) << "the backup's value of the damaged record";
        const auto notices = store.takeNotices();
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_NE(notices[0].text.find("damaged"), std::string::npos) << notices[0].text;
        // Of the 22 records 21 are intact. The other 2 values come from the backup: "data", whose
        // record was hit, and "removed", which only the backup has.
        EXPECT_NE(notices[0].text.find(std::to_string(newer_.size() - 1) + " values were recovered from it and 2 from the previous save"),
                  std::string::npos)
            << notices[0].text;
        EXPECT_NE(notices[0].text.find(path_ + ".damaged-1"), std::string::npos) << notices[0].text;
        EXPECT_TRUE(store.takeNotices().empty()) << "reported once";
    }
    EXPECT_EQ(readAll(path_ + ".damaged-1"), damaged) << "kept byte for byte";
    // No flush was called above, so the load itself must have written the salvage.
    EXPECT_EQ(readAll(path_), SettingsStore::encode(expected)) << "the salvage is on disk before anything else happens";
    EXPECT_EQ(readAll(path_ + ".bak"), SettingsStore::encode(older_)) << "the last good generation stays";
    // A second start with saving on finds a whole file, so it must neither report anything nor set
    // another file aside.
    SettingsStore again(path_);
    EXPECT_EQ(again.getStringForKey("key1"), newer_.at("key1"));
    EXPECT_TRUE(again.takeNotices().empty());
    EXPECT_FALSE(exists(path_ + ".damaged-2"));
}

// A store file that is absent while its backup exists counts as a loss and is reported, unlike the
// first start in MissingFileIsEmptyAndNotReported, where neither file exists.
TEST_F(SalvageTest, MissingStoreIsTakenFromTheBackup) {
    ::unlink(path_.c_str());
    SettingsStore store(path_);
    EXPECT_EQ(store.getStringForKey("data"), older_.at("data"));
    const auto notices = store.takeNotices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].text.find("missing"), std::string::npos);
    std::string value;
    EXPECT_TRUE(store.getBackupStringForKey("removed", value));
    EXPECT_EQ(value, "only in the backup");
}

TEST_F(SettingsStoreTest, DamageWithoutABackupKeepsWhatIsIntact) {
    SettingsStore::Values values{{"data", "record"}, {"sound", "true"}};
    const std::string good = SettingsStore::encode(values);
    std::string badHeader = good;
    badHeader[0] = 'B';
    // Each case pairs the bytes of a file with the values that must still be found in it. An empty
    // file counts as damaged too: it is set aside and reported like the rest.
    const std::pair<std::string, SettingsStore::Values> cases[] = {
        {good.substr(0, good.size() - 1), values},  // lost the trailer: both records intact
        {badHeader, values},
        {good + "x", values},
        {good.substr(0, 10), {}},                   // cut inside the header
        {"", {}},
        {"data=record\nsound=true\n", {}},          // not a store at all
        {version1File(values).substr(0, 30), {}},   // first format: one check for the file
    };
    int n = 0;
    // The files set aside in earlier rounds stay in the folder, so round n must produce
    // ".damaged-n". The backup has to go before each round, or it would supply the values that a
    // case expects to be lost.
    for (const auto& [bytes, kept] : cases) {
        ++n;
        ::unlink((path_ + ".bak").c_str());  // the flush below made one
        writeAll(path_, bytes);
        SettingsStore store(path_);
        EXPECT_EQ(store.getStringForKey("data"), kept.count("data") ? "record" : "") << n;
        EXPECT_EQ(store.getStringForKey("sound"), kept.count("sound") ? "true" : "") << n;
        EXPECT_EQ(readAll(path_ + ".damaged-" + std::to_string(n)), bytes) << "kept byte for byte";
        EXPECT_EQ(store.takeNotices().size(), 1u) << n;
        store.setStringForKey("after", "damage");
        ASSERT_TRUE(store.flush());
        EXPECT_EQ(SettingsStore(path_).getStringForKey("after"), "damage");
    }
    SettingsStore::Values decoded;
    EXPECT_TRUE(SettingsStore::decode(bytesOf(good), good.size(), decoded));
    EXPECT_EQ(decoded, values);
}

// Each call moves the value to the first free numbered name and removes the original key, so a
// third call finds nothing and returns an empty name. The test never flushes, yet the reader sees
// the moved values, so keepValueAside has to save by itself.
TEST_F(SettingsStoreTest, KeepValueAsideNeverOverwritesAnEarlierOne) {
    SettingsStore store(path_);
    store.setStringForKey("data", "first damage");
    EXPECT_EQ(store.keepValueAside("data"), "data.damaged-1");
    store.setStringForKey("data", "second damage");
    EXPECT_EQ(store.keepValueAside("data"), "data.damaged-2");
    EXPECT_EQ(store.keepValueAside("data"), "") << "nothing left to keep";
    SettingsStore reader(path_);
    EXPECT_FALSE(reader.hasKey("data"));
    EXPECT_EQ(reader.getStringForKey("data.damaged-1"), "first damage");
    EXPECT_EQ(reader.getStringForKey("data.damaged-2"), "second damage");
}

// Takes every free file descriptor (under a lowered limit) for as long as it lives, so that the
// next open fails with "too many open files".
class AllDescriptorsTaken {
public:
    AllDescriptorsTaken() {
        ::getrlimit(RLIMIT_NOFILE, &saved_);
        rlimit lowered = saved_;
        // Capping the limit at 256 keeps the loop below short; a limit that is already lower stays
        // as it is.
        lowered.rlim_cur = std::min<rlim_t>(saved_.rlim_cur, 256);
        ::setrlimit(RLIMIT_NOFILE, &lowered);
        for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) taken_.push_back(fd);
        // Looks at errno straight after the open that ended the loop, before another call can
        // change it. Any other error means that descriptors may still be free.
        exhausted_ = errno == EMFILE;
    }
    ~AllDescriptorsTaken() {
        for (int fd : taken_) ::close(fd);
        ::setrlimit(RLIMIT_NOFILE, &saved_);
    }
    // A test has to assert this first, since otherwise its next open might succeed and prove
    // nothing.
    bool exhausted() const { return exhausted_; }

private:
    rlimit saved_{};
    std::vector<int> taken_;
    bool exhausted_ = false;
};

// A read that fails for a passing reason is no damage: the player's records stay in place and
// this run's flushes do not replace them. (Running as root, a permission error cannot be made,
// so the test runs out of file descriptors instead, the other passing reason; a folder in the
// file's place is a third.)
TEST_F(SettingsStoreTest, UnreadableFileStaysInPlaceAndIsNotSavedOver) {
    const std::string records = SettingsStore::encode({{"data", "twelve best results"}});
    writeAll(path_, records);
    // Built before the descriptors run out, but it reads nothing until the getStringForKey in the
    // block below, so that first read is the one that fails.
    SettingsStore store(path_);
    {
        AllDescriptorsTaken taken;
        ASSERT_TRUE(taken.exhausted());
        EXPECT_EQ(store.getStringForKey("data"), "");
    }
    store.setStringForKey("data", "nothing yet");
    EXPECT_FALSE(store.flush());
    // Descriptors are free again by now, but the store must keep refusing: it never saw the
    // records in the file, and a save would replace them with "nothing yet".
    EXPECT_FALSE(store.flush());
    EXPECT_EQ(readAll(path_), records) << "the file is untouched";
    EXPECT_FALSE(exists(path_ + ".damaged-1"));
    EXPECT_EQ(SettingsStore(path_).getStringForKey("data"), "twelve best results") << "the next run reads it";

    const std::string folder = dir_ + "folder.store";
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    // A folder can be opened but not read as a file; it must be neither saved over nor moved
    // aside.
    SettingsStore onFolder(folder);
    EXPECT_FALSE(onFolder.hasKey("data"));
    onFolder.setStringForKey("data", "x");
    EXPECT_FALSE(onFolder.flush());
    EXPECT_FALSE(exists(folder + ".damaged-1"));
}

TEST_F(SettingsStoreTest, MissingFileIsEmptyAndNotReported) {
    SettingsStore store(path_);
    EXPECT_FALSE(store.hasKey("x"));
    EXPECT_FALSE(exists(path_ + ".damaged-1"));
}

// Both "not" and "not/yet" are absent, so the flush has to create more than one level.
TEST_F(SettingsStoreTest, FlushIntoAMissingFolderCreatesIt) {
    SettingsStore store(dir_ + "not/yet/settings.store");
    store.setStringForKey("k", "v");
    EXPECT_TRUE(store.flush());
    EXPECT_EQ(SettingsStore(dir_ + "not/yet/settings.store").getStringForKey("k"), "v");
}

TEST_F(SettingsStoreTest, WithSavingOffNothingIsWrittenAndValuesStayInMemory) {
    SettingsStore store(dir_ + "off.store");
    store.setSavingEnabled(false);
    store.setStringForKey("k", "v");
    EXPECT_FALSE(store.flush());
    EXPECT_EQ(store.getStringForKey("k"), "v");
    EXPECT_FALSE(SettingsStore(dir_ + "off.store").hasKey("k"));
    store.setSavingEnabled(true);
    // The refused flush above must not have dropped the change: the same value reaches the disk
    // without being set again.
    EXPECT_TRUE(store.flush());
    EXPECT_EQ(SettingsStore(dir_ + "off.store").getStringForKey("k"), "v");
}

TEST_F(SettingsStoreTest, DefaultStoreLivesUnderTheWritablePath) {
    // The path is given without a closing slash, which the store's default path has to supply. It
    // is set on the shared instance and is not put back afterwards.
    engine::FileUtils::instance().setWritablePath(dir_ + "writable");
    SettingsStore store;
    EXPECT_EQ(store.filePath(), dir_ + "writable/settings.store");
}

}  // namespace

namespace {

bool isLink(const std::string& path) {
    struct stat info {};
    // lstat describes the link itself, where stat would describe its target. A path that does not
    // exist gives false.
    return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

// Files a hostile or careless user leaves where the store lives. Each case: the start goes on
// (no block, no abort), says what it found, reads the last good generation instead, and never
// writes through a link or over what is not its own.
class HostileFilesTest : public SettingsStoreTest {
protected:
    HostileFilesTest() {
        // The second flush turns the first one's file into the backup. Once the store's file is
        // unlinked, only "last good records" remains, so a test that reads this value knows it
        // came from the backup. The freed name is where each test puts its own obstacle.
        SettingsStore writer(path_);
        writer.setStringForKey("data", "last good records");
        EXPECT_TRUE(writer.flush());
        writer.setStringForKey("data", "newest records");
        EXPECT_TRUE(writer.flush());  // the last good generation is now beside the store
        ::unlink(path_.c_str());
        writeAll(target_, "someone else's file");
    }
    // The store's start on what lies at path_: its one notice, and what it reads.
    std::string startNotice(SettingsStore& store) {
        // This read makes the store load, so it must come before takeNotices, which would
        // otherwise have nothing to return.
        EXPECT_EQ(store.getStringForKey("data"), "last good records");
        const auto notices = store.takeNotices();
        EXPECT_EQ(notices.size(), 1u);
        // A failed EXPECT does not end the function, so the empty case is handled here instead of
        // indexing into an empty list.
        return notices.empty() ? "" : notices[0].text;
    }
    std::string target_ = dir_ + "target";
};

TEST_F(HostileFilesTest, HugeSparseStoreIsMovedAsideUnread) {
    const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    // The size is computed as off_t because 100 << 30 does not fit into a 32-bit int.
    ASSERT_EQ(::ftruncate(fd, off_t{100} << 30), 0);  // 100 GiB, no block of it written
    ::close(fd);
    SettingsStore store(path_);
    EXPECT_NE(startNotice(store).find("larger than 4 MiB"), std::string::npos);
    struct stat info {};
    ASSERT_EQ(::stat((path_ + ".damaged-1").c_str(), &info), 0);
    EXPECT_EQ(info.st_size, off_t{100} << 30) << "moved aside whole";
    EXPECT_TRUE(store.flush());
    EXPECT_EQ(SettingsStore(path_).getStringForKey("data"), "last good records");
}

TEST_F(HostileFilesTest, FifoOrFolderInPlaceOfTheStoreIsReportedAndLeftAlone) {
    ASSERT_EQ(::mkfifo(path_.c_str(), 0644), 0);  // an open without O_NONBLOCK would wait for ever
    {
        SettingsStore store(path_);
        EXPECT_NE(startNotice(store).find("not a regular file"), std::string::npos);
        // Saving would mean replacing the pipe, so the flush must fail; the lstat below checks
        // that the pipe is still there.
        EXPECT_FALSE(store.flush());
    }
    struct stat info {};
    ASSERT_EQ(::lstat(path_.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    ::unlink(path_.c_str());
    // mkdir fails on a name that is taken, hence the unlink of the pipe before it. The backup is
    // still unchanged, since the refused flush did not touch it, so the same notice check works
    // again.
    ASSERT_EQ(::mkdir(path_.c_str(), 0755), 0);
    SettingsStore onFolder(path_);
    EXPECT_NE(startNotice(onFolder).find("not a regular file"), std::string::npos);
    EXPECT_FALSE(onFolder.flush());
}

TEST_F(HostileFilesTest, LinkedStoreIsNotFollowedNorReplaced) {
    // The target holds other text, so a store that followed the link would not report "last good
    // records" from its backup.
    ASSERT_EQ(::symlink(target_.c_str(), path_.c_str()), 0);
    SettingsStore store(path_);
    EXPECT_NE(startNotice(store).find("not a regular file"), std::string::npos);
    store.setStringForKey("data", "after the start");
    EXPECT_FALSE(store.flush());
    EXPECT_TRUE(isLink(path_)) << "the link stays a link";
    EXPECT_EQ(readAll(target_), "someone else's file");
}

TEST_F(HostileFilesTest, PlantedTemporaryAndLockLinksAreNeverWrittenThrough) {
    writeAll(path_, SettingsStore::encode({{"data", "last good records"}}));
    // The name earlier versions used, and the next names this process would pick.
    std::vector<std::string> planted{path_ + ".tmp"};
    // Takes one name to learn where the counter stands. If it ends in "-7", the stem is everything
    // up to and including that dash, and links are planted for 8 to 27, the names that the coming
    // flush would try first.
    const std::string next = engine::FileUtils::uniqueSiblingName(path_, ".tmp-");
    const long counter = std::stol(next.substr(next.rfind('-') + 1));
    const std::string stem = next.substr(0, next.rfind('-') + 1);
    for (long n = counter + 1; n <= counter + 20; ++n) planted.push_back(stem + std::to_string(n));
    for (const auto& name : planted) ASSERT_EQ(::symlink(target_.c_str(), name.c_str()), 0);
    // Nothing exists at this path, so the lock's link dangles. Opening it with creation allowed
    // and following the link would make the file, which is what the check after the flush looks
    // for.
    const std::string lockTarget = dir_ + "lock-target";
    ::unlink((path_ + ".lock").c_str());
    ASSERT_EQ(::symlink(lockTarget.c_str(), (path_ + ".lock").c_str()), 0);

    SettingsStore store(path_);
    store.setStringForKey("data", "saved past the links");
    // The links in the way must not stop the save either: the store has to get past the taken
    // names and still replace its own file.
    EXPECT_TRUE(store.flush());
    EXPECT_EQ(readAll(target_), "someone else's file");
    EXPECT_FALSE(exists(lockTarget)) << "no file made through the lock's link";
    EXPECT_FALSE(isLink(path_));
    EXPECT_EQ(SettingsStore(path_).getStringForKey("data"), "saved past the links");
    EXPECT_TRUE(isLink(path_ + ".tmp")) << "left alone";
}

TEST_F(SettingsStoreTest, TemporaryFilesACrashLeftAreRemovedByTheNextWriter) {
    // One leftover belongs to the store's file and one to its backup. The third file below has the
    // same ending but another file's name in front, so it must survive.
    const std::string leftovers[] = {path_ + ".tmp-99999-1", path_ + ".bak.tmp-99999-2"};
    for (const auto& leftover : leftovers) writeAll(leftover, "half a flush");
    writeAll(dir_ + "other.tmp-99999-3", "not the store's");
    {
        SettingsStore reader(path_);
        // Set before the first hasKey, so that this store loads without becoming the writer.
        reader.setSavingEnabled(false);
        EXPECT_FALSE(reader.hasKey("x"));
        for (const auto& leftover : leftovers) EXPECT_TRUE(exists(leftover)) << "only the lock holder may remove it";
    }
    SettingsStore store(path_);
    // This first access, with saving on, is what triggers the clean-up; no flush is needed.
    EXPECT_FALSE(store.hasKey("x"));
    for (const auto& leftover : leftovers) EXPECT_FALSE(exists(leftover)) << leftover;
    EXPECT_TRUE(exists(dir_ + "other.tmp-99999-3"));
}

}  // namespace
