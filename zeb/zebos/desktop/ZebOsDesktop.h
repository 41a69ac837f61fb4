#pragma once
// Desktop-only parts of the operating-system layer: the window a message box belongs to, and
// what tests use to observe message boxes and log lines and to set the clock.

#include <functional>
#include <string>
#include <vector>

// The window message boxes are shown over (an SDL_Window*, passed as void* so this header needs no
// SDL). Null (the default) means: use the window of the current GL context, if any.
void zeb_osSetMsgBoxWindow(void* sdlWindow);

// One message box as the OS layer was asked to show it.
struct ZebOsMsgBoxRecord {
    std::wstring title;
    std::wstring text;
};

// Every message box since the last clear, oldest first (the most recent 256 are kept). Boxes are
// recorded whether or not they could be shown; without a window they are only logged.
const std::vector<ZebOsMsgBoxRecord>& zeb_osRecordedMsgBoxes();
void zeb_osClearRecordedMsgBoxes();

// Replaces the clock behind zeb_osNowSec (seconds since the epoch). An empty function restores
// the real clock (gettimeofday).
void zeb_osSetNowSecFunction(std::function<double()> clock);

// Receives every line given to zeb_osLog, as the UTF-8 text written to standard error (without
// the tag). An empty function removes the hook. Standard error gets the line either way.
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
