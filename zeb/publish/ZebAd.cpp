#include "zeb/publish/ZebAd.h"

#include "zeb/publish/ZebMoreApps.h"

// First form: the pacing and the networks come next; until then no ad, prompt or promotion is
// ever shown, and the more-apps button opens the publisher's page.
void zeb_adShowAdEx(bool /*unused*/, bool /*allowRate*/, bool /*allowAdmob*/, bool /*allowChartboost*/,
                    bool /*allowPromotion*/) {}

void zeb_adShowAd() { zeb_adShowAdEx(false, true, true, true, true); }

bool zeb_canShowAd() { return true; }

bool zeb_osCanShowPromote() { return false; }

void zeb_osShowPromote() {}

void zeb_adShowMoreApps() { zeb_osShowMoreApps(); }

void zeb_adResetForTests() {}
