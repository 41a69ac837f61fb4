// The desktop OS layer and what the framework builds on it: message boxes, the debug log, the clock.

#include "zeb/platform/ZebText.h"
#include "zeb/zebos/ZebOs.h"
#include "zeb/zebos/desktop/ZebOsDesktop.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

// Exercises message boxes, the log and the clock through hooks and records, so no box has to
// appear on a screen. The fixture collects log lines in lines_ and empties the box record before
// each test, which lets tests compare whole lists. A box is formatted, converted to wide text and
// recorded, and one that is not shown also produces a log line, so box tests look at lines_ as
// well. Hook, clock, record and log switch outlive a single test, so TearDown resets them.
class ZebOsDesktop : public ::testing::Test {
protected:
    void SetUp() override {
        zeb_osClearRecordedMsgBoxes();
        zeb_osSetLogHook([this](const std::string& line) { lines_.push_back(line); });
    }
    void TearDown() override {
        // The hook captures this fixture object, so it must be gone before the object is
        // destroyed.
        zeb_osSetLogHook(nullptr);
        zeb_osSetNowSecFunction(nullptr);
        zeb_osClearRecordedMsgBoxes();
        zeb_logSetEnabled(false);
    }
    std::vector<std::string> lines_;
};

TEST_F(ZebOsDesktop, GbkMessageBoxIsFormattedConvertedAndRecorded) {
    // zeb_msgBox takes GBK while the literals here are UTF-8, so title and format are converted
    // first; the UTF8 form below takes its text as it is.
    const std::string title = zeb_utf8ToGbk("出错");
    const std::string format = zeb_utf8ToGbk("第%d行：%s");
    // The percent sign arrives inside an argument, so it must come out unchanged and not start a
    // new conversion.
    zeb_msgBox(title.c_str(), format.c_str(), 7, "100%");
    zeb_msgBoxUTF8("需要类型名称", "%s", "需要类型名称");

    const auto& boxes = zeb_osRecordedMsgBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].title, zeb_utf8ToWchar("出错"));
    EXPECT_EQ(boxes[0].text, zeb_utf8ToWchar("第7行：100%"));
    EXPECT_EQ(boxes[1].title, zeb_utf8ToWchar("需要类型名称"));
    EXPECT_EQ(boxes[1].text, zeb_utf8ToWchar("需要类型名称"));
    // Without a window the box goes to the log.
    ASSERT_EQ(lines_.size(), 2u);
    EXPECT_EQ(lines_[0], "message box [出错] 第7行：100%");
}

TEST_F(ZebOsDesktop, MessageBoxWithAHeadlessWindowIsRecordedNotShown) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("box", 0, 0, 64, 64, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    zeb_osSetMsgBoxWindow(window);
    zeb_msgBoxUTF8("t", "x");
    // Detaches the window before it is destroyed, so the layer is not left with a dangling
    // pointer.
    zeb_osSetMsgBoxWindow(nullptr);
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);

    ASSERT_EQ(zeb_osRecordedMsgBoxes().size(), 1u);
    EXPECT_EQ(zeb_osRecordedMsgBoxes()[0].text, L"x");
    EXPECT_EQ(lines_.size(), 1u);
}

TEST_F(ZebOsDesktop, RecordingKeepsTheLatestBoxes) {
    for (int i = 0; i < 300; ++i) {
        zeb_msgBox("t", "%d", i);
    }
    const auto& boxes = zeb_osRecordedMsgBoxes();
    ASSERT_EQ(boxes.size(), 256u);
    // The record holds 256 boxes, so of 300 the first 300 - 256 = 44 (numbers 0 to 43) are dropped
    // and 44 is the oldest left.
    EXPECT_EQ(boxes.front().text, L"44");
    EXPECT_EQ(boxes.back().text, L"299");
}

TEST_F(ZebOsDesktop, ZebLogPrefixesFileAndLine) {
    // One form is given GBK text and the other UTF-8, yet the hook must receive UTF-8 from both.
    __ZEBLOG("a.cpp", 12)("n=%d %s", 3, zeb_utf8ToGbk("中").c_str());
    __ZEBUTF8LOG("b.cpp", 34)("m=%s", "文");
    ASSERT_EQ(lines_.size(), 2u);
    EXPECT_EQ(lines_[0], "a.cpp(12):  ★★ZEBLOG输出：n=3 中");
    EXPECT_EQ(lines_[1], "b.cpp(34):  ★★ZEBLOG输出：m=文");
}

TEST_F(ZebOsDesktop, ZebLog2HasNoPrefixAndTheSwitchGatesOnlyIfEnabledForms) {
    __ZEBLOG2("plain %d", 1);
    __ZEBUTF8LOG2("%s", "文");
    __ZEBLOG_WIN32_ONLY("never %d", 2);
    EXPECT_FALSE(zeb_logIsEnabled());
    // With the switch off the two IF_ENABLED forms write nothing, while the plain forms above have
    // written regardless of it.
    __ZEBLOG_IF_ENABLED("c.cpp", 1)("off %d", 3);
    __ZEBLOG2_IF_ENABLED("off %d", 4);
    zeb_logSetEnabled(true);
    EXPECT_TRUE(zeb_logIsEnabled());
    __ZEBLOG_IF_ENABLED("c.cpp", 5)("on %d", 5);
    __ZEBLOG2_IF_ENABLED("on %d", 6);
    EXPECT_EQ(lines_, (std::vector<std::string>{"plain 1", "文", "c.cpp(5):  ★★ZEBLOG输出：on 5", "on 6"}));
}

TEST_F(ZebOsDesktop, OverlongLogLineIsCut) {
    const std::string message(70000, 'x');
    __ZEBLOG("f", 1)("%s", message.c_str());
    __ZEBLOG2("%s", message.c_str());
    ASSERT_EQ(lines_.size(), 2u);
    // The composed GBK line fills the 65,535 bytes before the buffer's end; the line end is cut off.
    const std::string prefix = "f(1):  ★★ZEBLOG输出：";
    // The limit counts GBK bytes, so the prefix is measured in GBK although the line is compared
    // in UTF-8. The prefix takes 23 bytes in GBK (28 in UTF-8), which leaves 65535 - 23 = 65512
    // letters.
    EXPECT_EQ(lines_[0], prefix + std::string(65535 - zeb_utf8ToGbk(prefix).size(), 'x'));
    EXPECT_EQ(lines_[1], std::string(65535, 'x'));
}

TEST_F(ZebOsDesktop, LogWritesUtf8OneLineAfterAnother) {
    // The trailing carriage return and line feed must not reach the hook.
    zeb_osLog(zeb_utf8ToWchar("第一\r\n"));
    zeb_osLog(L"second");
    EXPECT_EQ(lines_, (std::vector<std::string>{"第一", "second"}));
}

// What the calls in `write` put on standard error (fd 2 goes to a temporary file meanwhile).
std::string standardErrorOf(const std::function<void()>& write) {
    // Pushes out text buffered earlier, so that it goes to the real standard error and not into
    // the capture.
    std::fflush(stderr);
    std::FILE* capture = std::tmpfile();
    // Keeps a second descriptor to the real standard error; without it the redirection could not
    // be undone.
    const int saved = ::dup(2);
    ::dup2(::fileno(capture), 2);
    write();
    // Must come before descriptor 2 is restored, or text still buffered would miss the capture.
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    std::string text;
    // The redirected descriptor shares its file offset with the capture, so after the writes
    // reading would begin at the end.
    std::rewind(capture);
    // The character stays an int until after the test, so a byte 0xFF is not taken for EOF.
    for (int c; (c = std::fgetc(capture)) != EOF;) text += static_cast<char>(c);
    std::fclose(capture);
    return text;
}

// With a hook the log and the unshown boxes write nothing on standard error; without one, a box
// that cannot be shown appears there with its title, beside its log line.
TEST_F(ZebOsDesktop, LogHookReplacesStandardErrorAndUnshownBoxesReachIt) {
    const auto writeBoth = [] {
        __ZEBUTF8LOG2("%s", "日志");
        zeb_msgBoxUTF8("头文件和库文件不匹配", "v%d", 3);
    };
    EXPECT_EQ(standardErrorOf(writeBoth), "");
    EXPECT_EQ(lines_, (std::vector<std::string>{"日志", "message box [头文件和库文件不匹配] v3"}));

    zeb_osSetLogHook(nullptr);
    EXPECT_EQ(standardErrorOf(writeBoth),
              "ZEB: 日志\n"
              "ZEB: message box [头文件和库文件不匹配] v3\n"
              "blockgrin: 头文件和库文件不匹配: v3\n");
}

TEST_F(ZebOsDesktop, ClockIsReplaceableByTests) {
    zeb_osSetNowSecFunction([] { return 1234.5; });
    EXPECT_EQ(zeb_osNowSec(), 1234.5);
    EXPECT_EQ(zeb_timeNowSec(), 1234.5);
    zeb_osSetNowSecFunction(nullptr);
    // With the replacement removed the real clock answers again; 1.0e9 seconds after the epoch
    // lies in 2001, so a working clock is well past it.
    EXPECT_GT(zeb_timeNowSec(), 1.0e9);
}

}  // namespace
