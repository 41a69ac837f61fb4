#pragma once
// The more-apps page of the app's publisher.

// Finds the publisher's developer page from the app id and keeps it as the more-apps link.
void zeb_osCreateMoreAppsURL();
