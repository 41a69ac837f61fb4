// The operating-system layer on the phone: every service through the Java side's ZebUtil.

#include <sys/time.h>

#include <cstdio>

#include "engine/render/Image.h"
#include "zeb/platform/ZebText.h"
#include "zeb/zebos/ZebOs.h"
#include "zeb/zebos/android/zeb_jni.h"

namespace {

// Forwards each dialog, page, ad and device query to a Java method of ZebUtil, found by its name
// and by a signature made only of Strings. Texts are widened before they cross, from GBK or UTF-8
// depending on the function, and results come back as a boolean, a String or nothing. The clock
// and the log are the exceptions and stay in native code. Since the bridge gives false or an empty
// string when a call fails, callers here see a failure as a plain "no" or an empty fact.
std::wstring gbk(const std::string& text) { return zeb_gbkToWchar(text); }

// The empty list makes the descriptor "()Z", so the Java method must take nothing and return
// boolean. Without a ZebUtil instance, or after a Java exception, the answer is false.
bool callBool(const char* name) { return zeb_callJavaBool(name, {}); }

}  // namespace

// ---- Messages, log, clock ---------------------------------------------------------------------

void zeb_osMsgBox(const std::wstring& title, const std::wstring& text) { zeb_callJavaVoid("doMsgBoxOnGL", {title, text}); }

// The system log at error priority, tag "ZEB" (standard error where no system log exists).
void zeb_osLog(const std::wstring& text) {
    const std::string line = zeb_wcharToUtf8(text);
    // A newline is added only when the text does not already end in one; the empty check must come
    // first because back() needs at least one character.
    std::fprintf(stderr, "E/ZEB: %s%s", line.c_str(), !line.empty() && line.back() == '\n' ? "" : "\n");
}

ZebOsTime zeb_osNowTime() {
    timeval now{};
    gettimeofday(&now, nullptr);
    ZebOsTime time;
    time.seconds = static_cast<long long>(now.tv_sec);
    time.microseconds = static_cast<int>(now.tv_usec);
    return time;
}

double zeb_osNowSec() { return zeb_osNowTime().asSeconds(); }

double zeb_timeNowSec() { return zeb_osNowSec(); }

// ---- Dialogs and pages ------------------------------------------------------------------------

void zeb_osRate(const std::string& name, const std::string& url) { zeb_callJavaVoid("doRateOnGL", {gbk(name), gbk(url)}); }

void zeb_osConfirmURL(const std::string& title, const std::string& text, const std::string& url,
                      const std::string& yes, const std::string& no) {
    // The link is checked before the dialog appears, because the Java call returns nothing and the
    // user's choice never comes back to this function.
    if (!zeb_osIsWebURL(zeb_gbkToUtf8(url))) {
        zeb_osLog(L"promotion not shown, its page is not a web link");
        return;
    }
    // All five texts go over as Strings in this order, which the Java method's parameters must
    // follow.
    zeb_callJavaVoid("doConfirmURLOnGL", {gbk(title), gbk(text), gbk(url), gbk(yes), gbk(no)});
}

// The url is taken as UTF-8 here, while the two dialogs above take theirs as GBK.
void zeb_osShowMoreAppsPage(const std::string& url) { zeb_callJavaVoid("doShowMoreAppsGL", {zeb_utf8ToWchar(url)}); }

void zeb_osShareScreen(const std::string& text) {
    // The card is asked about first because the path below is built from its folder.
    if (!zeb_androidHasSDCard()) {
        zeb_msgBox("Need SDCard", "Need SDCard");
        return;
    }
    // The name is fixed, so every share writes to the same path.
    const std::string path = zeb_androidGetSDCard() + "/_screen_.jpg";
    engine::Image* image = zeb_osCaptureHalfScreen();
    // A missing frame and a failed save both end in the same message, and Java is called only once
    // the file has been written.
    if (image == nullptr || !image->saveToFile(path)) {
        zeb_msgBoxUTF8("Share", "The screenshot could not be saved as %s.", path.c_str());
        return;
    }
    zeb_callJavaVoid("doShareScreenGL", {gbk(text), zeb_utf8ToWchar(path)});
}

bool zeb_androidHasSDCard() { return callBool("hasSDCard"); }

// Gives "" when the Java call fails.
std::string zeb_androidGetSDCard() { return zeb_callJavaString("getSDCardPath", {}); }

// ---- Interstitial ads -------------------------------------------------------------------------

bool zeb_osIsShowingChartboost() { return callBool("isShowingCBGL"); }
bool zeb_osIsShowingAdmob() { return callBool("isShowingAdmobGL"); }
bool zeb_osCanShowCB() { return callBool("canShowCBGL"); }
bool zeb_osCanShowAdmob() { return callBool("canShowAdmobGL"); }
// No result comes back from showing an ad; zeb_osIsShowingChartboost is the way to ask whether one
// is up.
void zeb_osShowCB() { zeb_callJavaVoid("doShowCBGL", {}); }
void zeb_osShowAdmob() { zeb_callJavaVoid("doShowAdmobGL", {}); }

// ---- Device and app facts ---------------------------------------------------------------------

std::wstring zeb_platform_get_app_id() { return zeb_androidCallZebUtilStringMethod("getAppID"); }
// This and the facts below are looked up as "()Ljava/lang/String;", so a renamed Java method gives
// an empty text and a log line, not a build error.
std::wstring zeb_platform_get_device_id() { return zeb_androidCallZebUtilStringMethod("getDeviceID"); }
std::wstring zeb_platform_get_device_manufacturer() { return zeb_androidCallZebUtilStringMethod("getManufacturer"); }
std::wstring zeb_platform_get_device_model() { return zeb_androidCallZebUtilStringMethod("getAndroidModelType"); }
std::wstring zeb_platform_get_exe_file() { return zeb_androidCallZebUtilStringMethod("getExeFile"); }
std::wstring zeb_platform_get_app_title() { return zeb_androidCallZebUtilStringMethod("getAppTitle"); }
std::wstring zeb_platform_get_app_version() { return zeb_androidCallZebUtilStringMethod("getAppVersionName"); }
std::wstring zeb_platform_get_os_type() { return zeb_androidCallZebUtilStringMethod("getAndroidOSType"); }
std::wstring zeb_platform_get_os_version() { return zeb_androidCallZebUtilStringMethod("getAndroidOSVersion"); }
std::wstring zeb_platform_get_lang() { return zeb_androidCallZebUtilStringMethod("getLanguage"); }
std::wstring zeb_platform_get_country() { return zeb_androidCallZebUtilStringMethod("getCountry"); }
// The minutes must come from Java as a String; a method returning int would not match the
// descriptor.
std::wstring zeb_platform_get_timezone_minute() { return zeb_androidCallZebUtilStringMethod("getTimezoneInMinute"); }
std::wstring zeb_platform_get_localedate() { return zeb_androidCallZebUtilStringMethod("getLocaleDate"); }
std::wstring zeb_platform_get_localetime() { return zeb_androidCallZebUtilStringMethod("getLocaleTime"); }
std::wstring zeb_platform_get_localeweekday() { return zeb_androidCallZebUtilStringMethod("getLocaleWeekDay"); }
