/*
 * Exercises a key-value store kept in one file: what one store flushes, a second store opened on
 * the same path has to read back. The fixture gives each test its own folder, and tests set
 * values, flush, then compare either a fresh reader or the raw files beside the store. Broken
 * files have to be moved aside and read as empty, and the last test kills a writing child process
 * again and again to show that a flush is all or nothing. Setters change memory alone until flush
 * succeeds.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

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
    // Members initialise in declaration order, so the folder has to come first: dir_ is read from
    // it and path_ is built from dir_ by plain joining, with no separator added.
    test_state::TempDir folder_{"store"};
    std::string dir_ = folder_.slashed();
    std::string path_ = dir_ + "settings.store";
};

TEST_F(SettingsStoreTest, ValuesSurviveARoundTripThroughASecondStore) {
    // Each string serves both as a value and as a key, so the file format has to carry empty text,
    // line breaks, separators and non-UTF-8 bytes in either place. The explicit length 10 keeps
    // the text behind the NUL; built from the bare literal, the string would end at "nul".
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
    // The defaults here are the opposite of what a wrong lookup should give: "music" was stored as
    // false, so a true result would mean that the default had replaced a stored value.
    EXPECT_FALSE(reader.getBoolForKey("music", true));
    EXPECT_TRUE(reader.getBoolForKey("missing", true));
    EXPECT_EQ(reader.getStringForKey("missing", "fallback"), "fallback");
    EXPECT_TRUE(reader.getBoolForKey("k1", true)) << "a value that is no bool reads as the default";
    // No temporary file may remain beside the store after a successful flush.
    EXPECT_FALSE(exists(path_ + ".tmp"));
}

TEST_F(SettingsStoreTest, UnflushedChangesStayInMemoryOnly) {
    SettingsStore store(path_);
    store.setStringForKey("a", "1");
    ASSERT_TRUE(store.flush());
    store.setStringForKey("a", "2");
    store.removeKey("a");
    EXPECT_FALSE(store.hasKey("a"));
    // Memory has gone from "1" to "2" to removed, yet a second store still sees the "1" of the
    // last flush.
    EXPECT_EQ(SettingsStore(path_).getStringForKey("a"), "1");
    store.open(path_);
    EXPECT_EQ(store.getStringForKey("a"), "1") << "open drops unflushed changes";
}

TEST_F(SettingsStoreTest, DamagedFilesAreKeptAsideAndReadAsEmpty) {
    SettingsStore::Values values{{"data", "record"}, {"sound", "true"}};
    const std::string good = SettingsStore::encode(values);
    std::string flipped = good;
    // The XOR with 0x20 flips exactly one bit in the middle of the file; length and header stay as
    // they were, so the damage has to be noticed from the content.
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
        // The set-aside files pile up across the cases, so case n expects suffix n: the first
        // leaves .damaged-1, the seventh .damaged-7, and none may overwrite an earlier one.
        ++n;
        writeAll(path_, bytes);
        SettingsStore store(path_);
        EXPECT_EQ(store.getStringForKey("data"), "") << n;
        const std::string aside = path_ + ".damaged-" + std::to_string(n);
        ASSERT_TRUE(exists(aside)) << n;
        EXPECT_EQ(readAll(aside), bytes) << "kept byte for byte";
        EXPECT_FALSE(exists(path_)) << n;
        // The store has to stay usable after the damage: this flush creates a new file at path_,
        // which the next case overwrites with its own broken bytes.
        store.setStringForKey("after", "damage");
        ASSERT_TRUE(store.flush());
        EXPECT_EQ(SettingsStore(path_).getStringForKey("after"), "damage");
    }
    SettingsStore::Values decoded;
    // The unmodified bytes do decode, which shows that the cases above are refused for their
    // changes and not because the sample itself was bad.
    EXPECT_TRUE(SettingsStore::decode(reinterpret_cast<const std::uint8_t*>(good.data()), good.size(), decoded));
    EXPECT_EQ(decoded, values);
}

TEST_F(SettingsStoreTest, MissingFileIsEmptyAndNotReported) {
    SettingsStore store(path_);
    EXPECT_FALSE(store.hasKey("x"));
    // A missing file differs from an empty one: the empty file in the test above is set aside as
    // damaged, while here nothing is created.
    EXPECT_FALSE(exists(path_ + ".damaged-1"));
}

TEST_F(SettingsStoreTest, FlushIntoAMissingFolderCreatesIt) {
    SettingsStore store(dir_ + "not/yet/settings.store");
    store.setStringForKey("k", "v");
    EXPECT_TRUE(store.flush());
    EXPECT_EQ(SettingsStore(dir_ + "not/yet/settings.store").getStringForKey("k"), "v");
}

TEST_F(SettingsStoreTest, DefaultStoreLivesUnderTheWritablePath) {
    // The path has to be set before the store is constructed without an argument, and it is given
    // without a trailing slash, which the expected file path then contains.
    engine::FileUtils::instance().setWritablePath(dir_ + "writable");
    SettingsStore store;
    EXPECT_EQ(store.filePath(), dir_ + "writable/settings.store");
}

// Generation `g` writes every key with a value naming g, so a store mixing two flushes shows.
void writeGeneration(SettingsStore& store, int g) {
    // Eight values of about 2 KB make a flush of over 16 KB, giving the kill something to
    // interrupt. For g = 27 the letter is 'b' (27 % 26 = 1) and each value is "27", a line break
    // and 2048 times 'b'.
    const std::string big(2048, static_cast<char>('a' + g % 26));
    for (int k = 0; k < 8; ++k) store.setStringForKey("key" + std::to_string(k), std::to_string(g) + "\n" + big);
}

// Returns 0 for a store with none of the keys, since every lookup then yields the same default,
// and -1 if the keys disagree, which includes some of them missing. atoi stops at the line break,
// so the filler letters don't disturb the number.
int readGeneration(SettingsStore& store) {
    const std::string first = store.getStringForKey("key0", "0\n");
    const int g = std::atoi(first.c_str());
    for (int k = 1; k < 8; ++k) {
        if (store.getStringForKey("key" + std::to_string(k), "0\n") != first) return -1;
    }
    return g;
}

TEST_F(SettingsStoreTest, KilledWhileFlushingLeavesTheOldOrTheNewStore) {
    // The fixed seed repeats the same choices on each run; the exact moment of the kill still
    // depends on how the processes are scheduled.
    std::mt19937 random(12345);
    int generation = 0;
    for (int round = 0; round < 400; ++round) {
        int pipeFds[2];
        ASSERT_EQ(::pipe(pipeFds), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipeFds[0]);
            SettingsStore store(path_);
            // The child goes on from the generation on disk, so numbers keep rising across rounds
            // and a lost flush shows as a smaller number.
            int g = readGeneration(store);
            for (;;) {
                writeGeneration(store, ++g);
                // The child leaves through _exit, so it doesn't run the test's destructors or exit
                // handlers, which belong to the parent. The byte is sent only after flush has
                // returned true, so each byte the parent reads stands for one finished flush.
                if (!store.flush()) ::_exit(3);
                char done = 1;
                if (::write(pipeFds[1], &done, 1) != 1) ::_exit(4);
            }
        }
        ::close(pipeFds[1]);
        // Let the child finish 0 to 2 flushes, then kill it somewhere in the next one.
        const int wanted = static_cast<int>(random() % 3);
        int acknowledged = 0;
        char byte;
        while (acknowledged < wanted && ::read(pipeFds[0], &byte, 1) == 1) ++acknowledged;
        // The volatile counter keeps the compiler from dropping the empty loop, whose random
        // length moves the kill to different points of the write.
        for (volatile unsigned spin = random() % 200000; spin > 0; spin = spin - 1) {
        }
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ::close(pipeFds[0]);
        // A child that ended through _exit(3) or _exit(4) was not killed by a signal, so a failed
        // flush or pipe write is caught here.
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself: " << status;

        SettingsStore check(path_);
        const int found = readGeneration(check);
        // The kill may come after further flushes, so this is a lower bound: from generation 5
        // with 2 acknowledged, 7 or more is right. A mixed store reads as -1 and fails here too.
        ASSERT_GE(found, generation + acknowledged) << "round " << round << ": a finished flush was lost";
        ASSERT_FALSE(exists(path_ + ".damaged-1")) << "round " << round << ": the store was damaged";
        generation = found;
    }
    // Guards against a run in which no flush ever completed, which would meet the checks above
    // with zeros.
    EXPECT_GT(generation, 0);
}

}  // namespace
