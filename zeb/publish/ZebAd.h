#pragma once
// The ad and promotion policy: when to interrupt the player with an interstitial ad, the one-time
// rate prompt or a promotion dialog for another app. It reads the server's ad settings and the
// promotion list that the heartbeat keeps (zeb/publish/ZebHeartBeat.h) and keeps three timers of
// its own (seconds since the epoch, from zeb_timeNowSec). Main thread only.

// The ad decision. In order: refreshes the heartbeat every 6 hours; starts the boot clock on the
// first call; then, unless the server switched ads off, the boot quiet time has not passed or the
// last attempt is more recent than the spacing, counts an attempt and shows the first of: the
// rate prompt (allowRate, once per run, unless declined for this version), an interstitial of an
// allowed network that can show one, a promotion (allowPromotion). The first flag is accepted and
// ignored.
void zeb_adShowAdEx(bool unused, bool allowRate, bool allowAdmob, bool allowChartboost, bool allowPromotion);
// The game scene's request: zeb_adShowAdEx(false, true, true, true, true).
void zeb_adShowAd();
// True when no interstitial of either network is on screen.
bool zeb_canShowAd();
// Whether the promotion list holds another app to promote (false while the server switched ads
// off); refreshes the heartbeat every 5 minutes while the list is empty, every hour otherwise.
bool zeb_osCanShowPromote();
// Shows a promotion dialog for one other app not shown yet in this cycle (all again once every
// one was shown), chosen at random.
void zeb_osShowPromote();
// The title page's more-apps button: opens the publisher's developer page.
void zeb_adShowMoreApps();

// For tests: the timers back to their start values and the rate prompt not yet considered.
void zeb_adResetForTests();
