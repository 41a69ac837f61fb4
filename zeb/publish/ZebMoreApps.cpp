/*
 * Opens the publisher's store page and privacy page, and builds the menu button that leads to the
 * latter. Both pages come from a fixed table, in which the publisher is found by a tag in the app
 * id. The store link is looked up by zeb_osCreateMoreAppsURL() and kept, so that call has to come
 * before zeb_osShowMoreApps(), while the privacy page is looked up at each press. The button's
 * picture is decoded from text built into the program and goes into the texture cache.
 */
#include "zeb/publish/ZebMoreApps.h"

#include <vector>

#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Sprite.h"
#include "zeb/ZebScreen.h"
#include "zeb/platform/ZebData.h"
#include "zeb/platform/ZebText.h"
#include "zeb/zebos/ZebOs.h"

// The button picture, V2-scrambled base64 of a PNG (ZEB_PRIVACY_BUTTON_V2), drawn at build time.
#include "zeb/ZebPrivacyButton.inc"

namespace {

struct Publisher {
    const char* tag;            // matched as ".<tag>." in the lower-cased app id
    const char* developerPage;  // the publisher's page of apps in the store
    const char* privacyPage;
};

// Checked in this order; the first match wins.
constexpr Publisher kPublishers[] = {
    {"blockgrin", "https://play.google.com/store/apps/developer?id=Blockgrin+Games",
     "https://blockgrin.github.io/privacy.html"},
    {"tilefold", "https://play.google.com/store/apps/developer?id=Tilefold", "https://tilefold.github.io/privacy.html"},
    {"grinworks", "https://play.google.com/store/apps/developer?id=Grinworks",
     "https://grinworks.github.io/privacy.html"},
    {"pixelgrin", "https://play.google.com/store/apps/developer?id=Pixelgrin",
     "https://pixelgrin.github.io/privacy.html"},
    {"tapmint", "https://play.google.com/store/apps/developer?id=Tapmint", "https://tapmint.github.io/privacy.html"},
    {"rowlark", "https://play.google.com/store/apps/developer?id=Rowlark", "https://rowlark.github.io/privacy.html"},
    {"inkpaw", "https://play.google.com/store/apps/developer?id=Inkpaw+Studio",
     "https://inkpaw.github.io/privacy.html"},
    {"brightrow", "https://play.google.com/store/apps/developer?id=Brightrow",
     "https://brightrow.github.io/privacy.html"},
};

constexpr const char* kButtonTextureKey = "__zeb_privacy_button__";

std::string moreAppsUrl;

// The publisher whose tag stands between dots in the app id, or null.
const Publisher* ownPublisher() {
    const std::string appId = zeb_stringToLower(zeb_wcharToUtf8(zeb_platform_get_app_id()));
    // The dots on both sides make the tag match a whole middle part of the id: with the tag "abc",
    // "com.abc.game" matches, while "com.abcd.game" and "com.abc" do not. The id is lower-cased,
    // so tags in the table must be lower case.
    for (const Publisher& publisher : kPublishers)
        if (appId.find(std::string(".") + publisher.tag + ".") != std::string::npos) return &publisher;
    return nullptr;
}

engine::Texture2D* buttonTexture() {
    engine::TextureCache& cache = engine::TextureCache::instance();
    // Asking the cache first means the picture is decoded only when the cache does not hold the
    // texture.
    if (engine::Texture2D* texture = cache.getTextureForKey(kButtonTextureKey)) return texture;
    engine::Image* image = zeb_privacyButtonImage();
    return image != nullptr ? cache.addImage(image, kButtonTextureKey) : nullptr;
}

}  // namespace

void zeb_osCreateMoreAppsURL() {
    // Cleared first, so that an id without a known publisher leaves an empty link and not an
    // earlier one.
    moreAppsUrl.clear();
    const Publisher* publisher = ownPublisher();
    if (publisher == nullptr) {
        zeb_msgBox("error", "invalid app id, can't get moreapps url");
        return;
    }
    moreAppsUrl = publisher->developerPage;
}

std::string zeb_osGetMoreAppsURL() { return moreAppsUrl; }

void zeb_osShowMoreApps() { zeb_osShowMoreAppsPage(moreAppsUrl); }

void zeb_show_privacypolicy() {
    const Publisher* publisher = ownPublisher();
    if (publisher == nullptr) {
        zeb_msgBox("Invalid App ID", "Invalid App ID");
        return;
    }
    zeb_osShowMoreAppsPage(publisher->privacyPage);
}

engine::Image* zeb_privacyButtonImage() {
    const std::vector<char> png = zeb_base64DecodeV2(ZEB_PRIVACY_BUTTON_V2);
    engine::Image* image = engine::Image::create();
    if (!image->initWithImageData(reinterpret_cast<const std::uint8_t*>(png.data()), png.size())) return nullptr;
    return image;
}

ZebMenuAndroidPrivacyPolicy* ZebMenuAndroidPrivacyPolicy::Create(engine::Node* layer, float x, float y) {
    auto* menu = new ZebMenuAndroidPrivacyPolicy();
    if (!menu->initButton()) {
        // Deleted directly, which works only because autorelease() has not been called yet; after
        // that call the pool would release a dead object.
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
    engine::Texture2D* texture = buttonTexture();
    if (texture == nullptr) return false;
    // Both states show the same texture, so the small shift of the pressed sprite below is what
    // sets them apart.
    engine::Sprite* normal = engine::Sprite::createWithTexture(texture);
    engine::Sprite* pressed = engine::Sprite::createWithTexture(texture);
    // The callback keeps a plain pointer to this menu, so the item must stay this menu's child and
    // not outlive it.
    auto* item = engine::MenuItemSprite::create(normal, pressed, nullptr,
                                                [this](engine::Ref* sender) { OnPrivacyPolicy(sender); });
    if (item == nullptr) return false;
    pressed->setPosition(4, -4);
    // The position is the button's bottom centre, so that a place near the screen's lower edge
    // keeps the whole button in view.
    item->setAnchorPoint(engine::Vec2(0.5f, 0.0f));
    addChild(item);
    return true;
}

void ZebMenuAndroidPrivacyPolicy::OnPrivacyPolicy(engine::Ref* /*sender*/) { zeb_show_privacypolicy(); }
