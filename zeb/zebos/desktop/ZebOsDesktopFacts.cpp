// The device and app facts on the desktop: from the system (uname, the locale, the time zone),
// the build (app id, title, version) and a random device id kept in the data folder.

#include "zeb/zebos/ZebOs.h"
#include "zeb/zebos/desktop/ZebOsDesktop.h"

#include <locale.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <random>

#include "engine/io/FileUtils.h"
#include "zeb/platform/ZebText.h"

// The build's app facts; the build passes its own (zeb/CMakeLists.txt).
#ifndef ZEB_DESKTOP_APP_ID
#define ZEB_DESKTOP_APP_ID "com.blockgrin.tiles"
#endif
#ifndef ZEB_DESKTOP_APP_TITLE
#define ZEB_DESKTOP_APP_TITLE "Blockgrin"
#endif
#ifndef ZEB_DESKTOP_APP_VERSION
#define ZEB_DESKTOP_APP_VERSION "0.1"
#endif

namespace {

std::string appId = ZEB_DESKTOP_APP_ID;
std::string appTitle = ZEB_DESKTOP_APP_TITLE;
std::string appVersion = ZEB_DESKTOP_APP_VERSION;

utsname systemName() {
    utsname name{};
    if (::uname(&name) != 0) name = utsname{};
    return name;
}

// The user's message locale, such as "zh_CN.UTF-8": the first of LC_ALL, LC_MESSAGES and LANG.
std::string localeName() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && value[0] != '\0') return value;
    }
    return "";
}

// "zh_CN.UTF-8@x" gives "zh" and "CN"; "C" and "POSIX" give "en" and "".
void splitLocale(std::string& language, std::string& country) {
    std::string name = localeName();
    const std::size_t cut = name.find_first_of(".@");
    if (cut != std::string::npos) name.resize(cut);
    if (name.empty() || name == "C" || name == "POSIX") {
        language = "en";
        country = "";
        return;
    }
    const std::size_t underscore = name.find('_');
    language = name.substr(0, underscore);
    country = underscore == std::string::npos ? "" : name.substr(underscore + 1);
}

// The local time now formatted with the user's locale (LC_TIME), as UTF-8 where the locale is.
std::wstring localeTime(const char* format) {
    const std::time_t now = static_cast<std::time_t>(zeb_osNowSec());
    std::tm local{};
    localtime_r(&now, &local);
    char text[128] = {};
    locale_t user = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(nullptr));
    if (user != static_cast<locale_t>(nullptr)) {
        strftime_l(text, sizeof text, format, &local, user);
        freelocale(user);
    } else {
        std::strftime(text, sizeof text, format, &local);
    }
    return zeb_utf8ToWchar(text);
}

std::string trimmedFileLine(const std::string& path) {
    std::ifstream file(path);
    std::string line;
    std::getline(file, line);
    return zeb_stringTrim(line);
}

bool isDeviceId(const std::string& text) {
    return text.size() == 32 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

}  // namespace

void zeb_osSetAppFacts(const std::string& id, const std::string& title, const std::string& version) {
    appId = id;
    appTitle = title;
    appVersion = version;
}

void zeb_osResetAppFactsForTests() {
    zeb_osSetAppFacts(ZEB_DESKTOP_APP_ID, ZEB_DESKTOP_APP_TITLE, ZEB_DESKTOP_APP_VERSION);
}

std::string zeb_osDesktopDeviceIdFile() {
    std::string folder = engine::FileUtils::instance().getWritablePath();
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder + "device-id";
}

std::wstring zeb_platform_get_app_id() { return zeb_utf8ToWchar(appId); }

std::wstring zeb_platform_get_device_id() {
    const std::string path = zeb_osDesktopDeviceIdFile();
    // The game's own file: a link in its place is not followed, a FIFO does not stall the read.
    engine::ByteBuffer kept;
    std::string id;
    if (engine::FileUtils::readOwnFile(path, 4096, kept)) {
        const std::string text = kept.toString();
        id = zeb_stringTrim(text.substr(0, text.find('\n')));
    }
    if (isDeviceId(id)) return zeb_utf8ToWchar(id);
    std::random_device random;
    id.clear();
    for (int i = 0; i < 4; ++i) {
        char part[9];
        std::snprintf(part, sizeof part, "%08x", static_cast<unsigned>(random()));
        id += part;
    }
    std::string problem;
    if (!engine::FileUtils::writeFileAtomically(path, id + "\n", 0600, problem))
        zeb_osLog(L"could not keep the device id in " + zeb_utf8ToWchar(path) + L" (" + zeb_utf8ToWchar(problem) + L")");
    return zeb_utf8ToWchar(id);
}

std::wstring zeb_platform_get_device_manufacturer() {
    const std::string vendor = trimmedFileLine("/sys/class/dmi/id/sys_vendor");
    return zeb_utf8ToWchar(vendor.empty() ? "unknown" : vendor);
}

std::wstring zeb_platform_get_device_model() { return zeb_utf8ToWchar(systemName().machine); }

// The program's file name only: its folder would tell the server the user's name.
std::wstring zeb_platform_get_exe_file() {
    char path[4096] = {};
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    std::string name = length > 0 ? std::string(path, static_cast<std::size_t>(length)) : "";
    const std::size_t slash = name.rfind('/');
    if (slash != std::string::npos) name = name.substr(slash + 1);
    return zeb_utf8ToWchar(name);
}

std::wstring zeb_platform_get_app_title() { return zeb_utf8ToWchar(appTitle); }

std::wstring zeb_platform_get_app_version() { return zeb_utf8ToWchar(appVersion); }

std::wstring zeb_platform_get_os_type() { return zeb_utf8ToWchar(systemName().sysname); }

std::wstring zeb_platform_get_os_version() { return zeb_utf8ToWchar(systemName().release); }

std::wstring zeb_platform_get_lang() {
    std::string language, country;
    splitLocale(language, country);
    return zeb_utf8ToWchar(language);
}

std::wstring zeb_platform_get_country() {
    std::string language, country;
    splitLocale(language, country);
    return zeb_utf8ToWchar(country);
}

// Minutes east of UTC, as the phone reports them.
std::wstring zeb_platform_get_timezone_minute() {
    return zeb_utf8ToWchar(std::to_string(-zeb_osGetDateTime(false).timezoneMinutesWest));
}

std::wstring zeb_platform_get_localedate() { return localeTime("%x"); }

std::wstring zeb_platform_get_localetime() { return localeTime("%X"); }

std::wstring zeb_platform_get_localeweekday() { return localeTime("%A"); }
