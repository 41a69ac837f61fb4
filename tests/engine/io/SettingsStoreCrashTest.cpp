// The settings store under crashes: a separate writer process (helpers/settings_store_writer)
// writes and flushes one version after another and is killed with SIGKILL at random moments.
// After every kill the store must open undamaged, hold exactly one of the versions that were
// written, and hold no version older than the newest whose flush had returned. Some rounds
// run a second writer beside the first, which must never write; some damage the store's check
// before the writer starts, so that the kill may land in the salvage of its start.
//
// BLOCKGRIN_STORE_KILLS sets the number of kills (default 50); BLOCKGRIN_STORE_KILL_SEED replays
// the random choices of an earlier run (the seed is printed). `./run kills N` runs it alone.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "engine/io/SettingsStore.h"
#include "support/Files.h"
#include "support/FreshProcess.h"
#include "engine/support/StoreVersions.h"

namespace {

using engine::SettingsStore;

long environmentNumber(const char* name, long fallback) {
    const char* text = std::getenv(name);
    if (!text || !*text) return fallback;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    return *end == '\0' && value > 0 ? value : fallback;
}

// The writer's reports, "start G" before a flush and "done G" once it has returned, read from
// the pipe line by line.
class Reports {
public:
    explicit Reports(int fd) : fd_(fd) {}

    /// Reads one report; false at the end of the pipe.
    bool next() {
        for (;;) {
            const std::size_t end = pending_.find('\n');
            if (end != std::string::npos) {
                take(pending_.substr(0, end));
                pending_.erase(0, end + 1);
                return true;
            }
            char buffer[256];
            const ssize_t got = ::read(fd_, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) return false;
            pending_.append(buffer, static_cast<std::size_t>(got));
        }
    }
    /// Reads until `count` more flushes have returned and the next one has begun, or the pipe ends.
    void waitForFlushStart(int count) {
        const long wanted = starts_ + count + 1;
        while (starts_ < wanted && next()) {
        }
    }

    /// Reads until the writer has said which copy it is (or the pipe ends).
    void waitForCopy() {
        while (copy.empty() && next()) {
        }
    }

    std::string copy;   // "copy first" or "copy second", once said
    long refused = -1;  // the version a second copy was refused to write
    long started = -1;  // newest version whose flush began (-1: none yet)
    long done = -1;     // newest version whose flush returned (-1: none yet)
    std::string garbage;  // any line that is no report

private:
    void take(const std::string& line) {
        long version = 0;
        char word[16] = {};
        const bool parsed = std::sscanf(line.c_str(), "%15s %ld", word, &version) == 2;
        const std::string what = parsed ? word : "";
        if (what == "start")
            started = version, ++starts_;
        else if (what == "done")
            done = version;
        else if (what == "refused")
            refused = version;
        else if (line == "copy first" || line == "copy second")
            copy = line;
        else
            garbage = line;
    }

    int fd_;
    long starts_ = 0;
    std::string pending_;
};

class SettingsStoreCrashTest : public ::testing::Test {
protected:

    // Starts the writer on the store; its standard output is the returned pipe's read end.
    pid_t startWriter(int& readEnd) {
        const std::string writer = std::string(BLOCKGRIN_TEST_HELPERS) + "/settings_store_writer";
        int fds[2];
        if (::pipe(fds) != 0) return -1;
        const pid_t child = ::fork();
        if (child == 0) {
            ::dup2(fds[1], STDOUT_FILENO);
            ::close(fds[0]);
            ::close(fds[1]);
            ::execl(writer.c_str(), writer.c_str(), path_.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        readEnd = fds[0];
        return child;
    }

    test_state::TempDir folder_{"crash"};
    std::string path_ = folder_ / "settings.store";
};

TEST_F(SettingsStoreCrashTest, KilledWriterLeavesAWrittenVersionAndLosesNoFinishedFlush) {
    const long kills = environmentNumber("BLOCKGRIN_STORE_KILLS", 50);
    const auto seed = static_cast<std::uint32_t>(environmentNumber("BLOCKGRIN_STORE_KILL_SEED", std::random_device{}()));
    std::mt19937 random(seed);
    std::printf("settings store crash test: %ld kills, seed %u\n", kills, seed);

    long floor = 0;  // the store may never again hold a version older than this
    long flushingFoundNew = 0, flushingFoundOld = 0, betweenFlushes = 0, secondCopies = 0, damaged = 0;
    long killedBeforeTheSalvageWasWritten = 0;
    for (long round = 0; round < kills; ++round) {
        SCOPED_TRACE("kill " + std::to_string(round) + ", seed " + std::to_string(seed));
        // One round in six damages the file's own check (its last byte): every record stays
        // intact, so the writer's start salvages the whole version and writes it back.
        const std::string before = test_files::readAll(path_);
        if (floor > 0 && random() % 6 == 0) {
            std::string broken = before;
            broken.back() = static_cast<char>(broken.back() ^ 0x5a);
            test_files::writeAll(path_, broken);
            ++damaged;
        }
        int readEnd = -1;
        const pid_t child = startWriter(readEnd);
        ASSERT_GT(child, 0);
        Reports reports(readEnd);
        // One round in four starts a second writer once the first holds the store.
        int secondEnd = -1;
        pid_t second = -1;
        if (random() % 4 == 0) {
            reports.waitForCopy();
            second = startWriter(secondEnd);
            ASSERT_GT(second, 0);
        }

        // Let 0 to 2 flushes finish and the next one begin, then wait between nothing and a few
        // milliseconds (spread over orders of magnitude, so that kills land in every step of a
        // flush on a slow or a fast machine) and kill; one round in eight kills the writer while
        // it starts.
        if (random() % 8 != 0) reports.waitForFlushStart(static_cast<int>(random() % 3));
        const unsigned bits = random() % 23;
        for (volatile std::uint64_t spin = random() & ((std::uint64_t{1} << bits) - 1); spin > 0; spin = spin - 1) {
        }
        if (second > 0) {
            // The second copy has said what it is and been refused before it is killed.
            Reports secondReports(secondEnd);
            while (secondReports.refused < 0 && secondReports.next()) {
            }
            ::kill(second, SIGKILL);
            ::kill(child, SIGKILL);
            while (secondReports.next()) {
            }
            ::close(secondEnd);
            int status = 0;
            ASSERT_EQ(::waitpid(second, &status, 0), second);
            ASSERT_EQ(secondReports.garbage, "");
            ASSERT_EQ(secondReports.copy, "copy second") << "two writers on one store";
            ASSERT_GE(secondReports.refused, 0) << "the second copy's flush was not refused";
            ASSERT_EQ(secondReports.done, -1);
            ++secondCopies;
        }
        ::kill(child, SIGKILL);
        while (reports.next()) {
        }
        ::close(readEnd);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the writer stopped by itself with status " << status;
        ASSERT_EQ(reports.garbage, "");
        if (second > 0) ASSERT_EQ(reports.copy, "copy first");

        SettingsStore store(path_);
        const long found = store_versions::versionOf(store);
        // Damage only where a round made it: its salvage keeps the damaged file aside (twice
        // at most, when the writer was killed between keeping it and replacing it).
        ASSERT_FALSE(test_files::exists(path_ + ".damaged-" + std::to_string(2 * damaged + 1)))
            << "the store was damaged";
        for (const auto& entry : std::filesystem::directory_iterator(folder_.path()))
            ASSERT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos)
                << "a crashed flush's temporary file outlived the next start";
        const std::size_t notices = store.takeNotices().size();
        ASSERT_LE(notices, 1u);
        killedBeforeTheSalvageWasWritten += static_cast<long>(notices);
        ASSERT_GE(found, std::max(floor, reports.done)) << "a version whose flush had returned was lost";
        ASSERT_LE(found, std::max(floor, reports.started)) << "the store holds a version never written";

        // Byte for byte one whole version, no more keys and no fewer.
        SettingsStore::Values values;
        const std::string bytes = test_files::readAll(path_);
        if (found > 0)
            ASSERT_TRUE(SettingsStore::decode(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), values));
        ASSERT_TRUE(values == store_versions::contents(found)) << "version " << found << " is not whole";
        for (const auto& [key, value] : values) ASSERT_EQ(store.getStringForKey(key), value) << key;

        if (reports.started <= std::max(floor, reports.done)) ++betweenFlushes;
        else if (found == reports.started) ++flushingFoundNew;
        else ++flushingFoundOld;
        floor = found;
    }
    std::printf("settings store crash test: %ld kills, %ld versions kept; killed during a flush: %ld times the new "
                "version was found, %ld times the old one; %ld kills outside a flush; %ld rounds with a second "
                "copy, %ld with a damaged store to salvage (%ld killed before the salvage was written)\n",
                kills, floor, flushingFoundNew, flushingFoundOld, betweenFlushes, secondCopies, damaged,
                killedBeforeTheSalvageWasWritten);
}

}  // namespace
