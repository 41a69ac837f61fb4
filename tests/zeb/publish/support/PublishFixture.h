#pragma once
// The publishing services' test situation: a new process's state (a real settings file and data
// folder of the test's own, a headless runner), a clock the test sets, the app facts and
// publishing values of the real app, and the desktop OS layer recording what it was asked to
// show without opening anything.

#include <string>

#include "engine/io/FileUtils.h"
#include "engine/net/HttpClient.h"
#include "engine/io/SettingsStore.h"
#include "support/FreshProcess.h"
#include "zeb/publish/ZebAd.h"
#include "zeb/publish/ZebCallback.h"
#include "zeb/publish/ZebHeartBeat.h"
#include "zeb/publish/support/TestPublishValues.h"
#include "zeb/zebos/desktop/ZebOsDesktop.h"

class PublishFixture : public test_state::FreshProcess {
protected:
    static constexpr double kLaunch = 1.8e9;  // a clock value well past the epoch

    PublishFixture() : FreshProcess(engine::Size(360, 640)) {}

    void SetUp() override {
        FreshProcess::SetUp();
        setWritablePath(data().path());
        dir_ = data().path();
        now_ = kLaunch;
        zeb_osSetNowSecFunction([this] { return now_; });
        zeb_osSetAppFacts("com.blockgrin.tiles", "Blockgrin", "1.0");
        zeb_osSetOpenURLFunction([](const std::string&) {});
        testPublishValuesSet(testPublishValuesDefault);
        zeb_httpSetHeartBeatURL("");
    }

    void TearDown() override {
        engine::HttpClient::instance().shutdown();
        FreshProcess::TearDown();
    }

    static void clearRecords() {
        zeb_osClearRecordedMsgBoxes();
        zeb_osClearRecordedDialogs();
        zeb_osClearRecordedToasts();
        zeb_osClearRecordedOpenedURLs();
    }

    std::string dir_;
    double now_ = kLaunch;
};
