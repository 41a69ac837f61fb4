// The ad and promotion policy over a clock the test sets. No ad network runs on the desktop, so
// what the policy shows is the rate prompt and promotion dialogs, recorded by the OS layer.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/net/HttpClient.h"
#include "zeb/platform/ZebText.h"
#include "zeb/publish/ZebAd.h"
#include "zeb/publish/ZebHeartBeat.h"
#include "zeb/publish/ZebShare.h"
#include "zeb/publish/support/HeartBeatServer.h"
#include "zeb/publish/support/PublishFixture.h"
#include "zeb/zebos/desktop/ZebOsDesktop.h"

namespace {

ZebManagerInfo promotionFor(const std::string& appId) {
    return {appId, "Get", "No", "Try " + appId, "Fun", "https://example.com/" + appId, false};
}

class AdPolicy : public PublishFixture {
protected:
    void SetUp() override {
        PublishFixture::SetUp();
        zeb_httpSetHeartBeatURL(server_.url("/heartbeat"));
        server_.setReplies({"server_ad=false"});
    }

    // What the last ad request showed: "rate", the promoted app id, or "" for nothing.
    std::string requestAt(double secondsAfterLaunch, bool fromGameScene = true) {
        const std::size_t before = zeb_osRecordedDialogs().size();
        now_ = kLaunch + secondsAfterLaunch;
        if (fromGameScene) {
            zeb_adShowAd();
        } else {
            zeb_adShowAdEx(true, false, true, true, true);
        }
        if (zeb_osRecordedDialogs().size() == before) return "";
        const ZebOsDialogRecord& dialog = zeb_osRecordedDialogs().back();
        if (dialog.title.rfind(L"Rate ", 0) == 0) return "rate";
        return zeb_wcharToUtf8(dialog.title).substr(4);  // "Try <app id>"
    }


    HeartBeatServer server_;
};

TEST_F(AdPolicy, BootQuietTimeThenRatePromptFirstThenSpacing) {
    zeb_promoteList() = {promotionFor("com.other.game")};
    EXPECT_EQ(requestAt(0), "");  // starts the clock
    EXPECT_EQ(requestAt(150), "");
    EXPECT_EQ(requestAt(299.9), "");
    EXPECT_EQ(requestAt(300), "rate");  // the first eligible request of the run
    EXPECT_EQ(requestAt(339), "");      // 39 s after the last attempt
    EXPECT_EQ(requestAt(340), "com.other.game");
    EXPECT_EQ(requestAt(400), "com.other.game");  // the rate prompt is offered once per run
}

TEST_F(AdPolicy, ForegroundReturnNeverOffersTheRatePrompt) {
    zeb_promoteList() = {promotionFor("com.other.game")};
    EXPECT_EQ(requestAt(0, false), "");
    EXPECT_EQ(requestAt(300, false), "com.other.game");
    EXPECT_EQ(requestAt(340, true), "rate");  // still unconsidered for the game scene
}

TEST_F(AdPolicy, DeclinedRatingFallsThroughToThePromotion) {
    zeb_setNeverRate();
    zeb_promoteList() = {promotionFor("com.other.game")};
    EXPECT_EQ(requestAt(0), "");
    EXPECT_EQ(requestAt(300), "com.other.game");
}

TEST_F(AdPolicy, DialogAnswersRateOpenTheStoreOrRecordNever) {
    zeb_osSetDialogAnswerFunction([](const ZebOsDialogRecord&) { return 2; });  // "Never"
    requestAt(0);
    EXPECT_EQ(requestAt(300), "rate");
    EXPECT_FALSE(zeb_isNeedRate());
    EXPECT_TRUE(zeb_osRecordedOpenedURLs().empty());

    zeb_promoteList() = {promotionFor("com.other.game")};
    zeb_osSetDialogAnswerFunction([](const ZebOsDialogRecord&) { return 0; });  // the yes button
    EXPECT_EQ(requestAt(400), "com.other.game");
    ASSERT_EQ(zeb_osRecordedOpenedURLs().size(), 1u);
    EXPECT_EQ(zeb_osRecordedOpenedURLs()[0], "https://example.com/com.other.game");
}

TEST_F(AdPolicy, SwitchedOffShowsNothingButHeartBeatsStillRefresh) {
    ZEB_AD_INFO::getInstance()->record.serverAd = 0;
    zeb_promoteList() = {promotionFor("com.other.game")};
    for (double t : {0.0, 300.0, 3600.0, 21600.0}) EXPECT_EQ(requestAt(t), "") << t;
    EXPECT_EQ(engine::HttpClient::instance().pendingCount(), 0u);
    EXPECT_EQ(requestAt(21600.5), "");  // more than 6 hours after the first request
    EXPECT_EQ(engine::HttpClient::instance().pendingCount(), 1u);

    // The promotion path: every 5 minutes while the list is empty, every hour otherwise.
    zeb_promoteList().clear();
    now_ = kLaunch;
    EXPECT_FALSE(zeb_osCanShowPromote());
    now_ = kLaunch + 300;
    EXPECT_FALSE(zeb_osCanShowPromote());
    EXPECT_EQ(engine::HttpClient::instance().pendingCount(), 1u);
    now_ = kLaunch + 300.5;
    EXPECT_FALSE(zeb_osCanShowPromote());
    EXPECT_EQ(engine::HttpClient::instance().pendingCount(), 2u);
    zeb_promoteList() = {promotionFor("com.other.game")};
    now_ = kLaunch + 300.5 + 3600;
    EXPECT_FALSE(zeb_osCanShowPromote());
    EXPECT_EQ(engine::HttpClient::instance().pendingCount(), 2u);
    now_ = kLaunch + 300.5 + 3601;
    EXPECT_FALSE(zeb_osCanShowPromote());
    EXPECT_EQ(engine::HttpClient::instance().pendingCount(), 3u);
    EXPECT_TRUE(zeb_osRecordedDialogs().empty());
}

TEST_F(AdPolicy, PromotionsSkipTheAppItselfAndCycleThroughTheOthers) {
    zeb_setNeverRate();
    const std::string self = "com.blockgrin.tiles";
    struct Case {
        const char* name;
        std::vector<std::string> list;
        bool canShow;
    };
    const Case cases[] = {{"empty", {}, false},
                          {"only itself", {self}, false},
                          {"one other", {"com.a"}, true},
                          {"itself twice", {self, self}, true}};  // two entries are enough to ask
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zeb_promoteList().clear();
        for (const std::string& id : c.list) zeb_promoteList().push_back(promotionFor(id));
        EXPECT_EQ(zeb_osCanShowPromote(), c.canShow);
    }
    // Itself twice: asked, but nothing to show.
    zeb_osShowPromote();
    EXPECT_TRUE(zeb_osRecordedDialogs().empty());

    // With itself and one other, the other is shown every time: its flag is reset each time.
    zeb_promoteList() = {promotionFor(self), promotionFor("com.a")};
    requestAt(0);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(requestAt(300 + 40 * i), "com.a");
    EXPECT_FALSE(zeb_promoteList()[0].shown);

    // Three others: each once, in some order, before any repeats.
    zeb_promoteList() = {promotionFor("com.a"), promotionFor(self), promotionFor("com.b"), promotionFor("com.c")};
    for (int round = 0; round < 2; ++round) {
        std::set<std::string> shown;
        for (int i = 0; i < 3; ++i) shown.insert(requestAt(1000 + 200 * round + 40.37 * i));
        EXPECT_EQ(shown, (std::set<std::string>{"com.a", "com.b", "com.c"})) << "round " << round;
    }
}

}  // namespace
