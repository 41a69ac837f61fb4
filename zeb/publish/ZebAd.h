#pragma once
// The ad and promotion policy.

// The ad decision: may show the rate prompt, an interstitial or a promotion as the server's
// settings and the pacing allow. The first flag is accepted and ignored.
void zeb_adShowAdEx(bool unused, bool allowRate, bool allowAdmob, bool allowChartboost, bool allowPromotion);
