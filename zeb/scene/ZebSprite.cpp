/*
 * Builds a sprite from one GBK name: the name is converted to UTF-8 for the engine's caches, while
 * the sheet loader and the placement lookup get it unconverted. Construction puts the sprite at
 * the centre of the visible area, and init may then move it. Drawing adds the diagnostic outline
 * after the sprite itself.
 */
#include "zeb/scene/ZebSprite.h"

#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "zeb/ZebScreen.h"
#include "zeb/platform/ZebSheet.h"
#include "zeb/platform/ZebText.h"

namespace {

std::string toEngine(const std::string& gbk) { return ZebSprite::engineName(gbk); }

}  // namespace

std::string ZebSprite::engineName(const std::string& gbkName) {
    return zeb_isAscii(gbkName) ? gbkName : zeb_gbkToUtf8(gbkName);
}

ZebSprite::ZebSprite() : ZebTouchable<ZebSprite>(this) { setPosition(zeb_vsAt(0.5f, 0.5f)); }

ZebSprite* ZebSprite::create(const std::string& name) {
    ZebSprite* sprite = new ZebSprite();
    sprite->initZeb(name);
    sprite->autorelease();
    sprite->attachStackHint("ZebSprite", ZebStackInfo::getInfoByStackLevel(1));
    return sprite;
}

ZebSprite* ZebSprite::create(const std::string& name, const engine::Rect& rect) {
    ZebSprite* sprite = new ZebSprite();
    sprite->initZeb(name, rect);
    sprite->autorelease();
    sprite->attachStackHint("ZebSprite", ZebStackInfo::getInfoByStackLevel(1));
    return sprite;
}

bool ZebSprite::initZeb(const std::string& name) {
    // Has to run before the frame lookup below: a sheet loaded here is what lets the cache find
    // the frame, otherwise the name falls through to the picture file.
    zeb_gateCompilePlistForPng1(name);
    const std::string engineName = toEngine(name);
    if (engine::SpriteFrame* frame = engine::SpriteFrameCache::instance().getSpriteFrameByName(engineName)) {
        initWithSpriteFrame(frame);
    } else {
        // A missing picture is reported by the texture cache and leaves the sprite empty.
        initWithTexture(engineName.empty() ? nullptr : engine::TextureCache::instance().addImage(engineName));
    }
    placeIfPng1(name);
    return true;
}

bool ZebSprite::initZeb(const std::string& name, const engine::Rect& rect) {
    // Neither loads a sheet nor asks the frame cache, so `name` has to be a picture file.
    const std::string engineName = toEngine(name);
    initWithTexture(engineName.empty() ? nullptr : engine::TextureCache::instance().addImage(engineName), rect);
    placeIfPng1(name);
    return true;
}

bool ZebSprite::initZebWithSpriteFrameName(const std::string& name) {
    zeb_gateCompilePlistForPng1(name);
    const bool done = initWithSpriteFrameName(toEngine(name));
    // On failure the sprite keeps the position it had.
    if (done) placeIfPng1(name);
    return done;
}

void ZebSprite::placeIfPng1(const std::string& name) {
    // Only the last character counts: "door.png1" and "door1" both move, "door.png" stays. The
    // empty test comes first because back() on an empty string is undefined.
    if (!name.empty() && name.back() == '1') setPosition(zeb_gateGetPositionOfPng1InScreen(name));
}

void ZebSprite::updateColor() { engine::Sprite::updateColor(); }

void ZebSprite::visit(engine::Renderer* renderer, const engine::AffineTransform& parentTransform,
                      std::uint32_t parentFlags) {
    engine::Sprite::visit(renderer, parentTransform, parentFlags);
    if (isVisible() && isHintShowing())
        hint_->drawAround(renderer, getVisitTransform(), getContentSize(), getGlobalZOrder());
}
