// The app's publishing identity, handed to the framework when it first reads a publishing value.
// The framework declares zeb_callback() and calls it; the app is the one place that defines it.

#include "game/app/AppConfig.h"
#include "zeb/publish/ZebCallback.h"

void zeb_callback() {
    zeb_set_share_url_android(BLOCKGRIN_STORE_TITLE, BLOCKGRIN_STORE_URL);
    zeb_set_android_admob(BLOCKGRIN_ANDROID_AD_ID, BLOCKGRIN_ANDROID_AD_SIGNATURE);
    zeb_set_share_url_iphone(BLOCKGRIN_STORE_TITLE, BLOCKGRIN_IPHONE_STORE_URL);
    zeb_set_iphone_admob(BLOCKGRIN_IPHONE_AD_ID, BLOCKGRIN_IPHONE_AD_SIGNATURE);
}
