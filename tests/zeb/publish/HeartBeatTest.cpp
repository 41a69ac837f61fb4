// The heartbeat against a loopback publishing server: the request, the reply's parsing, the ad
// settings and promotions it applies, the quit switch, and the faults of a bad server.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/io/SettingsStore.h"
#include "engine/net/HttpClient.h"
#include "engine/runtime/SceneRunner.h"
#include "zeb/platform/ZebData.h"
#include "zeb/platform/ZebText.h"
#include "zeb/publish/ZebHeartBeat.h"
#include "zeb/publish/support/HeartBeatServer.h"
#include "zeb/publish/support/PublishFixture.h"
#include "zeb/publish/support/SelfSignedTlsServer.h"
#include "zeb/zebos/desktop/ZebOsDesktop.h"

namespace {

// The quit switch is recognised by a key in this threefold form, and its "false" value is wrapped
// the same way.
std::string halt3(const std::string& text) {
    return zeb_base64EncodeString(zeb_base64EncodeString(zeb_base64EncodeString(text)));
}

// A reply head with values that can be told from the defaults, such as 55 seconds where a fresh
// record has 40. It carries no promotion count, so each test appends its own.
const std::string kPacing =
    "server_ad=true\nsec_between_ad=55\npromote_alert=0\nv2_chartboost_percent=300\nv2_chartboost_enable=0\n"
    "v2_admob_percent=700\nv2_admob_enable=1\nboothappytime=120\n";

// Writes the six lines of one promotion. The URL line has to stay last, because a test below cuts
// the text there to make an incomplete entry.
std::string promotion(int i, const std::string& appId, const std::string& url = "https://example.com/app") {
    const std::string p = "promote_" + std::to_string(i);
    return p + "_appid=" + appId + "\n" + p + "_yesbtn=Get it\n" + p + "_nobtn=Later\n" + p + "_title=Try " + appId +
           "\n" + p + "_text=A game\n" + p + "_url=" + url + "\n";
}

// Points the heartbeat at a loopback server owned by the fixture. Tests drive both sides by hand:
// the network finishes in the background, and the result is applied when a frame is stepped.
class HeartBeat : public PublishFixture {
protected:
    void SetUp() override {
        PublishFixture::SetUp();
        zeb_httpSetHeartBeatURL(server_.url("/heartbeat"));
    }

    // Sends one heartbeat, answered with `reply`, and applies the answer.
    void exchange(const std::string& reply) {
        // The order matters. The reply is set before the request can ask for it, the wait covers
        // the network part, and the frame step then runs the completion that applies the settings.
        // Checking before that step would see the old values.
        server_.setReplies({reply});
        zeb_httpSendHeartBeat();
        engine::HttpClient::instance().waitUntilCompleted(1);
        runner().stepFrames(1);
    }

    // Empty when nothing has been saved, which the tests use as proof that a reply was not stored.
    std::string storedRecord() { return engine::SettingsStore::instance().getStringForKey(ZEB_AD_INFO::kRecordKey); }

    HeartBeatServer server_;
};

TEST_F(HeartBeat, RequestListsTheFactsInKeyOrderUrlEncodedFromGbk) {
    // The title holds a space, an ampersand and characters outside ASCII, so that escaping is
    // needed for the body to split correctly.
    zeb_osSetAppFacts("com.blockgrin.tiles", "方块 & Grin", "2.0");
    server_.setReplies({"server_ad=false"});
    zeb_httpSendHeartBeat();
    engine::HttpClient::instance().waitUntilCompleted(1);
    runner().stepFrames(1);

    ASSERT_EQ(server_.bodies().size(), 1u);
    const std::vector<std::string> pairs = zeb_stringSplit(server_.bodies()[0], "&");
    std::vector<std::string> keys;
    std::map<std::string, std::string> values;
    for (const std::string& pair : pairs) {
        const std::size_t equals = pair.find('=');
        // Without this stop a pair lacking "=" would pass unnoticed: npos + 1 wraps to 0, and the
        // value would become the whole pair.
        ASSERT_NE(equals, std::string::npos) << pair;
        keys.push_back(pair.substr(0, equals));
        values[keys.back()] = pair.substr(equals + 1);
    }
    // Compared as a whole list, so a missing, extra or reordered key fails.
    const std::vector<std::string> expected = {
        "app_id",       "app_title",  "app_version", "device_id",     "device_manufacturer", "device_model",
        "exe_file",     "os_country", "os_lang",     "os_localedate", "os_localetime",       "os_localeweekday",
        "os_timezone",  "os_type",    "os_version",  "zeb_major",     "zeb_minor"};
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(values["app_id"], "com.blockgrin.tiles");
    // Each of the two Chinese characters becomes three escaped UTF-8 bytes, although the text
    // passes through GBK on the way. The ampersand becomes %26 and so cannot be taken for a pair
    // separator.
    EXPECT_EQ(values["app_title"], "%E6%96%B9%E5%9D%97%20%26%20Grin");
    EXPECT_EQ(values["app_version"], "2.0");
    EXPECT_EQ(values["zeb_major"], "3");
    EXPECT_EQ(values["zeb_minor"], "406");
    EXPECT_EQ(values["device_id"].size(), 32u);
}

TEST_F(HeartBeat, CompletionGetsTagEndpointStatusElapsedTimeAndBothMaps) {
    struct Seen {
        std::string tag, endpoint;
        bool succeeded = false;
        long code = 0;
        float elapsed = 0;
        ZebHttpMap parameters, reply;
    } seen;
    // A line without "=" becomes a key with an empty value, and the blank line becomes an empty
    // key. The second k is there to show that it does not replace the first.
    server_.setReplies({"\xEF\xBB\xBFk=v=w\nbare\n\nk=second\n名=值\r\n"});
    // doPost takes its endpoint in encoded form and hands the same encoded text back to the
    // callback, not the plain URL.
    const std::string endpoint = zeb_base64EncodeString(server_.url("/heartbeat"));
    ZebHttpClient::getInstance()->doPost(
        "TAG", endpoint, {{"a", "1"}},
        [&](const std::string& tag, const std::string& end, bool ok, long code, float elapsed, const ZebHttpMap& parameters,
            const ZebHttpMap& reply) { seen = {tag, end, ok, code, elapsed, parameters, reply}; });
    engine::HttpClient::instance().waitUntilCompleted(1);
    // The clock moves after the reply has arrived but before the frame that delivers it. The
    // callback still reports 2.5 seconds, so elapsed time runs up to delivery.
    now_ += 2.5;
    runner().stepFrames(1);

    EXPECT_EQ(seen.tag, "TAG");
    EXPECT_EQ(seen.endpoint, endpoint);
    EXPECT_TRUE(seen.succeeded);
    EXPECT_EQ(seen.code, 200);
    EXPECT_FLOAT_EQ(seen.elapsed, 2.5f);
    EXPECT_EQ(seen.parameters, (ZebHttpMap{{"a", "1"}}));
    // The mark is dropped, the first "=" splits, the first of a key wins, a CR stays, texts are GBK.
    const ZebHttpMap expected = {{"k", "v=w"}, {"bare", ""}, {"", ""}, {zeb_utf8ToGbk("名"), zeb_utf8ToGbk("值") + "\r"}};
    EXPECT_EQ(seen.reply, expected);
}

TEST_F(HeartBeat, FullReplyAppliesPacingAndPromotionsAndIsSavedForTheNextLaunch) {
    exchange(kPacing + "promote_infos_size=3\n" + promotion(0, "com.other.one") + promotion(1, "com.other.two") +
             promotion(2, "com.other.bad", "market://details?id=com.other.bad"));
    const ZEB_AD_INFO::Record& record = ZEB_AD_INFO::getInstance()->record;
    EXPECT_EQ(record.serverAd, 1);
    EXPECT_EQ(record.secBetweenAd, 55);
    EXPECT_EQ(record.promoteAlert, 0);
    EXPECT_EQ(record.chartboostPercent, 300);
    EXPECT_EQ(record.chartboostEnable, 0);
    EXPECT_EQ(record.admobPercent, 700);
    EXPECT_EQ(record.admobEnable, 1);
    EXPECT_EQ(record.bootHappyTime, 120);
    // A page that is not a web link would be opened in the browser: that promotion is dropped.
    ASSERT_EQ(zeb_promoteList().size(), 2u);
    EXPECT_EQ(zeb_promoteList()[1].appId, "com.other.two");
    EXPECT_EQ(zeb_promoteList()[1].yesButton, "Get it");
    EXPECT_FALSE(zeb_promoteList()[1].shown);

    // The record's bytes: switch, 3 zero bytes, then little-endian ints in table order.
    const ZebBytes bytes = zeb_base64DecodePlain(storedRecord());
    // Eight four-byte fields make 32 bytes. 300 is stored as 44, 1 because 44 + 1 * 256 = 300, and
    // 700 as 188, 2 because 188 + 2 * 256 = 700. Saved records depend on this layout, so moving or
    // resizing a field changes how they read back. The promotions are not part of it.
    const ZebBytes expected = {1, 0, 0, 0, 55, 0, 0, 0, 0,   0, 0, 0, 44, 1, 0, 0,
                               0, 0, 0, 0, 188, 2, 0, 0, 1, 0, 0, 0, 120, 0, 0, 0};
    EXPECT_EQ(bytes, expected);
    // On disk: a new process starts from it.
    engine::SettingsStore::instance().open(dir_ + "/settings.store");
    // Drops the instance in memory, so the values checked next have to come from the reopened
    // store.
    ZEB_AD_INFO::resetForTests();
    EXPECT_EQ(ZEB_AD_INFO::getInstance()->record.secBetweenAd, 55);
    EXPECT_EQ(ZEB_AD_INFO::getInstance()->record.bootHappyTime, 120);
}

TEST_F(HeartBeat, RepliesThatSwitchAdsOffOrCarryNoPromotionsAreNotSaved) {
    struct Case {
        const char* name;
        std::string reply;
        int serverAd;
        int secBetweenAd;
    };
    // The carriage return stays in the value, so "true\r" is not "true" and counts as switched
    // off. A switched-off reply leaves its pacing unapplied: the interval remains 40 although the
    // reply says 7. The record is not reset between rows, so the rows expecting 40 must come
    // before those that set 7.
    const Case cases[] = {
        {"CR LF after true", "server_ad=true\r\nsec_between_ad=7\r\npromote_infos_size=1\r\n" + promotion(0, "x"), 0, 40},
        {"false", "server_ad=false\nsec_between_ad=7\n", 0, 40},
        {"missing switch", "sec_between_ad=7\n", 0, 40},
        {"no promotions", "server_ad=true\nsec_between_ad=7\npromote_infos_size=0\n", 1, 7},
        {"size missing", "server_ad=true\nsec_between_ad=7\n", 1, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Plants an old entry, so that an empty list afterwards shows the reply removed it.
        zeb_promoteList().assign(1, ZebManagerInfo{"old", "y", "n", "t", "x", "https://example.com", false});
        exchange(c.reply);
        EXPECT_EQ(ZEB_AD_INFO::getInstance()->record.serverAd, c.serverAd);
        EXPECT_EQ(ZEB_AD_INFO::getInstance()->record.secBetweenAd, c.secBetweenAd);
        EXPECT_TRUE(zeb_promoteList().empty());
        EXPECT_EQ(storedRecord(), "");
        engine::HttpClient::instance().shutdown();
    }
    // The next launch starts from the defaults again.
    ZEB_AD_INFO::resetForTests();
    EXPECT_EQ(ZEB_AD_INFO::getInstance()->record.serverAd, 1);
}

TEST_F(HeartBeat, PromotionCountsShapeTheList) {
    struct Case {
        const char* name;
        std::string reply;
        std::vector<std::string> appIds;
    };
    std::string secondWithoutUrl = promotion(1, "com.b");
    // Leaves five of the six fields, the URL being the missing one.
    secondWithoutUrl = secondWithoutUrl.substr(0, secondWithoutUrl.find("promote_1_url"));
    // The count is an upper bound on the index: with a count of 1, entry 1 is ignored. The list
    // follows the numeric index, not the reply or text order, so 7 comes before 123456789 although
    // the reply names it later. Gaps are skipped, and promote_01 does not stand for promote_1. A
    // negative count gives no promotions but is still non-zero for the saving rule below.
    const Case cases[] = {
        {"two, the second incomplete", kPacing + "promote_infos_size=2\n" + promotion(0, "com.a") + secondWithoutUrl,
         {"com.a"}},
        {"negative", kPacing + "promote_infos_size=-3\n" + promotion(0, "com.a"), {}},
        {"count below the entries", kPacing + "promote_infos_size=1\n" + promotion(0, "com.a") + promotion(1, "com.b"),
         {"com.a"}},
        {"huge count, far index", kPacing + "promote_infos_size=2147483647\n" + promotion(0, "com.a") +
                                      promotion(123456789, "com.far") + promotion(7, "com.seven"),
         {"com.a", "com.seven", "com.far"}},
        {"leading zero is another key", kPacing + "promote_infos_size=5\n" + promotion(0, "com.a") +
                                            "promote_01_appid=z\npromote_01_yesbtn=z\npromote_01_nobtn=z\n"
                                            "promote_01_title=z\npromote_01_text=z\npromote_01_url=https://z.example\n",
         {"com.a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exchange(c.reply);
        std::vector<std::string> appIds;
        for (const ZebManagerInfo& info : zeb_promoteList()) appIds.push_back(info.appId);
        EXPECT_EQ(appIds, c.appIds);
        // A non-zero count saves the pacing, whatever the promotions.
        EXPECT_NE(storedRecord(), "");
        engine::HttpClient::instance().shutdown();
    }
}

TEST_F(HeartBeat, QuitSwitchEndsTheAppFiveToTenSecondsLaterUnlessItSaysFalse) {
    exchange(kPacing + halt3("halt") + "=" + halt3("false") + "\n");
    EXPECT_EQ(ZEB_AD_INFO::getInstance()->record.secBetweenAd, 55);  // applied as usual
    // Eleven seconds at 60 frames each, past the latest moment at which the app could have ended.
    runner().stepFrames(11 * 60);
    EXPECT_FALSE(engine::SceneRunner::instance().hasEnded());

    // Anything but the wrapped "false" ends the app, including an empty value and a plain "true".
    for (const std::string& value : {std::string("true"), std::string()}) {
        SCOPED_TRACE("value '" + value + "'");
        // The previous round ends with the runner finished, so it has to be reset before the next
        // one can be observed.
        runner().reset();
        // A marker that is neither the default nor a value any reply here sends, so a later 99
        // means the record was left alone.
        ZEB_AD_INFO::getInstance()->record.secBetweenAd = 99;
        engine::HttpClient::instance().shutdown();
        exchange("server_ad=false\n" + halt3("halt") + "=" + value + "\n");
        EXPECT_EQ(ZEB_AD_INFO::getInstance()->record.secBetweenAd, 99);  // the settings stay as they were
        // The reply says server_ad=false, so a 1 here shows that the quit switch is handled before
        // the settings are applied.
        EXPECT_EQ(ZEB_AD_INFO::getInstance()->record.serverAd, 1);
        // 298 frames stay just short of five seconds (300). The 304 stepped afterwards bring the
        // total to 602, just past ten seconds (600).
        runner().stepFrames(5 * 60 - 2);
        EXPECT_FALSE(engine::SceneRunner::instance().hasEnded());
        runner().stepFrames(5 * 60 + 4);
        EXPECT_TRUE(engine::SceneRunner::instance().hasEnded());
    }
}

TEST_F(HeartBeat, RepliesApplyInArrivalOrderAndTheLastWins) {
    // The gate has to be closed before the first request, or its reply could arrive before the
    // second is sent.
    server_.gate();
    server_.setReplies({"server_ad=true\nsec_between_ad=11\npromote_infos_size=1\n" + promotion(0, "com.first"),
                        "server_ad=true\nsec_between_ad=22\npromote_infos_size=1\n" + promotion(0, "com.second")});
    zeb_httpSendHeartBeat();
    // Waiting here fixes which request comes first, and with it which of the two replies each one
    // gets.
    server_.waitForRequests(1);
    zeb_httpSendHeartBeat();
    server_.waitForRequests(2);
    // Lets the second reply through alone. Its completion is awaited before the first is released,
    // so the arrival order does not depend on thread timing. One frame then applies both.
    server_.allow(1);
    engine::HttpClient::instance().waitUntilCompleted(1);
    server_.allow(0);
    engine::HttpClient::instance().waitUntilCompleted(2);
    runner().stepFrames(1);
    // The second request's reply arrived first; the first request's, arriving last, wins.
    EXPECT_EQ(ZEB_AD_INFO::getInstance()->record.secBetweenAd, 11);
    ASSERT_EQ(zeb_promoteList().size(), 1u);
    EXPECT_EQ(zeb_promoteList()[0].appId, "com.first");
}

TEST_F(HeartBeat, SwitchedOffOrWithoutEndpointNothingIsSent) {
    // The two conditions are tried separately: first switched off with a working address, then
    // switched on with an empty one.
    zeb_httpSetHeartBeatEnabled(false);
    zeb_httpSendHeartBeat();
    zeb_httpSetHeartBeatEnabled(true);
    zeb_httpSetHeartBeatURL("");
    zeb_httpSendHeartBeat();
    // Checked without stepping a frame, so a request that was merely queued would show up here.
    EXPECT_EQ(engine::HttpClient::instance().pendingCount(), 0u);
    EXPECT_TRUE(server_.bodies().empty());
}

// ---- A bad server: the frame loop goes on, nothing changes ----------------------------------

class BadServer : public HeartBeat {
protected:
    // Starts from a good reply, so the settings, the list and the stored record all differ from
    // their defaults. A bad reply that reset them would be noticed just like one that overwrote
    // them.
    void SetUp() override {
        HeartBeat::SetUp();
        exchange(kPacing + "promote_infos_size=1\n" + promotion(0, "com.kept"));
        before_ = storedRecord();
    }
    // Looks at memory and at the store, because a failed reply could damage one and leave the
    // other intact. The ASSERT returns from this helper alone, and the calling test goes on.
    void expectNothingChanged() {
        EXPECT_EQ(ZEB_AD_INFO::getInstance()->record.secBetweenAd, 55);
        ASSERT_EQ(zeb_promoteList().size(), 1u);
        EXPECT_EQ(zeb_promoteList()[0].appId, "com.kept");
        EXPECT_EQ(storedRecord(), before_);
    }
    std::string before_;
};

TEST_F(BadServer, SilenceTimesOutAsAFailureWithItsError) {
    // Keeps the wait short, and has to be set before the requests are sent. The client is shared,
    // so the test sets 60 again once both requests are done.
    ZebHttpClient::getInstance()->setTimeoutForRead(1);
    bool failed = false;
    std::string error;
    // A direct request to the same silent address, because zeb_httpSendHeartBeat offers no
    // callback through which to see the failure. The heartbeat itself is sent beside it, which is
    // why two completions are awaited.
    ZebHttpClient::getInstance()->doPost("HEART_BEAT", zeb_base64EncodeString(server_.url("/silent")), {},
                                         [&](const std::string&, const std::string&, bool ok, long, float,
                                             const ZebHttpMap&, const ZebHttpMap& reply) {
                                             failed = !ok;
                                             error = reply.count("error") ? reply.at("error") : "";
                                         });
    zeb_httpSetHeartBeatURL(server_.url("/silent"));
    zeb_httpSendHeartBeat();
    server_.waitForSilentRequest();
    runner().stepFrames(30);  // frames go on while the server says nothing
    engine::HttpClient::instance().waitUntilCompleted(2);
    runner().stepFrames(1);
    ZebHttpClient::getInstance()->setTimeoutForRead(60);
    EXPECT_TRUE(failed);
    EXPECT_FALSE(error.empty());
    expectNothingChanged();
}

TEST_F(BadServer, TrickleKeepsTheFrameLoopGoingAndChangesNothing) {
    zeb_httpSetHeartBeatURL(server_.url("/trickle"));
    zeb_httpSendHeartBeat();
    // Makes sure part of the reply is already on its way, so the frames that follow run with a
    // half-received body.
    server_.waitForTrickle(2);
    runner().stepFrames(60);
    // Still pending after a second of frames: the partial reply is neither delivered nor applied.
    EXPECT_EQ(engine::HttpClient::instance().pendingCount(), 1u);
    expectNothingChanged();
    // Comes last, because the checks above need the reply to be unfinished.
    server_.release();
}

TEST_F(BadServer, EndlessBodyIsCutAtTheCapAndChangesNothing) {
    zeb_httpSetHeartBeatURL(server_.url("/endless"));
    zeb_httpSendHeartBeat();
    // Returns although the body has no end of its own, since the client stops reading at its
    // limit.
    engine::HttpClient::instance().waitUntilCompleted(1);
    runner().stepFrames(1);
    EXPECT_EQ(engine::HttpClient::instance().pendingCount(), 0u);
    expectNothingChanged();
}

TEST_F(BadServer, OversizedReplyIsAFailureAndChangesNothing) {
    bool failed = false;
    ZebHttpClient::getInstance()->doPost("T", zeb_base64EncodeString(server_.url("/large")), {},
                                         [&](const std::string&, const std::string&, bool ok, long, float,
                                             const ZebHttpMap&, const ZebHttpMap& reply) {
                                             // The error entry must be the sole one, so no line of
                                             // the oversized body reached the callback as a reply
                                             // value.
                                             failed = !ok && reply.count("error") == 1 && reply.size() == 1;
                                         });
    zeb_httpSetHeartBeatURL(server_.url("/large"));
    zeb_httpSendHeartBeat();
    engine::HttpClient::instance().waitUntilCompleted(2);
    runner().stepFrames(1);
    EXPECT_TRUE(failed);
    expectNothingChanged();
}

TEST_F(BadServer, UntrustedCertificateFailsAndChangesNothing) {
    SelfSignedTlsServer tls;
    zeb_httpSetHeartBeatURL(tls.url("/heartbeat"));
    zeb_httpSendHeartBeat();
    engine::HttpClient::instance().waitUntilCompleted(1);
    runner().stepFrames(1);
    // No answer was sent, so the client gave up at the certificate and not over the content of a
    // reply.
    EXPECT_EQ(tls.answered(), 0);
    expectNothingChanged();
}

}  // namespace
