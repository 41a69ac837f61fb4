// The operating-system layer on the desktop: SDL message boxes, the log on standard error, the
// wall clock through a replaceable function.

#include "zeb/zebos/ZebOs.h"
#include "zeb/zebos/desktop/ZebOsDesktop.h"

#include "zeb/platform/ZebText.h"

#include <SDL.h>
#include <sys/time.h>

#include <cstdio>
#include <cstring>
#include <utility>

namespace {

constexpr std::size_t kMaxRecordedBoxes = 256;

SDL_Window* msgBoxWindow = nullptr;
std::vector<ZebOsMsgBoxRecord> recordedBoxes;
std::function<double()> nowSecFunction;
std::function<void(const std::string&)> logHook;

double systemNowSec() {
    timeval now{};
    gettimeofday(&now, nullptr);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_usec) / 1e6;
}

// The window a box can be shown over, or null when there is none (no video, or a headless
// driver, where a box could never be closed).
SDL_Window* windowForBox() {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        return nullptr;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) {
        return nullptr;
    }
    return msgBoxWindow != nullptr ? msgBoxWindow : SDL_GL_GetCurrentWindow();
}

}  // namespace

void zeb_osMsgBox(const std::wstring& title, const std::wstring& text) {
    if (recordedBoxes.size() == kMaxRecordedBoxes) {
        recordedBoxes.erase(recordedBoxes.begin());
    }
    recordedBoxes.push_back({title, text});

    const std::string titleUtf8 = zeb_wcharToUtf8(title);
    const std::string textUtf8 = zeb_wcharToUtf8(text);
    SDL_Window* window = windowForBox();
    if (window == nullptr ||
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, titleUtf8.c_str(), textUtf8.c_str(), window) != 0) {
        zeb_osLog(L"message box [" + title + L"] " + text);
    }
}

void zeb_osLog(const std::wstring& text) {
    std::string line = zeb_wcharToUtf8(text);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
        line.pop_back();
    }
    if (logHook) {
        logHook(line);
    }
    const std::string tagged = "ZEB: " + line + "\n";
    std::fwrite(tagged.data(), 1, tagged.size(), stderr);
}

double zeb_osNowSec() { return nowSecFunction ? nowSecFunction() : systemNowSec(); }

double zeb_timeNowSec() { return zeb_osNowSec(); }

void zeb_osSetMsgBoxWindow(void* sdlWindow) { msgBoxWindow = static_cast<SDL_Window*>(sdlWindow); }

const std::vector<ZebOsMsgBoxRecord>& zeb_osRecordedMsgBoxes() { return recordedBoxes; }

void zeb_osClearRecordedMsgBoxes() { recordedBoxes.clear(); }

void zeb_osSetNowSecFunction(std::function<double()> clock) { nowSecFunction = std::move(clock); }

void zeb_osSetLogHook(std::function<void(const std::string&)> hook) { logHook = std::move(hook); }
