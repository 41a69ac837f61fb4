#pragma once
// The operating-system layer of the framework: the few services the framework takes from the
// platform. Each platform (zebos/desktop, zebos/android) supplies the same functions; the ones in
// zebos/ZebOsShared.cpp are the same everywhere. Narrow texts are GBK unless a comment says
// otherwise. Main thread only.

#include <string>

namespace engine {
class Image;
}

// ---- Messages, log, clock ---------------------------------------------------------------------

// Shows a message box with a title and a text (both Unicode, UTF-16 code units per element).
// Returns once the box is closed, or at once where no box can be shown.
void zeb_osMsgBox(const std::wstring& title, const std::wstring& text);

// Writes one line of text to the platform log, as UTF-8, with the tag "ZEB".
void zeb_osLog(const std::wstring& text);

// Wall-clock time as the system clock gives it: whole seconds since the epoch and the
// microseconds of the current second (0-999999).
struct ZebOsTime {
    long long seconds = 0;
    int microseconds = 0;
    // The same time as seconds with the microseconds as the fraction.
    double asSeconds() const { return static_cast<double>(seconds) + static_cast<double>(microseconds) / 1e6; }
};
ZebOsTime zeb_osNowTime();

// Wall-clock time: seconds since the epoch, with the microseconds as the fraction
// (zeb_osNowTime as one number).
double zeb_osNowSec();

// The clock the framework's timers read (the ad and heartbeat timers, the random seed).
// Returns zeb_osNowSec().
double zeb_timeNowSec();

// A calendar time of zeb_osNowTime(), in UTC or local time; the millisecond is its microseconds
// divided by 1000.
struct ZebDateTime {
    int year = 0;
    int month = 0;   // 1-12
    int day = 0;     // 1-31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
    int timezoneMinutesWest = 0;  // minutes west of UTC (0 for UTC)
    double epochSec = 0;
    bool utc = false;
};
ZebDateTime zeb_osGetDateTime(bool utc);

// ---- Dialogs and pages ------------------------------------------------------------------------

// The rate prompt for the app (store name, store link). Its "never" choice calls zeb_setNeverRate.
void zeb_osRate(const std::string& name, const std::string& url);
// A two-button dialog that opens the URL when the first button is chosen.
void zeb_osConfirmURL(const std::string& title, const std::string& text, const std::string& url,
                      const std::string& yes, const std::string& no);
// Opens a page (a developer, store or privacy page) in the browser or store.
void zeb_osShowMoreAppsPage(const std::string& url);
// Shares a screenshot of the current frame with the text.
void zeb_osShareScreen(const std::string& text);

// ---- Interstitial ads -------------------------------------------------------------------------

bool zeb_osIsShowingChartboost();
bool zeb_osIsShowingAdmob();
bool zeb_osCanShowCB();
bool zeb_osCanShowAdmob();
void zeb_osShowCB();
void zeb_osShowAdmob();

// ---- Device and app facts (reported with the heartbeat) ---------------------------------------

std::wstring zeb_platform_get_app_id();
std::wstring zeb_platform_get_device_id();
std::wstring zeb_platform_get_device_manufacturer();
std::wstring zeb_platform_get_device_model();
std::wstring zeb_platform_get_exe_file();
std::wstring zeb_platform_get_app_title();
std::wstring zeb_platform_get_app_version();
std::wstring zeb_platform_get_os_type();
std::wstring zeb_platform_get_os_version();
std::wstring zeb_platform_get_lang();
std::wstring zeb_platform_get_country();
std::wstring zeb_platform_get_timezone_minute();
std::wstring zeb_platform_get_localedate();
std::wstring zeb_platform_get_localetime();
std::wstring zeb_platform_get_localeweekday();

// ---- Shared by every platform (zebos/ZebOsShared.cpp) -----------------------------------------

// True for an http:// or https:// link (scheme in any case) with a host and without spaces or
// control characters: the only links a page from outside is opened with.
bool zeb_osIsWebURL(const std::string& url);

// The last drawn frame at half its size: rows top first, each 2x2 block of pixels averaged per
// channel as (a + b + c + d + 2) / 4 (an odd last row or column is dropped). Autoreleased; null
// when no frame can be read.
engine::Image* zeb_osCaptureHalfScreen();
// The last drawn frame at full size (rows top first); autoreleased, null when none can be read.
engine::Image* zeb_osCaptureScreen();
// The half-size reduction of RGBA pixels (4 bytes each, rows of `width`), as described above.
void zeb_osHalveRgba(const unsigned char* rgba, int width, int height, unsigned char* out);
