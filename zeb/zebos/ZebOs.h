#pragma once
// The operating-system layer of the framework: the few services the framework takes from the
// platform. Each platform (zebos/desktop, zebos/android) supplies the same functions.

#include <string>

// Shows a message box with a title and a text (both Unicode, UTF-16 code units per element).
// Returns once the box is closed, or at once where no box can be shown.
void zeb_osMsgBox(const std::wstring& title, const std::wstring& text);

// Writes one line of text to the platform log, as UTF-8, with the tag "ZEB".
void zeb_osLog(const std::wstring& text);

// Wall-clock time: seconds since the epoch, with the microseconds as the fraction.
double zeb_osNowSec();

// The clock the framework's timers read (the ad and heartbeat timers, the random seed).
// Returns zeb_osNowSec().
double zeb_timeNowSec();

// Opens a page (a developer, store or privacy page) in the browser or store.
void zeb_osShowMoreAppsPage(const std::string& url);
// Shares a screenshot of the current frame with the text (GBK).
void zeb_osShareScreen(const std::string& text);

// ---- Shared by every platform (zebos/ZebOsShared.cpp) -----------------------------------------

// True for an http:// or https:// link (scheme in any case) with a host and without spaces or
// control characters: the only links a page from outside is opened with.
bool zeb_osIsWebURL(const std::string& url);
