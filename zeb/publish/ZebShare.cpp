/*
 * Remembers per app version that rating was declined, and builds the share text from the
 * registered store name and link. The text is only complete once the registration has run.
 */
#include "zeb/publish/ZebShare.h"

#include "engine/io/SettingsStore.h"
#include "zeb/platform/ZebText.h"
#include "zeb/publish/ZebCallback.h"
#include "zeb/zebos/ZebOs.h"

namespace {

// The never-rate flag's key: the app version (UTF-8) followed by "NeverRate", so that each new
// version asks again.
std::string neverRateKey() { return zeb_wcharToUtf8(zeb_platform_get_app_version()) + "NeverRate"; }

}  // namespace

bool zeb_isNeedRate() { return !engine::SettingsStore::instance().getBoolForKey(neverRateKey(), false); }

void zeb_setNeverRate() {
    engine::SettingsStore& store = engine::SettingsStore::instance();
    // The flag means declined, so zeb_isNeedRate() returns its negation.
    store.setBoolForKey(neverRateKey(), true);
    store.flush();
}

void zeb_osShowRate() { zeb_osRate(zeb_get_app_name(), zeb_get_app_url()); }

std::string zeb_shareGetText() {
    const std::string name = zeb_get_share_name();
    const std::string url = zeb_get_share_url();
    // One missing value is enough to refuse, as the sentence needs both.
    if (name.empty() || url.empty()) {
        const char* message = "please call zeb_set_share_url_android() or zeb_set_share_url_iphone() first.";
        zeb_msgBox(message, "%s", message);
        return "please call first!";
    }
    return "Check out " + name + " on Google Play! " + url;
}

void zeb_shareScreen() {
    // Has to come before zeb_shareGetText(), which reads the name and link that the registration
    // supplies.
    zeb_call_callback();
    zeb_osShareScreen(zeb_shareGetText());
}

void zeb_shareScreenText(const std::string& text) { zeb_osShareScreen(text); }

void zeb_shareSetAppStore(const char* /*name*/, const char* /*url*/) {}
void zeb_shareSetGooglePlay(const char* /*name*/, const char* /*url*/) {}
