// The operating-system layer on the desktop: SDL message boxes, the log on standard error, the
// wall clock through a replaceable function.

#include "zeb/zebos/ZebOs.h"
#include "zeb/zebos/desktop/ZebOsDesktop.h"

#include "engine/io/FileUtils.h"
#include "engine/render/Image.h"
#include "zeb/platform/ZebText.h"
#include "zeb/publish/ZebShare.h"

#include <SDL.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <utility>

namespace {

// Runs the operating-system layer through SDL and POSIX calls, with a replaceable function in
// front of the clock, the log, the dialogs and the opening of pages. Boxes, dialogs and opened
// pages are first recorded in bounded lists, then handed to the replacement if there is one, to
// SDL if a real window exists, and otherwise to the log. Message boxes have no replacement of
// their own, only the record. All of this state is global and unlocked, so it relies on the
// layer's main-thread rule.
constexpr std::size_t kMaxRecordedBoxes = 256;

// Borrowed, not owned. While it is null, boxes go over the window of the current GL context.
SDL_Window* msgBoxWindow = nullptr;
std::vector<ZebOsMsgBoxRecord> recordedBoxes;
// An empty function means the system clock.
std::function<double()> nowSecFunction;
std::function<void(const std::string&)> logHook;

ZebOsTime systemNow() {
    timeval now{};
    gettimeofday(&now, nullptr);
    ZebOsTime time;
    time.seconds = static_cast<long long>(now.tv_sec);
    time.microseconds = static_cast<int>(now.tv_usec);
    return time;
}

// A clock given as a double (a test's) back to whole seconds and microseconds. A double of this
// size holds the microsecond to well under half a microsecond, so rounding gives back exactly
// the microseconds it was made from (truncating would turn .880000 into .879999).
ZebOsTime splitSeconds(double now) {
    ZebOsTime time;
    time.seconds = static_cast<long long>(std::floor(now));
    long long micro = std::llround((now - std::floor(now)) * 1e6);
    if (micro >= 1000000) {
        ++time.seconds;
        micro -= 1000000;
    }
    time.microseconds = static_cast<int>(micro);
    return time;
}

// Whether the program shows a real window (video up, not a headless driver): only then may it
// show dialogs that wait for the user or start a browser.
bool hasRealDisplay() {
    // The driver is asked for only once video is up, and its name can still be null.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver != nullptr && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
}

// The window a box can be shown over, or null when there is none (no video, or a headless
// driver, where a box could never be closed).
SDL_Window* windowForBox() {
    if (!hasRealDisplay()) return nullptr;
    return msgBoxWindow != nullptr ? msgBoxWindow : SDL_GL_GetCurrentWindow();
}

template <typename T>
void keepRecent(std::vector<T>& records, T record) {
    // Dropping the oldest entry first keeps the list at 256. The test for equality is enough
    // because every append goes through here.
    if (records.size() == kMaxRecordedBoxes) records.erase(records.begin());
    records.push_back(std::move(record));
}

std::vector<std::string> openedUrls;
std::function<void(const std::string&)> openURLFunction;
std::string lastScreenshotPath;

bool isDirectory(const std::string& path) {
    // stat follows symbolic links, so a link to a folder counts as a folder.
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string withSlash(std::string path) {
    // Callers append a file name directly, so the slash has to be there; an empty path stays empty
    // and does not become the root.
    if (!path.empty() && path.back() != '/') path += '/';
    return path;
}

// The user's pictures folder: XDG_PICTURES_DIR from the environment when it names an existing
// folder by an absolute path, else from the XDG user-dirs file (XDG_PICTURES_DIR="$HOME/Pictures");
// "" when neither names one.
std::string xdgPicturesFolder() {
    const char* fromEnvironment = std::getenv("XDG_PICTURES_DIR");
    if (fromEnvironment != nullptr && fromEnvironment[0] == '/' && isDirectory(fromEnvironment))
        return withSlash(fromEnvironment);
    const char* home = std::getenv("HOME");
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    std::string config;
    if (configHome != nullptr && configHome[0] == '/') {
        config = configHome;
    } else if (home != nullptr && home[0] == '/') {
        config = std::string(home) + "/.config";
    } else {
        return "";
    }
    std::ifstream file(config + "/user-dirs.dirs");
    std::string line;
    while (std::getline(file, line)) {
        const std::string key = "XDG_PICTURES_DIR=";
        if (line.compare(0, key.size(), key) != 0) continue;
        std::string value = line.substr(key.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        if (value.compare(0, 5, "$HOME") == 0) {
            if (home == nullptr) return "";
            value = std::string(home) + value.substr(5);
        }
        return value.size() > 1 && value[0] == '/' && isDirectory(value) ? withSlash(value) : "";
    }
    return "";
}

// A new file name in the folder for a screenshot taken now.
std::string screenshotPath(const std::string& folder) {
    // Uses the layer's clock, so a replaced clock also decides the file name.
    const std::time_t now = static_cast<std::time_t>(zeb_osNowSec());
    std::tm local {};
    localtime_r(&now, &local);
    char stamp[32];
    // Four-digit years give 15 characters plus the terminator, well within the 32.
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::string path = folder + "screenshot-" + stamp + ".png";
    // Two shots in the same second would share a name, so the second gets "-2", the next "-3" and
    // so on; the bound keeps the loop finite.
    for (int n = 2; ::access(path.c_str(), F_OK) == 0 && n < 1000; ++n)
        path = folder + "screenshot-" + stamp + "-" + std::to_string(n) + ".png";
    return path;
}

std::vector<ZebOsDialogRecord> dialogs;
std::function<int(const ZebOsDialogRecord&)> dialogAnswer;

// Shows a dialog and returns the chosen button (-1: closed without a choice).
int askUser(ZebOsDialogRecord dialog) {
    // Recorded before any answer, so a dialog that nobody could see still shows up in the list.
    keepRecent(dialogs, dialog);
    // The replacement is asked even without a window, and its return value is used unchecked as
    // the button index.
    if (dialogAnswer) return dialogAnswer(dialog);
    SDL_Window* window = windowForBox();
    if (window == nullptr) {
        zeb_osLog(L"dialog [" + dialog.title + L"] " + dialog.text + L" (no window: closed)");
        return -1;
    }
    const std::string title = zeb_wcharToUtf8(dialog.title);
    const std::string text = zeb_wcharToUtf8(dialog.text);
    std::vector<std::string> labels;
    // All labels are converted before the buttons are built: the buttons point into these strings,
    // and a growing vector could move them.
    for (const std::wstring& label : dialog.buttons) labels.push_back(zeb_wcharToUtf8(label));
    std::vector<SDL_MessageBoxButtonData> buttons;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        Uint32 flags = 0;
        if (i == 0) flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        if (i + 1 == labels.size()) flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        // The button id is its index in the list, which is the number the callers compare with.
        buttons.push_back({flags, static_cast<int>(i), labels[i].c_str()});
    }
    const SDL_MessageBoxData data{SDL_MESSAGEBOX_INFORMATION | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT, window,
                                  title.c_str(), text.c_str(), static_cast<int>(buttons.size()), buttons.data(),
                                  nullptr};
    // Stays -1 if the box is closed without a button.
    int chosen = -1;
    if (SDL_ShowMessageBox(&data, &chosen) != 0) return -1;
    return chosen;
}

// The text broken at spaces into lines of at most `width` bytes (a longer word keeps its line):
// a message box is as wide as its longest line.
std::string wrapped(const std::string& text, std::size_t width) {
    std::string out;
    std::size_t lineLength = 0;
    for (const std::string& word : zeb_stringSplit(text, " ")) {
        // The 1 is the space that would join the word. At width 48, a line of 44 bytes takes a
        // 3-byte word (48), while one of 45 starts a new line (49).
        if (lineLength > 0 && lineLength + 1 + word.size() > width) {
            out += '\n';
            lineLength = 0;
        } else if (lineLength > 0) {
            out += ' ';
            // The space counts towards the line as well, or later words would overrun the width.
            ++lineLength;
        }
        out += word;
        lineLength += word.size();
    }
    return out;
}

}  // namespace

void zeb_osRate(const std::string& name, const std::string& url) {
    const std::wstring app = zeb_gbkToWchar(name);
    const int choice = askUser({L"Rate " + app,
                                L"Enjoying " + app + L"?\nPlease rate it in the store.",
                                {L"Rate now", L"Later", L"Never"},
                                zeb_gbkToUtf8(url)});
    // The numbers follow the label order above: 0 opens the store page and 2 stops the prompt,
    // while 1 and -1 do nothing.
    if (choice == 0) zeb_osShowMoreAppsPage(zeb_gbkToUtf8(url));
    if (choice == 2) zeb_setNeverRate();
}

void zeb_osConfirmURL(const std::string& title, const std::string& text, const std::string& url,
                      const std::string& yes, const std::string& no) {
    const int choice = askUser({zeb_gbkToWchar(title), zeb_gbkToWchar(text), {zeb_gbkToWchar(yes), zeb_gbkToWchar(no)},
                                zeb_gbkToUtf8(url)});
    // Only the first button acts. The link is checked in zeb_osShowMoreAppsPage, after the dialog.
    if (choice == 0) zeb_osShowMoreAppsPage(zeb_gbkToUtf8(url));
}

// No ad network runs on the desktop: nothing is ever loaded or on screen.
bool zeb_osIsShowingChartboost() { return false; }
bool zeb_osIsShowingAdmob() { return false; }
bool zeb_osCanShowCB() { return false; }
bool zeb_osCanShowAdmob() { return false; }
// Nothing to do, as zeb_osCanShowCB above always answers no.
void zeb_osShowCB() {}
void zeb_osShowAdmob() {}

void zeb_osShowMoreAppsPage(const std::string& url) {
    // The check comes before the recording, so a refused link appears only in the log.
    if (!zeb_osIsWebURL(url)) {
        zeb_osLog(L"page not opened, not a web link: " + zeb_utf8ToWchar(url));
        return;
    }
    keepRecent(openedUrls, url);
    // A replacement takes over completely: no browser is started, even with a real window.
    if (openURLFunction) {
        openURLFunction(url);
    } else if (hasRealDisplay()) {
        if (SDL_OpenURL(url.c_str()) != 0) zeb_osLog(L"could not open " + zeb_utf8ToWchar(url));
    } else {
        zeb_osLog(L"open page " + zeb_utf8ToWchar(url));
    }
}

void zeb_osShareScreen(const std::string& text) {
    engine::Image* image = zeb_osCaptureScreen();
    if (image == nullptr) {
        zeb_msgBoxUTF8("Share", "There is no picture of the game to save yet.");
        return;
    }
    std::string folder = xdgPicturesFolder();
    // The game's own writable folder serves when no pictures folder is configured or the
    // configured one does not exist.
    if (folder.empty()) folder = withSlash(engine::FileUtils::instance().getWritablePath());
    const std::string path = screenshotPath(folder);
    if (!image->saveToFile(path)) {
        zeb_msgBoxUTF8("Share", "The screenshot could not be saved as %s.", path.c_str());
        return;
    }
    // Set only after a successful save, so a failure leaves the previous path in place.
    lastScreenshotPath = path;
    const std::string textUtf8 = zeb_gbkToUtf8(text);
    // The display test runs first, so a headless run leaves the clipboard alone.
    const bool onClipboard = hasRealDisplay() && SDL_SetClipboardText(textUtf8.c_str()) == 0;
    // The path and the text are passed as arguments, so a percent sign in them is not read as a
    // format.
    zeb_msgBoxUTF8("Screenshot saved", "The screenshot is saved as\n%s\n\n%s%s", path.c_str(), wrapped(textUtf8, 48).c_str(),
                   onClipboard ? "\n\n(The text is on the clipboard.)" : "");
}

void zeb_osMsgBox(const std::wstring& title, const std::wstring& text) {
    keepRecent(recordedBoxes, ZebOsMsgBoxRecord{title, text});

    const std::string titleUtf8 = zeb_wcharToUtf8(title);
    const std::string textUtf8 = zeb_wcharToUtf8(text);
    SDL_Window* window = windowForBox();
    // A failure of SDL to show the box is treated like a missing window, so the text still reaches
    // the log.
    if (window == nullptr ||
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, titleUtf8.c_str(), textUtf8.c_str(), window) != 0) {
        zeb_osLog(L"message box [" + title + L"] " + text);
        // A user running from a terminal sees what the box would have said.
        if (!logHook) {
            const std::string shown = "blockgrin: " + titleUtf8 + ": " + textUtf8 + "\n";
            std::fwrite(shown.data(), 1, shown.size(), stderr);
        }
    }
}

void zeb_osLog(const std::wstring& text) {
    std::string line = zeb_wcharToUtf8(text);
    // Trailing line ends are stripped so that the hook gets the bare line and standard error
    // exactly one newline.
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
        line.pop_back();
    }
    if (logHook) {
        logHook(line);
        return;
    }
    const std::string tagged = "ZEB: " + line + "\n";
    std::fwrite(tagged.data(), 1, tagged.size(), stderr);
}

ZebOsTime zeb_osNowTime() { return nowSecFunction ? splitSeconds(nowSecFunction()) : systemNow(); }

double zeb_osNowSec() {
    return nowSecFunction ? nowSecFunction() : systemNow().asSeconds();
}

double zeb_timeNowSec() { return zeb_osNowSec(); }

void zeb_osSetMsgBoxWindow(void* sdlWindow) { msgBoxWindow = static_cast<SDL_Window*>(sdlWindow); }

// Returns the live list, not a copy: later boxes and clearing change what the caller sees.
const std::vector<ZebOsMsgBoxRecord>& zeb_osRecordedMsgBoxes() { return recordedBoxes; }

void zeb_osClearRecordedMsgBoxes() { recordedBoxes.clear(); }

void zeb_osSetNowSecFunction(std::function<double()> clock) { nowSecFunction = std::move(clock); }

// A hook receives lines without the "ZEB: " tag and replaces standard error; an empty function
// brings it back.
void zeb_osSetLogHook(std::function<void(const std::string&)> hook) { logHook = std::move(hook); }

void zeb_osSetOpenURLFunction(std::function<void(const std::string&)> open) { openURLFunction = std::move(open); }

const std::vector<std::string>& zeb_osRecordedOpenedURLs() { return openedUrls; }

void zeb_osClearRecordedOpenedURLs() { openedUrls.clear(); }

// Empty until a first screenshot has been saved.
std::string zeb_osLastScreenshotPath() { return lastScreenshotPath; }

const std::vector<ZebOsDialogRecord>& zeb_osRecordedDialogs() { return dialogs; }

void zeb_osClearRecordedDialogs() { dialogs.clear(); }

// The function must return a button index, or -1 for a dialog closed without a choice; an empty
// function restores the real boxes.
void zeb_osSetDialogAnswerFunction(std::function<int(const ZebOsDialogRecord&)> answer) {
    dialogAnswer = std::move(answer);
}
