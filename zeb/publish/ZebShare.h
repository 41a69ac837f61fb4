#pragma once
// The once-per-version rate prompt and sharing a screenshot of the game. Main thread only.

#include <string>

// ---- Rate -----------------------------------------------------------------------------------

// True unless the user declined rating this version (the settings-store flag under the app
// version followed by "NeverRate"; a missing flag reads as false).
bool zeb_isNeedRate();
// Records that the user declined rating this version and flushes the settings store.
void zeb_setNeverRate();
// Offers the rate prompt for the app's store name and link.
void zeb_osShowRate();

// ---- Share ----------------------------------------------------------------------------------

// "Check out <store name> on Google Play! <store link>" (GBK). Without both values registered:
// shows a message box and returns "please call first!".
std::string zeb_shareGetText();
// Runs the registration, then shares a screenshot of the current frame with zeb_shareGetText().
void zeb_shareScreen();
// Shares a screenshot of the current frame with the given text (GBK).
void zeb_shareScreenText(const std::string& text);
// The other stores' share settings: no effect on this platform.
void zeb_shareSetAppStore(const char* name, const char* url);
void zeb_shareSetGooglePlay(const char* name, const char* url);
