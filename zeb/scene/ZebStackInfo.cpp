/*
 * Supplies creation sites and the outline hint that widgets hang on them. Every stack or address
 * lookup ends in one shared empty site, so hints attached through those lookups are refused and
 * only an explicit site gets one.
 */
#include "zeb/scene/ZebStackInfo.h"

#include "zeb/platform/ZebText.h"

const ZebStackInfo& ZebStackInfo::getInfoByStackLevel(int) {
    static const ZebStackInfo empty;
    return empty;
}

const ZebStackInfo& ZebStackInfo::getInfoByAddr(const void*) { return getInfoByStackLevel(0); }

// ---- ZebStackHint --------------------------------------------------------------------------

ZebStackHint* ZebStackHint::create(const std::string& className, const ZebStackInfo& site) {
    ZebStackHint* hint = new ZebStackHint();
    if (!hint->init()) {
        // Not yet autoreleased at this point, so it is deleted directly.
        delete hint;
        return nullptr;
    }
    hint->className_ = className;
    hint->site_ = site;
    hint->autorelease();
    return hint;
}

std::string ZebStackHint::getDescription() const {
    return zeb_format("%s %s:%d", className_.c_str(), site_.file.c_str(), site_.line);
}

void ZebStackHint::drawAround(engine::Renderer* renderer, const engine::AffineTransform& worldTransform,
                              const engine::Size& size, float globalZ) {
    if (!renderer || !showing_) return;
    constexpr float kWidth = 2.0f;  // design units
    // Full magenta at 200/255 opacity, with the colour channels already multiplied by alpha to
    // match the blend function below.
    const engine::Color4B colour(200, 0, 200, 200);  // magenta, premultiplied
    const float w = size.width;
    const float h = size.height;
    // Bottom, top, left, right edges as thin rectangles.
    const engine::Rect rects[4] = {engine::Rect(0, 0, w, kWidth), engine::Rect(0, h - kWidth, w, kWidth),
                                   engine::Rect(0, 0, kWidth, h), engine::Rect(w - kWidth, 0, kWidth, h)};
    // For a 100 x 50 node the top strip spans y 48 to 50 and the right one x 98 to 100. Corners
    // are transformed one by one, so the outline turns and scales with the node.
    for (int i = 0; i < 4; ++i) {
        const engine::Rect& r = rects[i];
        const float x0 = r.origin.x, y0 = r.origin.y, x1 = x0 + r.size.width, y1 = y0 + r.size.height;
        edges_[i].bl = {worldTransform.apply({x0, y0}), colour, {0, 0}};
        edges_[i].br = {worldTransform.apply({x1, y0}), colour, {1, 0}};
        edges_[i].tl = {worldTransform.apply({x0, y1}), colour, {0, 1}};
        edges_[i].tr = {worldTransform.apply({x1, y1}), colour, {1, 1}};
    }
    renderer->addQuads(globalZ, nullptr, engine::BlendFunc::premultiplied(), edges_, 4);
}

// ---- ZebHinted -----------------------------------------------------------------------------

void ZebHinted::attachStackHint(const std::string& className, const ZebStackInfo& site) {
    // Needs both a file name and a line; otherwise any hint already attached stays.
    if (site.file.empty() || !site.isKnown()) return;
    hint_.reset(ZebStackHint::create(className, site));
}

void ZebHinted::assignStackLevelFor(const std::string& className, int level) {
    if (level < 0) {
        detachStackHint();
        return;
    }
    const ZebStackInfo& site = ZebStackInfo::getInfoByStackLevel(level + 1);
    if (!site.isKnown()) return;
    // A failed create gives null and leaves no hint, which isHintShowing() checks for. A new hint
    // starts hidden, even when it replaces a showing one.
    hint_.reset(ZebStackHint::create(className, site));
}
