#pragma once
// The more-apps page and the privacy policy of the app's publisher. The publisher is recognised
// from the app id (zeb_platform_get_app_id), which holds the publisher's tag as a dot-delimited
// segment ("com.<tag>.game"); each tag of the publisher table carries a developer page and a
// privacy page. Main thread only.

#include <string>

#include "engine/scene/Menu.h"

namespace engine {
class Image;
}

// Finds the developer page of the first publisher tag in the lower-cased app id and keeps it as
// the more-apps link; without a match shows "error" / "invalid app id, can't get moreapps url"
// and leaves the link empty.
void zeb_osCreateMoreAppsURL();
// The more-apps link ("" until made, or without a match).
std::string zeb_osGetMoreAppsURL();
// Opens the more-apps link in the browser or store.
void zeb_osShowMoreApps();
// Opens the privacy page of the app's publisher; without a match shows "Invalid App ID".
void zeb_show_privacypolicy();

// The privacy button's picture decoded from the program (autoreleased; null if it is damaged).
engine::Image* zeb_privacyButtonImage();

// The privacy-policy button: a menu of one picture button (the picture embedded in the program),
// drawn moved by (4, -4) while pressed; a tap opens the privacy page.
class ZebMenuAndroidPrivacyPolicy : public engine::Menu {
public:
    // Creates the button and adds it to `layer` at z-order 999999999, at zeb_vsAt(x, y).
    // Returns it (owned by the layer).
    static ZebMenuAndroidPrivacyPolicy* Create(engine::Node* layer, float x, float y);
    // The button's action: zeb_show_privacypolicy().
    void OnPrivacyPolicy(engine::Ref* sender);

protected:
    ZebMenuAndroidPrivacyPolicy() = default;
    bool initButton();
};
