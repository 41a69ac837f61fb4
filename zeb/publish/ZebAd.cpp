#include "zeb/publish/ZebAd.h"

// The policy comes with the publishing services; until then a return to the foreground consults
// this and nothing is shown.
void zeb_adShowAdEx(bool /*unused*/, bool /*allowRate*/, bool /*allowAdmob*/, bool /*allowChartboost*/,
                    bool /*allowPromotion*/) {}
