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
    test_state::TempDir folder_{"store"};
    std::string dir_ = folder_.slashed();
    std::string path_ = dir_ + "settings.store";
};

TEST_F(SettingsStoreTest, ValuesSurviveARoundTripThroughASecondStore) {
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
    SettingsStore reader(path_);
    for (std::size_t i = 0; i < std::size(awkward); ++i) {
        EXPECT_EQ(reader.getStringForKey("k" + std::to_string(i)), awkward[i]) << i;
        EXPECT_EQ(reader.getStringForKey(awkward[i]), "as key " + std::to_string(i)) << i;
    }
    EXPECT_TRUE(reader.getBoolForKey("sound"));
    EXPECT_FALSE(reader.getBoolForKey("music", true));
    EXPECT_TRUE(reader.getBoolForKey("missing", true));
    EXPECT_EQ(reader.getStringForKey("missing", "fallback"), "fallback");
    EXPECT_TRUE(reader.getBoolForKey("k1", true)) << "a value that is no bool reads as the default";
    EXPECT_FALSE(exists(path_ + ".tmp"));
}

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

TEST_F(SettingsStoreTest, DamagedFilesAreKeptAsideAndReadAsEmpty) {
    SettingsStore::Values values{{"data", "record"}, {"sound", "true"}};
    const std::string good = SettingsStore::encode(values);
    std::string flipped = good;
    flipped[good.size() / 2] ^= 0x20;
    std::string badHeader = good;
    badHeader[0] = 'B';
    const std::string cases[] = {
        good.substr(0, good.size() - 1),  // lost the end
        good.substr(0, 10),               // cut inside the header
        flipped,                          // one changed bit
        badHeader,
        good + "x",                       // extra byte
        "",                               // empty file
        "data=record\nsound=true\n",      // not a store at all
    };
    int n = 0;
    for (const auto& bytes : cases) {
        ++n;
        writeAll(path_, bytes);
        SettingsStore store(path_);
        EXPECT_EQ(store.getStringForKey("data"), "") << n;
        const std::string aside = path_ + ".damaged-" + std::to_string(n);
        ASSERT_TRUE(exists(aside)) << n;
        EXPECT_EQ(readAll(aside), bytes) << "kept byte for byte";
        EXPECT_FALSE(exists(path_)) << n;
        store.setStringForKey("after", "damage");
        ASSERT_TRUE(store.flush());
        EXPECT_EQ(SettingsStore(path_).getStringForKey("after"), "damage");
    }
    SettingsStore::Values decoded;
    EXPECT_TRUE(SettingsStore::decode(reinterpret_cast<const std::uint8_t*>(good.data()), good.size(), decoded));
    EXPECT_EQ(decoded, values);
}

// Takes every free file descriptor (under a lowered limit) for as long as it lives, so that the
// next open fails with "too many open files".
class AllDescriptorsTaken {
public:
    AllDescriptorsTaken() {
        ::getrlimit(RLIMIT_NOFILE, &saved_);
        rlimit lowered = saved_;
        lowered.rlim_cur = std::min<rlim_t>(saved_.rlim_cur, 256);
        ::setrlimit(RLIMIT_NOFILE, &lowered);
        for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) taken_.push_back(fd);
        exhausted_ = errno == EMFILE;
    }
    ~AllDescriptorsTaken() {
        for (int fd : taken_) ::close(fd);
        ::setrlimit(RLIMIT_NOFILE, &saved_);
    }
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
    SettingsStore store(path_);
    {
        AllDescriptorsTaken taken;
        ASSERT_TRUE(taken.exhausted());
        EXPECT_EQ(store.getStringForKey("data"), "");
    }
    store.setStringForKey("data", "nothing yet");
    EXPECT_FALSE(store.flush());
    EXPECT_FALSE(store.flush());
    EXPECT_EQ(readAll(path_), records) << "the file is untouched";
    EXPECT_FALSE(exists(path_ + ".damaged-1"));
    EXPECT_EQ(SettingsStore(path_).getStringForKey("data"), "twelve best results") << "the next run reads it";

    const std::string folder = dir_ + "folder.store";
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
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
    EXPECT_TRUE(store.flush());
    EXPECT_EQ(SettingsStore(dir_ + "off.store").getStringForKey("k"), "v");
}

TEST_F(SettingsStoreTest, DefaultStoreLivesUnderTheWritablePath) {
    engine::FileUtils::instance().setWritablePath(dir_ + "writable");
    SettingsStore store;
    EXPECT_EQ(store.filePath(), dir_ + "writable/settings.store");
}

}  // namespace
