#pragma once
// The publishing services' test situation: a headless scene runner, a real settings file and data
// folder of the test's own, a clock the test sets, the desktop OS layer recording what it was
// asked to show, and the publishing state of a new process.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "engine/io/FileUtils.h"
#include "engine/io/SettingsStore.h"
#include "engine/net/HttpClient.h"
#include "engine/runtime/HeadlessRunner.h"
#include "zeb/publish/ZebAd.h"
#include "zeb/publish/ZebCallback.h"
#include "zeb/publish/ZebHeartBeat.h"
#include "zeb/zebos/desktop/ZebOsDesktop.h"
#include "zeb/publish/support/TestPublishValues.h"

class PublishFixture : public ::testing::Test {
protected:
    static constexpr double kLaunch = 1.8e9;  // a clock value well past the epoch

    void SetUp() override {
        char pattern[] = "/tmp/blockgrin-publish-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
        savedWritable_ = engine::FileUtils::instance().getWritablePath();
        engine::FileUtils::instance().setWritablePath(dir_);
        engine::SettingsStore::instance().open(dir_ + "/settings.store");
        now_ = kLaunch;
        zeb_osSetNowSecFunction([this] { return now_; });
        zeb_osSetAppFacts("com.blockgrin.tiles", "Blockgrin", "1.0");
        zeb_osSetDialogAnswerFunction(nullptr);
        zeb_osSetOpenURLFunction([](const std::string&) {});
        clearRecords();
        testPublishValuesSet(testPublishValuesDefault);
        ZEB_AD_INFO::resetForTests();
        zeb_promoteList().clear();
        zeb_adResetForTests();
        zeb_httpSetHeartBeatEnabled(true);
        zeb_httpSetHeartBeatURL("");
    }

    void TearDown() override {
        engine::HttpClient::instance().shutdown();
        ZEB_AD_INFO::resetForTests();
        zeb_promoteList().clear();
        zeb_osSetNowSecFunction(nullptr);
        zeb_osSetDialogAnswerFunction(nullptr);
        zeb_osSetOpenURLFunction(nullptr);
        zeb_httpSetHeartBeatURL("");
        clearRecords();
        engine::SettingsStore::instance().open(dir_ + "/unused.store");
        engine::FileUtils::instance().setWritablePath(savedWritable_);
        std::system(("rm -rf '" + dir_ + "'").c_str());
    }

    static void clearRecords() {
        zeb_osClearRecordedMsgBoxes();
        zeb_osClearRecordedDialogs();
        zeb_osClearRecordedOpenedURLs();
    }

    engine::HeadlessRunner runner_{engine::Size(360, 640)};
    std::string dir_;
    std::string savedWritable_;
    double now_ = kLaunch;
};
