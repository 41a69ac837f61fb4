// The desktop's device facts and the links it opens.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "engine/io/FileUtils.h"
#include "support/Files.h"
#include "support/FreshProcess.h"
#include "zeb/platform/ZebText.h"
#include "zeb/zebos/ZebOs.h"
#include "zeb/zebos/desktop/ZebOsDesktop.h"

namespace {

// Checks which links the desktop layer opens and what it reports about the machine, by planting
// environment variables, files and clock values and reading the results back. The link test
// collects what reaches the opener, while the DeviceFacts tests share a data folder of their own,
// where the device identifier is kept. The variables and replacement functions belong to the whole
// process, so a test that sets TZ, the opener or the clock clears it again once it has its
// results.
TEST(ZebOsLinks, OnlyWebLinksWithAHostAreOpened) {
    struct Case {
        const char* url;
        bool web;
    };
    // The scheme is matched without regard to case. The refused ones have another scheme or none,
    // no host before the path, or a blank or line break in the text.
    const Case cases[] = {
        {"https://example.com/a?b=c#d", true}, {"HTTP://Example.com", true},  {"http://127.0.0.1:8080/", true},
        {"ftp://example.com", false},          {"file:///etc/passwd", false}, {"javascript:alert(1)", false},
        {"market://details?id=x", false},      {"https://", false},           {"http:///path", false},
        {"https://a b.com", false},            {"https://a.com/\n", false},   {"//example.com", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(zeb_osIsWebURL(c.url), c.web) << c.url;

    std::vector<std::string> opened;
    zeb_osSetOpenURLFunction([&](const std::string& url) { opened.push_back(url); });
    zeb_osClearRecordedOpenedURLs();
    // The refused link must show up neither with the opener nor in the record, so both lists end
    // with the web link alone.
    zeb_osShowMoreAppsPage("file:///etc/passwd");
    zeb_osShowMoreAppsPage("https://example.com/dev");
    zeb_osSetOpenURLFunction(nullptr);
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.com/dev"});
    EXPECT_EQ(zeb_osRecordedOpenedURLs(), std::vector<std::string>{"https://example.com/dev"});
}

// Points the writable path at the test's own data folder and keeps it in dir_, so that a test can
// read, damage or replace the device-id file directly.
class DeviceFacts : public test_state::FreshProcess {
protected:
    DeviceFacts() : FreshProcess(std::nullopt) {}
    void SetUp() override {
        FreshProcess::SetUp();
        setWritablePath(data().path());
        dir_ = data().path();
    }
    std::string dir_;
};

TEST_F(DeviceFacts, DeviceIdIsRandomAndKeptInTheDataFolder) {
    const std::string id = zeb_wcharToUtf8(zeb_platform_get_device_id());
    EXPECT_EQ(id.size(), 32u);
    // The 32 lowercase hexadecimal digits stand for 128 bits; the file adds a line break after
    // them.
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos) << id;
    EXPECT_EQ(zeb_wcharToUtf8(zeb_platform_get_device_id()), id);
    EXPECT_EQ(test_files::readAll(dir_ + "/device-id"), id + "\n");

    // A damaged file gets a new identifier; another data folder has its own.
    test_files::writeAll(dir_ + "/device-id", "not an id");
    // The file is consulted again on this call: an identifier merely remembered from the first one
    // would still equal id.
    const std::string renewed = zeb_wcharToUtf8(zeb_platform_get_device_id());
    EXPECT_NE(renewed, id);
    EXPECT_EQ(renewed.size(), 32u);
}

TEST_F(DeviceFacts, DeviceIdLinkIsReplacedNotWrittenThrough) {
    const std::string target = dir_ + "/elsewhere";
    test_files::writeAll(target, "someone else's file\n");
    ASSERT_EQ(::symlink(target.c_str(), (dir_ + "/device-id").c_str()), 0);
    const std::string id = zeb_wcharToUtf8(zeb_platform_get_device_id());
    EXPECT_EQ(id.size(), 32u);
    EXPECT_EQ(test_files::readAll(target), "someone else's file\n");
    struct stat info {};
    // lstat looks at the entry itself, where stat would follow a link and report the regular file
    // it points to.
    ASSERT_EQ(::lstat((dir_ + "/device-id").c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode)) << "the game's own file in the link's place";
    EXPECT_EQ(test_files::readAll(dir_ + "/device-id"), id + "\n");

    ::unlink((dir_ + "/device-id").c_str());
    // Opening a FIFO for reading normally blocks until a writer comes, so a plain open would hang
    // here rather than fail. The old file is unlinked first because mkfifo refuses an existing
    // name.
    ASSERT_EQ(::mkfifo((dir_ + "/device-id").c_str(), 0600), 0);
    EXPECT_EQ(zeb_wcharToUtf8(zeb_platform_get_device_id()).size(), 32u) << "a FIFO does not stall the heartbeat";
}

TEST_F(DeviceFacts, LocaleTimeZoneAndSystemComeFromTheMachine) {
    const char* savedLang = std::getenv("LANG");
    const std::string lang = savedLang ? savedLang : "";
    // LC_ALL and LC_MESSAGES take precedence over LANG, so either one would hide the values set
    // below.
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    setenv("LANG", "zh_CN.UTF-8", 1);
    EXPECT_EQ(zeb_platform_get_lang(), L"zh");
    EXPECT_EQ(zeb_platform_get_country(), L"CN");
    // The "C" locale names no language or country: the language falls back to "en" and the country
    // stays empty.
    setenv("LANG", "C", 1);
    EXPECT_EQ(zeb_platform_get_lang(), L"en");
    EXPECT_EQ(zeb_platform_get_country(), L"");
    if (savedLang != nullptr) {
        setenv("LANG", lang.c_str(), 1);
    } else {
        unsetenv("LANG");
    }

    // POSIX counts TZ offsets westwards, so "UTC-8" lies eight hours east, and the result counts
    // eastwards: 8 * 60 = 480.
    setenv("TZ", "UTC-8", 1);
    tzset();
    EXPECT_EQ(zeb_platform_get_timezone_minute(), L"480");
    unsetenv("TZ");
    tzset();

    EXPECT_EQ(zeb_platform_get_os_type(), L"Linux");
    EXPECT_FALSE(zeb_platform_get_os_version().empty());
    const std::wstring exe = zeb_platform_get_exe_file();
    EXPECT_FALSE(exe.empty());
    EXPECT_EQ(exe.find(L'/'), std::wstring::npos);  // the name only, not the user's folders
    EXPECT_FALSE(zeb_platform_get_localeweekday().empty());
}

TEST_F(DeviceFacts, DateTimeOfTheFrameworkClock) {
    zeb_osSetNowSecFunction([] { return 1800000000.25; });  // 2027-01-15 08:00:00.250 UTC
    setenv("TZ", "UTC+5", 1);  // five hours west
    tzset();
    const ZebDateTime utc = zeb_osGetDateTime(true);
    const ZebDateTime local = zeb_osGetDateTime(false);
    unsetenv("TZ");
    tzset();
    zeb_osSetNowSecFunction(nullptr);
    EXPECT_EQ(std::vector<int>({utc.year, utc.month, utc.day, utc.hour, utc.minute, utc.second, utc.millisecond,
                                utc.timezoneMinutesWest}),
              std::vector<int>({2027, 1, 15, 8, 0, 0, 250, 0}));
    EXPECT_TRUE(utc.utc);
    // 08:00 UTC less five hours is 03:00. The offset is counted westwards here, so it is +300, the
    // opposite sign to zeb_platform_get_timezone_minute.
    EXPECT_EQ(local.hour, 3);
    EXPECT_EQ(local.timezoneMinutesWest, 300);
    EXPECT_FALSE(local.utc);
    EXPECT_DOUBLE_EQ(local.epochSec, 1800000000.25);
}

// The millisecond is the clock's microseconds divided by 1000: a fraction that a double holds
// just below its decimal value still gives that value's millisecond.
TEST_F(DeviceFacts, DateTimeMillisecondComesFromTheMicroseconds) {
    // In the first case the double lies just under .88, and cutting it straight to milliseconds
    // would give 879, while 880000 microseconds give 880. In the third, 999999 / 1000 is 999, so
    // the time does not spill into the next second.
    const struct {
        double now;
        int second, millisecond;
    } cases[] = {{691289191.880000, 31, 880}, {1700000000.001000, 20, 1}, {1700000000.999999, 20, 999},
                 {1800000000.25, 0, 250}, {1700000000.0, 20, 0}};
    for (const auto& c : cases) {
        zeb_osSetNowSecFunction([&c] { return c.now; });
        const ZebDateTime utc = zeb_osGetDateTime(true);
        // The clock function refers to c, so it is taken out before the loop moves on to the next
        // case.
        zeb_osSetNowSecFunction(nullptr);
        EXPECT_EQ(utc.second, c.second) << std::fixed << c.now;
        EXPECT_EQ(utc.millisecond, c.millisecond) << std::fixed << c.now;
    }
}

}  // namespace
