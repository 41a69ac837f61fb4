#include "zeb/publish/ZebMoreApps.h"

#include "engine/scene/Label.h"
#include "engine/scene/MenuItem.h"
#include "zeb/ZebScreen.h"
#include "zeb/platform/ZebText.h"
#include "zeb/zebos/ZebOs.h"

// First form: the publisher table and the embedded button picture come next; until then there is
// no more-apps link and the privacy button is a caption.
void zeb_osCreateMoreAppsURL() {}

std::string zeb_osGetMoreAppsURL() { return ""; }

void zeb_osShowMoreApps() {
    const std::string url = zeb_osGetMoreAppsURL();
    if (url.empty()) {
        __ZEBLOG(__FILE__, __LINE__)("more apps: no publisher page\n");
        return;
    }
    zeb_osShowMoreAppsPage(url);
}

void zeb_show_privacypolicy() { __ZEBLOG(__FILE__, __LINE__)("privacy policy: no publisher page\n"); }

ZebMenuAndroidPrivacyPolicy* ZebMenuAndroidPrivacyPolicy::Create(engine::Node* layer, float x, float y) {
    auto* menu = new ZebMenuAndroidPrivacyPolicy();
    if (!menu->initButton()) {
        delete menu;
        return nullptr;
    }
    menu->autorelease();
    menu->setPosition(zeb_vsAt(x, y));
    if (layer != nullptr) layer->addChild(menu, 999999999);
    return menu;
}

bool ZebMenuAndroidPrivacyPolicy::initButton() {
    if (!initWithArray({})) return false;
    engine::Label* normal = engine::Label::createWithSystemFont("Privacy Policy", "DejaVuSans", 24);
    engine::Label* pressed = engine::Label::createWithSystemFont("Privacy Policy", "DejaVuSans", 24);
    if (normal == nullptr || pressed == nullptr) return false;
    pressed->setPosition(pressed->getPosition() + engine::Vec2(4, -4));
    auto* item = engine::MenuItemSprite::create(normal, pressed, nullptr,
                                                [this](engine::Ref* sender) { OnPrivacyPolicy(sender); });
    addChild(item);
    setPosition(engine::Vec2(0, 0));
    return true;
}

void ZebMenuAndroidPrivacyPolicy::OnPrivacyPolicy(engine::Ref* /*sender*/) { zeb_show_privacypolicy(); }
