/*
 * Turns a request for an ad into at most one of a rating prompt, an interstitial or a promotion of
 * another app, and sends periodic heartbeats along the way. A request first passes the server
 * switch and two time gates, then tries the three choices in that order. The clocks and the rating
 * flag are unguarded file-level state shared by these functions, while the record of which
 * promotions were shown lives in the promotion list itself.
 */
#include "zeb/publish/ZebAd.h"

#include "zeb/platform/ZebRand.h"
#include "zeb/platform/ZebText.h"
#include "zeb/publish/ZebHeartBeat.h"
#include "zeb/publish/ZebMoreApps.h"
#include "zeb/publish/ZebShare.h"
#include "zeb/zebos/ZebOs.h"

namespace {

constexpr double kNotYet = -9999.0;
constexpr double kAdPathHeartBeatSec = 21600.0;       // 6 hours
constexpr double kPromoteHeartBeatEmptySec = 300.0;   // 5 minutes while nothing is promoted
constexpr double kPromoteHeartBeatFullSec = 3600.0;   // an hour otherwise

double lastAdHeartBeat = kNotYet;
double bootTime = kNotYet;
double lastAdAttempt = kNotYet;
double lastPromoteHeartBeat = kNotYet;
bool rateConsidered = false;

const ZEB_AD_INFO::Record& settings() { return ZEB_AD_INFO::getInstance()->record; }

std::string ownAppId() { return zeb_wcharToGbk(zeb_platform_get_app_id()); }

// Shows an interstitial of an allowed network that can show one; true when one was shown.
bool showInterstitial(bool allowAdmob, bool allowChartboost) {
    if (!allowAdmob && !allowChartboost) return false;
    zeb_randSeedNow();
    // The draw only decides who is asked first: if Chartboost wins but is not ready, Admob is
    // tried and then Chartboost once more.
    const bool chartboostFirst = (zeb_randInt(0, 1) & 1) != 0;
    if (chartboostFirst && allowChartboost && zeb_osCanShowCB()) {
        zeb_osShowCB();
        return true;
    }
    if (allowAdmob && zeb_osCanShowAdmob()) {
        zeb_osShowAdmob();
        return true;
    }
    if (allowChartboost && zeb_osCanShowCB()) {
        zeb_osShowCB();
        return true;
    }
    return false;
}

}  // namespace

void zeb_adShowAdEx(bool /*unused*/, bool allowRate, bool allowAdmob, bool allowChartboost, bool allowPromotion) {
    const double now = zeb_timeNowSec();
    if (lastAdHeartBeat < 0) {
        lastAdHeartBeat = now;
    } else if (now - lastAdHeartBeat > kAdPathHeartBeatSec) {
        lastAdHeartBeat = now;
        zeb_httpSendHeartBeat();
    }
    // The first request starts both clocks, so bootHappyTime counts from that request and not from
    // process start.
    if (lastAdAttempt <= 0) {
        bootTime = now;
        lastAdAttempt = now;
    }
    const ZEB_AD_INFO::Record& record = settings();
    if (record.serverAd == 0) return;
    if (now - bootTime < record.bootHappyTime) return;
    if (!(now - lastAdAttempt >= record.secBetweenAd)) return;
    // The slot is spent before anything is shown, so a request that finds no ad still waits the
    // full interval. Requests refused above leave the clock alone: with secBetweenAd at 60, one at
    // 50 s does not delay the one at 60 s.
    lastAdAttempt = now;

    if (allowRate && !rateConsidered) {
        // Set before the question, so zeb_isNeedRate is asked once per run even if it says no.
        rateConsidered = true;
        if (zeb_isNeedRate()) {
            zeb_osShowRate();
            return;
        }
    }
    if (!zeb_canShowAd()) return;
    if (showInterstitial(allowAdmob, allowChartboost)) return;
    if (allowPromotion && zeb_osCanShowPromote()) zeb_osShowPromote();
}

void zeb_adShowAd() { zeb_adShowAdEx(false, true, true, true, true); }

bool zeb_canShowAd() { return !zeb_osIsShowingChartboost() && !zeb_osIsShowingAdmob(); }

bool zeb_osCanShowPromote() {
    const double now = zeb_timeNowSec();
    const std::vector<ZebManagerInfo>& promotions = zeb_promoteList();
    bool answer = false;
    if (settings().serverAd != 0) {
        if (promotions.size() == 1) {
            answer = promotions[0].appId != ownAppId();
        } else {
            answer = promotions.size() >= 2;
        }
    }
    if (lastPromoteHeartBeat == kNotYet) lastPromoteHeartBeat = now;
    // The interval follows the current list: 400 s after the last heartbeat, an empty list sends
    // one and a filled list does not.
    const double interval = promotions.empty() ? kPromoteHeartBeatEmptySec : kPromoteHeartBeatFullSec;
    if (now - lastPromoteHeartBeat > interval) {
        lastPromoteHeartBeat = now;
        zeb_httpSendHeartBeat();
    }
    return answer;
}

void zeb_osShowPromote() {
    if (settings().serverAd != 1) return;
    std::vector<ZebManagerInfo>& promotions = zeb_promoteList();
    const std::string own = ownAppId();
    std::vector<ZebManagerInfo*> candidates;
    for (ZebManagerInfo& promotion : promotions)
        if (promotion.appId != own && !promotion.shown) candidates.push_back(&promotion);
    // Every foreign promotion has had its turn, so a new round starts with the flags cleared. The
    // last one shown is eligible again at once.
    if (candidates.empty()) {
        for (ZebManagerInfo& promotion : promotions) {
            promotion.shown = false;
            if (promotion.appId != own) candidates.push_back(&promotion);
        }
    }
    if (candidates.empty()) return;
    zeb_randSeedNow();
    const int k = zeb_randInt(0, static_cast<int>(candidates.size()) - 1);
    ZebManagerInfo& chosen = *candidates[static_cast<std::size_t>(k)];
    chosen.shown = true;
    zeb_osConfirmURL(chosen.title, chosen.text, chosen.url, chosen.yesButton, chosen.noButton);
}

void zeb_adShowMoreApps() { zeb_osShowMoreApps(); }

void zeb_adResetForTests() {
    lastAdHeartBeat = kNotYet;
    bootTime = kNotYet;
    lastAdAttempt = kNotYet;
    lastPromoteHeartBeat = kNotYet;
    rateConsidered = false;
}
