/*
 * Collects the app's store name, store link and ad identifiers once and hands out copies of them.
 * The getters, apart from the one for the build's AdMob constant, first go through
 * zeb_call_callback(), which lets the app fill the values through the setters and then reports the
 * empty ones. One lock guards the flag and the four strings, and it is held for the whole
 * registration, so a reader on another thread waits until the values are complete.
 */
#include "zeb/publish/ZebCallback.h"

#include <mutex>

#include "zeb/platform/ZebText.h"
#include "zeb/publish/ZebMoreApps.h"

// The AdMob unit id of the build, scrambled base64 text of 52 characters. A build sets its own with
// -DZEB_CONFIG_ADMOB_ID="...".
#ifndef ZEB_CONFIG_ADMOB_ID
#define ZEB_CONFIG_ADMOB_ID "gIVYk6mwdL7KvpCaoaivtr3Ey9LZ4Ofu9fwEChIZUmNtaHd6jIqW"
#endif

namespace {

// Recursive, so that zeb_callback() may itself read a value without waiting for itself.
std::recursive_mutex registrationLock;
// Set before the app's callback runs, so on the thread that holds the lock it can also mean a
// registration still in progress.
bool registered = false;

std::string storeName;
std::string storeUrl;
std::string chartboostId;
std::string chartboostSignature;

std::string orEmpty(const char* text) { return text ? text : ""; }

void reportEmpty(const std::string& value, int index) {
    if (!value.empty()) return;
    const std::string title = zeb_format("需要创建有内容的zeb_callback()函数 %d", index);
    zeb_msgBoxUTF8(title.c_str(), "%s", "需要创建有内容的zeb_callback()函数");
}

// Takes a reference so that the copy is made here, under the lock; a by-value parameter would copy
// the string before the lock is held.
std::string locked(const std::string& value) {
    std::lock_guard<std::recursive_mutex> guard(registrationLock);
    return value;
}

}  // namespace

void zeb_set_share_url_android(const char* name, const char* url) {
    const std::string link = orEmpty(url);
    if (link.find("details?id=") == std::string::npos) {
        zeb_msgBox("ERROR", "Need Google Play URL. Invalid URL: %s", link.c_str());
        return;
    }
    std::lock_guard<std::recursive_mutex> guard(registrationLock);
    storeName = orEmpty(name);
    storeUrl = link;
}

void zeb_set_android_admob(const char* id, const char* signature) {
    std::lock_guard<std::recursive_mutex> guard(registrationLock);
    chartboostId = orEmpty(id);
    chartboostSignature = orEmpty(signature);
}

void zeb_set_share_url_iphone(const char* /*name*/, const char* /*url*/) {}
void zeb_set_iphone_admob(const char* /*id*/, const char* /*signature*/) {}

void zeb_call_callback() {
    std::lock_guard<std::recursive_mutex> guard(registrationLock);
    if (registered) return;
    // Must be set before zeb_callback() runs: the lock is recursive, so a getter called from
    // inside the callback gets back in here and would start the registration again without end.
    // Such a getter sees what has been stored so far.
    registered = true;
    zeb_osCreateMoreAppsURL();
    zeb_callback();
    reportEmpty(storeName, 1);
    reportEmpty(storeUrl, 2);
    reportEmpty(zeb_get_admob_key(), 3);
    reportEmpty(chartboostId, 4);
    reportEmpty(chartboostSignature, 5);
}

std::string zeb_get_app_name() {
    zeb_call_callback();
    const std::string name = locked(storeName);
    return name.empty() ? zeb_utf8ToGbk("游戏名称") : name;
}

std::string zeb_get_app_url() {
    zeb_call_callback();
    const std::string url = locked(storeUrl);
    return url.empty() ? zeb_utf8ToGbk("游戏网址") : url;
}

std::string zeb_get_cb_key() {
    zeb_call_callback();
    return locked(chartboostId);
}

std::string zeb_get_cb_sign() {
    zeb_call_callback();
    return locked(chartboostSignature);
}

std::string zeb_get_admob_key() { return ZEB_CONFIG_ADMOB_ID; }

void zeb_callbackResetForTests() {
    std::lock_guard<std::recursive_mutex> guard(registrationLock);
    registered = false;
    storeName.clear();
    storeUrl.clear();
    chartboostId.clear();
    chartboostSignature.clear();
}

std::string zeb_get_share_name() {
    zeb_call_callback();
    return locked(storeName);
}

std::string zeb_get_share_url() {
    zeb_call_callback();
    return locked(storeUrl);
}
