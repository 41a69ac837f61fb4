#pragma once
// The app's publishing values: store name and link, ad identifiers. The app supplies
// zeb_callback(), which hands them over through the setters below; the framework runs it once,
// through zeb_call_callback(), before any of the values is read.
//
// zeb_call_callback() may be reached from any thread (the Java side's entry points run on its UI
// thread): the registration runs once, under a lock, and every reader waits for it to complete.
// Narrow texts are GBK.

#include <string>

// Supplied by the app: calls zeb_set_share_url_android and zeb_set_android_admob (and may call the
// two setters of the other platform, which do nothing here). C linkage: the one function the
// framework takes from the app above it has a plain symbol, "zeb_callback", that a link line can
// name.
extern "C" void zeb_callback();

// Stores the store name and link. A link without "details?id=" is refused with the message box
// "ERROR" / "Need Google Play URL. Invalid URL: <link>", and then nothing is stored, the name
// neither.
void zeb_set_share_url_android(const char* name, const char* url);
// Stores the two ad-network identifiers (scrambled base64 text, stored as given).
void zeb_set_android_admob(const char* id, const char* signature);
// The other platform's setters: no effect here.
void zeb_set_share_url_iphone(const char* name, const char* url);
void zeb_set_iphone_admob(const char* id, const char* signature);

// Once per process, under the lock: builds the more-apps link, runs zeb_callback(), then shows one
// message box for each value left empty (store name, store link, AdMob id, Chartboost id,
// Chartboost signature), titled "需要创建有内容的zeb_callback()函数 1" to "... 5".
void zeb_call_callback();

// The values, each after zeb_call_callback(): the store name or "游戏名称" (GBK) when empty, the
// store link or "游戏网址" when empty, and the two identifiers as stored.
std::string zeb_get_app_name();
std::string zeb_get_app_url();
std::string zeb_get_cb_key();
std::string zeb_get_cb_sign();
// The AdMob unit id, a constant of the build (scrambled base64 text); does not run the registration.
std::string zeb_get_admob_key();

// For tests: forgets the registration and the values, so the next reader registers again.
void zeb_callbackResetForTests();
// The store name and link as registered ("" before, or when refused).
std::string zeb_get_share_name();
std::string zeb_get_share_url();
