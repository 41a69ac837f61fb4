#pragma once
// Desktop-only parts of the operating-system layer: the window a message box belongs to, and
// what tests use to observe message boxes and log lines and to set the clock.

#include <functional>
#include <string>
#include <vector>

// The window a fatal message box is shown over (an SDL_Window*, passed as void* so this header
// needs no SDL). Null (the default) means: use the window of the current GL context, if any.
void zeb_osSetMsgBoxWindow(void* sdlWindow);

// One message box as the OS layer was asked to show it.
struct ZebOsMsgBoxRecord {
    std::wstring title;
    std::wstring text;
};

// Every message box since the last clear, oldest first (the most recent 256 are kept). Boxes are
// recorded and logged whether or not they could be shown. In a real window they become notices of
// the presenter (waiting for it when none is set yet); without one (headless) they are also
// printed on standard error as "blockgrin: <title>: <text>".
const std::vector<ZebOsMsgBoxRecord>& zeb_osRecordedMsgBoxes();
void zeb_osClearRecordedMsgBoxes();

// Replaces the clock behind zeb_osNowSec (seconds since the epoch). An empty function restores
// the real clock (gettimeofday).
void zeb_osSetNowSecFunction(std::function<double()> clock);

// Receives every line given to zeb_osLog, as the UTF-8 text that would go to standard error
// (without the tag), instead of standard error: while a hook is set, the log and the boxes that
// cannot be shown write nothing there. An empty function removes the hook.
void zeb_osSetLogHook(std::function<void(const std::string& utf8Line)> hook);

// Replaces how a page is opened (default: the system browser through SDL, where a real window
// exists; headless, the page is only logged). Only web links reach it. An empty function restores
// the default.
void zeb_osSetOpenURLFunction(std::function<void(const std::string& url)> open);
// Every page the OS layer was asked to open and did, oldest first (the most recent 256).
const std::vector<std::string>& zeb_osRecordedOpenedURLs();
void zeb_osClearRecordedOpenedURLs();

// Where the last shared screenshot was saved ("" before the first).
std::string zeb_osLastScreenshotPath();

// One dialog with choices as the OS layer was asked to show it (rate prompt, promotion).
struct ZebOsDialogRecord {
    std::wstring title;
    std::wstring text;
    std::vector<std::wstring> buttons;  // left to right
    std::string url;                    // the page its first button opens (UTF-8)
    int cancel = -1;                    // the button Escape chooses
};
// Every dialog since the last clear, oldest first (the most recent 256).
const std::vector<ZebOsDialogRecord>& zeb_osRecordedDialogs();
void zeb_osClearRecordedDialogs();
// Answers dialogs instead of the user: returns the index of the chosen button, or -1 for a
// dialog closed without a choice. An empty function restores the default: the user answers in
// the presenter's layer in a real window (later, while the game goes on); headless, every dialog
// is closed without a choice.
void zeb_osSetDialogAnswerFunction(std::function<int(const ZebOsDialogRecord& dialog)> answer);

// Lets the presenter show questions and notices without a real display too (tests that look at the
// in-game layer headless). Off by default.
void zeb_osSetPresentWithoutDisplay(bool present);

// A short line that fades by itself in the window (where a screenshot went); logged, and printed
// on standard error where no window shows it. Every one since the last clear, oldest first.
void zeb_osToast(const std::wstring& text);
const std::vector<std::wstring>& zeb_osRecordedToasts();
void zeb_osClearRecordedToasts();

// The app facts the desktop reports (the phone's Java side knows its own): the app id (package
// name), its title and its version. They start as the build's (BLOCKGRIN_PACKAGE_ID, the store
// title and the project version).
void zeb_osSetAppFacts(const std::string& appId, const std::string& title, const std::string& version);
// For tests: the build's app facts again.
void zeb_osResetAppFactsForTests();

// The device id: a random identifier made on first use and kept in the data folder as
// "device-id" (never taken from the hardware).
std::string zeb_osDesktopDeviceIdFile();
