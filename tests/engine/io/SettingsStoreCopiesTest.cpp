// Two copies of the game on one data folder, as two real processes: the first one to open the
// store holds the folder's lock and saves; every other copy reads, says so and never writes.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "engine/io/SettingsStore.h"
#include "support/Files.h"
#include "support/FreshProcess.h"

namespace {

using engine::SettingsStore;

// A running settings_store_copy: its report lines, and its standard input, which it waits on
// while it holds the store.
class Copy {
public:
    Copy(const std::string& store, const std::string& key, const std::string& value) {
        const std::string helper = std::string(BLOCKGRIN_TEST_HELPERS) + "/settings_store_copy";
        int input[2], output[2];
        if (::pipe(input) != 0 || ::pipe(output) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(input[0], STDIN_FILENO);
            ::dup2(output[1], STDOUT_FILENO);
            for (int fd : {input[0], input[1], output[0], output[1]}) ::close(fd);
            ::execl(helper.c_str(), helper.c_str(), store.c_str(), key.c_str(), value.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(input[0]);
        ::close(output[1]);
        stdin_ = input[1];
        stdout_ = output[0];
        readUntilReady();
    }
    ~Copy() { finish(); }

    /// Ends its input and waits for it; true when it exited with 0.
    bool finish() {
        if (pid_ <= 0) return false;
        ::close(stdin_);
        ::close(stdout_);
        int status = 0;
        const bool waited = ::waitpid(pid_, &status, 0) == pid_;
        pid_ = -1;
        return waited && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    bool has(const std::string& line) const {
        for (const auto& l : lines_)
            if (l.rfind(line, 0) == 0) return true;
        return false;
    }
    std::string report() const {
        std::string all;
        for (const auto& l : lines_) all += l + "\n";
        return all;
    }

private:
    void readUntilReady() {
        std::string pending;
        char buffer[512];
        for (;;) {
            const ssize_t got = ::read(stdout_, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) return;
            pending.append(buffer, static_cast<std::size_t>(got));
            for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
                lines_.push_back(pending.substr(0, end));
                pending.erase(0, end + 1);
                if (lines_.back() == "ready") return;
            }
        }
    }

    pid_t pid_ = -1;
    int stdin_ = -1, stdout_ = -1;
    std::vector<std::string> lines_;
};

TEST(SettingsStoreCopies, SecondCopyNeverOverwritesTheFirstAndSaysSo) {
    test_state::TempDir folder("copies");
    const std::string path = folder / "settings.store";
    Copy first(path, "first", "its result");
    ASSERT_TRUE(first.has("copy first")) << first.report();
    ASSERT_TRUE(first.has("flush saved")) << first.report();
    const std::string saved = test_files::readAll(path);

    {
        Copy second(path, "second", "its own result");
        EXPECT_TRUE(second.has("copy second")) << second.report();
        EXPECT_TRUE(second.has("flush refused")) << second.report();
        EXPECT_TRUE(second.has("notice Another copy of Blockgrin is using the saved data")) << second.report();
        EXPECT_TRUE(second.finish());
    }
    // This process too, while the first copy runs: it reads what the first one saved.
    SettingsStore inHere(path);
    EXPECT_TRUE(inHere.isSecondCopy());
    EXPECT_EQ(inHere.getStringForKey("first"), "its result");
    inHere.setStringForKey("first", "overwritten");
    EXPECT_FALSE(inHere.flush());
    EXPECT_EQ(test_files::readAll(path), saved) << "the first copy's file is untouched";

    ASSERT_TRUE(first.finish());
    EXPECT_FALSE(inHere.flush()) << "a copy that started second stays read-only for its run";
    Copy next(path, "next", "saved once the first is gone");
    EXPECT_TRUE(next.has("copy first")) << next.report();
    EXPECT_TRUE(next.has("flush saved")) << next.report();
    EXPECT_TRUE(next.finish());
    SettingsStore reader(path);
    EXPECT_EQ(reader.getStringForKey("first"), "its result");
    EXPECT_EQ(reader.getStringForKey("next"), "saved once the first is gone");
}

}  // namespace
