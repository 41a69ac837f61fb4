#include "zeb/publish/ZebShare.h"

#include "zeb/platform/ZebText.h"
#include "zeb/publish/ZebCallback.h"
#include "zeb/zebos/ZebOs.h"

// First form: the never-rate flag and the prompt come next.
bool zeb_isNeedRate() { return false; }
void zeb_setNeverRate() {}
void zeb_osShowRate() {}

std::string zeb_shareGetText() {
    return "Check out " + zeb_get_app_name() + " on Google Play! " + zeb_get_app_url();
}

void zeb_shareScreen() {
    zeb_call_callback();
    zeb_osShareScreen(zeb_shareGetText());
}

void zeb_shareScreenText(const std::string& text) { zeb_osShareScreen(text); }

void zeb_shareSetAppStore(const char* /*name*/, const char* /*url*/) {}
void zeb_shareSetGooglePlay(const char* /*name*/, const char* /*url*/) {}
