// The records are on disk at the moment the game saves them: the program is killed with SIGKILL
// as soon as the settings store holds a game's result, and the next start finds that result. The
// game is over within a few hundred frames; the program's frame limit lies far beyond, so a
// result that only an orderly exit wrote would show as a program that was not killed.

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "engine/io/SettingsStore.h"
#include "game/records/PageData.h"
#include "support/Files.h"
#include "support/Program.h"

namespace {

class RecordsKill : public e2e::ProgramTest {
protected:
    void TearDown() override {
        PageData::destroyInstance();
        ProgramTest::TearDown();
    }

    // Starts the program on the data folder; its output goes to the folder's "output.txt".
    pid_t start(const std::string& args) {
        const std::string command = "exec '" + e2e::program() + "' " + args + " --data-dir '" + dir + "data' > '" +
                                    dir + "output.txt' 2>&1";
        const pid_t child = ::fork();
        if (child == 0) {
            ::setenv("LSAN_OPTIONS", e2e::leakOptions().c_str(), 1);
            ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        return child;
    }

    // The mode's best result in the store as it lies on disk now (value 0: none). The store is
    // replaced whole by a rename, so this reads one complete version.
    saveXdata bestOnDisk(game_mode mode) {
        const saveXdata best = recordsAtNextStart()->getBest(mode)[0];
        PageData::destroyInstance();
        return best;
    }

    // The records as the next start of the game reads them. Read as a bystander: a store that
    // may save takes the data folder's lock, and the game would run as a second copy.
    PageData* recordsAtNextStart() {
        PageData::destroyInstance();
        engine::SettingsStore::instance().setSavingEnabled(false);
        engine::SettingsStore::instance().open(dir + "data/settings.store");
        return PageData::getInstance();
    }
};

TEST_F(RecordsKill, AResultSavedAtTheGameOverLayerOutlivesAKill) {
    std::filesystem::create_directories(dir + "data");
    const int watch = ::inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, (dir + "data").c_str(), IN_MOVED_TO | IN_CLOSE_WRITE), 0);

    const pid_t child = start("--headless --size 180x320 --frames 20000 --seed 1 --mode gm_race --autoplay --autoplay-miss 10");
    ASSERT_GT(child, 0);
    // Every time the store file is replaced, look for the result; kill the moment it is there.
    saveXdata saved{0, 0};
    bool exited = false;
    while (saved.value == 0 && !exited) {
        pollfd ready{watch, POLLIN, 0};
        if (::poll(&ready, 1, 1000) > 0) {
            char events[4096];
            if (::read(watch, events, sizeof events) > 0) saved = bestOnDisk(gm_race);
        }
        int status = 0;
        exited = saved.value == 0 && ::waitpid(child, &status, WNOHANG) == child;
    }
    ::kill(child, SIGKILL);
    ::close(watch);
    ASSERT_FALSE(exited) << "the program ended without saving a result:\n" << test_files::readAll(dir + "output.txt");
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;

    // The player skipped its tenth tile: nine tiles, in a time of its own.
    EXPECT_EQ(saved.value, 9);
    EXPECT_GT(saved.time, 0.0f);
    const saveXdata next = recordsAtNextStart()->getBest(gm_race)[0];
    EXPECT_EQ(next.value, saved.value);
    EXPECT_EQ(next.time, saved.time);
    // And the program itself starts on them and keeps them.
    PageData::destroyInstance();
    const pid_t again = start("--headless --size 180x320 --frames 30");
    ASSERT_GT(again, 0);
    ASSERT_EQ(::waitpid(again, &status, 0), again);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << test_files::readAll(dir + "output.txt");
    EXPECT_EQ(recordsAtNextStart()->getBest(gm_race)[0].value, saved.value);
}

}  // namespace
