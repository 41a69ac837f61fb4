#include "zeb/publish/ZebMoreApps.h"

// The publisher table and the app id come with the publishing services; until then the
// registration calls this and no more-apps link is made.
void zeb_osCreateMoreAppsURL() {}
