// The real program in a real window, used as a person uses it: under a virtual X server the
// window is clicked with xdotool through title, mode page, a game, game over, play again and back
// to the title, then once more by keys alone, with a screenshot (F12) at each stop checked for
// the page that must be showing; Escape on the title page ends the program with status 0.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "e2e/support/Program.h"

extern char** environ;

namespace {

using e2e::Stop;

// A child process started with posix_spawn; killed (if still running) when the object goes.
class Child {
public:
    Child() = default;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() { stop(); }

    // Starts `argv` with `env` added to this process's environment; fd `extraFd` of the child
    // becomes `childFd` when given, stdout and stderr go to `output`.
    bool start(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& output,
               int extraFd = -1, int childFd = -1) {
        std::vector<std::string> environment(env);
        for (char** e = environ; *e; ++e) environment.emplace_back(*e);
        std::vector<char*> args, envs;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        for (const std::string& e : environment) envs.push_back(const_cast<char*>(e.c_str()));
        envs.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        if (extraFd >= 0) posix_spawn_file_actions_adddup2(&actions, extraFd, childFd);
        const int failed = posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), envs.data());
        posix_spawn_file_actions_destroy(&actions);
        if (failed) pid_ = -1;
        return !failed;
    }
    // Waits up to `seconds` for the child to end; its exit status, or -1 when it did not end.
    int wait(double seconds) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (pid_ > 0) {
            int raw = 0;
            if (waitpid(pid_, &raw, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
            }
            if (std::chrono::steady_clock::now() > until) return -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return -1;
    }
    void stop() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
};

bool haveTool(const char* name) { return std::system((std::string("command -v ") + name + " >/dev/null").c_str()) == 0; }

class Window : public e2e::ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        for (const char* tool : {"Xvfb", "xdotool"})
            ASSERT_TRUE(haveTool(tool)) << tool << " is missing: ./run installs it (packages xvfb and xdotool)";
        // A virtual screen; it tells its display number on a pipe.
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        ASSERT_TRUE(xserver_.start({"Xvfb", "-displayfd", "3", "-screen", "0", "1280x1600x24", "-nolisten", "tcp"}, {},
                                   dir + "xvfb.log", fds[1], 3));
        close(fds[1]);
        std::string number;
        char c = 0;
        while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        ASSERT_FALSE(number.empty()) << "the X server did not start";
        display_ = ":" + number;
    }
    void TearDown() override {
        game_.stop();
        xserver_.stop();
        ProgramTest::TearDown();
    }

    // Runs xdotool with `args` on the virtual screen; its output.
    std::string xdotool(const std::string& args) const { return onScreen("xdotool " + args); }
    // Runs the X client `command` on the virtual screen; its output.
    std::string onScreen(const std::string& tool) const {
        std::string output;
        const std::string command = "DISPLAY=" + display_ + " timeout 20 " + tool + " 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) return "";
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
        pclose(pipe);
        return output;
    }
    void startGame() {
        ASSERT_TRUE(game_.start({e2e::program(), "--size", "720x1280", "--seed", "7", "--data-dir", dir + "data"},
                                {"DISPLAY=" + display_, "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy",
                                 "LSAN_OPTIONS=" + e2e::leakOptions()},
                                dir + "game.log"));
        window_ = xdotool("search --sync --onlyvisible --name '^Blockgrin$'");
        window_ = window_.substr(0, window_.find('\n'));
        ASSERT_FALSE(window_.empty()) << "no game window";
    }
    std::string gameLog() const {
        std::ifstream in(dir + "game.log");
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    void click(const e2e::Box& box) { click(box.centreX(), box.centreY()); }
    void click(int x, int y) { xdotool("mousemove --window " + window_ + " " + std::to_string(x) + " " + std::to_string(y) + " click 1"); }
    void key(const std::string& name) { xdotool("windowfocus --sync " + window_ + " key " + name); }

    // The next F12 screenshot of the window, once the program has written it.
    std::string screenshot() {
        const std::string file = dir + "data/screenshots/blockgrin-" + std::to_string(++shots_) + ".png";
        key("F12");
        // The program renames the picture into place once it is whole.
        for (int i = 0; i < 200 && !std::filesystem::exists(file); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return file;
    }
    // Screenshots until one shows `stop` (the page may still be sliding in); false after 15 s.
    // Polling the real program is the only way to know it got there.
    ::testing::AssertionResult shows(Stop stop) {
        std::string problem;
        for (int attempt = 0; attempt < 30; ++attempt) {
            problem = e2e::checkShows(screenshot(), stop);
            if (problem.empty()) {
                // As long as a person takes to see the page: the buttons refuse presses that come
                // within a few frames of the last one.
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                return ::testing::AssertionSuccess();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
        return ::testing::AssertionFailure() << problem;
    }
    // Screenshots until the start overlay has gone; false after 15 s.
    ::testing::AssertionResult overlayGone() {
        for (int attempt = 0; attempt < 30; ++attempt) {
            if (!e2e::checkShows(screenshot(), Stop::StartOverlay).empty()) return ::testing::AssertionSuccess();
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
        return ::testing::AssertionFailure() << "the start overlay stays";
    }

    Child xserver_, game_;
    std::string display_, window_;
    int shots_ = 0;
};

// The window manager keeps the window from shrinking below its minimum by the size hints the
// program puts on its window: they must be on the window the renderer draws in.
TEST_F(Window, TellsTheWindowManagerItsMinimumSize) {
    ASSERT_TRUE(haveTool("xprop")) << "xprop is missing: ./run installs it (package x11-utils)";
    startGame();
    const std::string hints = onScreen("xprop -id " + window_ + " WM_NORMAL_HINTS");
    EXPECT_NE(hints.find("program specified minimum size: 360 by 480"), std::string::npos) << hints;
}

TEST_F(Window, ClickedThroughAGameAndBackThenPlayedByKeys) {
    using e2e::boxOf;
    using e2e::piece;
    startGame();
    ASSERT_TRUE(shows(Stop::Title));
    click(boxOf(piece("p1-08.png1")));  // Play
    ASSERT_TRUE(shows(Stop::Modes));
    click(boxOf(piece("p2-03.png1"), 0.95f));  // 30 Seconds, in the container at 95 %
    ASSERT_TRUE(shows(Stop::StartOverlay));
    click(boxOf(e2e::startButton()));
    ASSERT_TRUE(overlayGone());
    for (int x : {90, 270, 450, 630}) click(x, 1150);  // one of them is white
    ASSERT_TRUE(shows(Stop::GameOver));
    click(boxOf(piece("p5-04.png1")));  // Again
    ASSERT_TRUE(shows(Stop::StartOverlay));
    click(108, 102);  // the overlay's Back
    ASSERT_TRUE(shows(Stop::Modes));
    click(boxOf(piece("p2-12.png1"), 0.95f));  // the mode page's Back
    ASSERT_TRUE(shows(Stop::Title));

    key("space");
    ASSERT_TRUE(shows(Stop::Modes));
    for (const char* step : {"Down", "Down", "Return"}) key(step);  // to "30 Seconds"
    ASSERT_TRUE(shows(Stop::StartOverlay));
    key("Return");
    ASSERT_TRUE(overlayGone());
    for (const char* column : {"d", "f", "j", "k"}) key(column);
    ASSERT_TRUE(shows(Stop::GameOver));
    key("space");
    ASSERT_TRUE(shows(Stop::StartOverlay));
    key("Escape");
    ASSERT_TRUE(shows(Stop::Modes));
    key("BackSpace");
    ASSERT_TRUE(shows(Stop::Title));
    key("Escape");
    EXPECT_EQ(game_.wait(30), 0) << "the program did not end with status 0 on Escape:\n" << gameLog();
}

}  // namespace
