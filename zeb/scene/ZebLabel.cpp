/*
 * Builds framework labels and keeps a copy of what callers set beside the engine label's own
 * state. Text goes in through either setter, which hands the engine UTF-8 and marks the other form
 * stale; the const getters rebuild that form in mutable members. Position and scale setters record
 * the logical value before passing it on, and the getters answer from that record. The visit adds
 * the diagnostic hint after the engine's own.
 */
#include "zeb/scene/ZebLabel.h"

#include "engine/render/Texture2D.h"
#include "zeb/ZebScreen.h"
#include "zeb/platform/ZebText.h"

ZebLabel::ZebLabel() : ZebTouchable<ZebLabel>(this) { setPosition(zeb_vsAt(0.5f, 0.5f)); }

ZebLabel::~ZebLabel() = default;

ZebLabel* ZebLabel::createWithBMFont(const std::string& fontFile, const std::string& text,
                                     engine::TextHAlignment hAlignment, int maxLineWidth,
                                     const engine::Vec2& imageOffset) {
    ZebLabel* label = new ZebLabel();
    label->init();
    label->setAlignment(hAlignment, engine::TextVAlignment::Top);
    // A GBK path has to reach the engine as UTF-8; an ASCII path is the same in both encodings and
    // goes through unconverted.
    label->setBMFontFilePath(zeb_isAscii(fontFile) ? fontFile : zeb_gbkToUtf8(fontFile), imageOffset);
    label->setMaxLineWidth(static_cast<float>(maxLineWidth));
    label->setString(text);
    label->autorelease();
    label->assignStackLevel(1);
    return label;
}

ZebLabel* ZebLabel::createWithSystemFont(const std::string& text, float fontSize, const std::string& fontName,
                                         const engine::Size& dimensions, engine::TextHAlignment hAlignment,
                                         engine::TextVAlignment vAlignment) {
    ZebLabel* label = new ZebLabel();
    label->init();
    label->setAlignment(hAlignment, vAlignment);
    label->setSystemFontName(fontName);
    label->setSystemFontSize(fontSize);
    label->setDimensions(dimensions.width, dimensions.height);
    label->setString(text);
    label->assignStackLevel(1);
    label->autorelease();
    return label;
}

// ---- Text ----------------------------------------------------------------------------------

void ZebLabel::setString(const std::string& text) {
    narrow_ = text;
    // The two flags must never both be true, as each getter rebuilds its form from the other.
    narrowStale_ = false;
    wideStale_ = true;
    engine::Label::setString(zeb_isAscii(text) ? text : zeb_gbkToUtf8(text));
}

void ZebLabel::setWString(const std::wstring& text) {
    wide_ = text;
    wideStale_ = false;
    narrowStale_ = true;
    engine::Label::setString(zeb_wcharToUtf8(text));
}

// The reference is to a member, so its contents change with the next setString, or with the
// rebuild after a setWString.
const std::string& ZebLabel::getString() const {
    if (narrowStale_) {
        narrow_ = zeb_wcharToGbk(wide_);
        narrowStale_ = false;
    }
    return narrow_;
}

const std::wstring& ZebLabel::getWString() const {
    if (wideStale_) {
        wide_ = zeb_gbkToWchar(narrow_);
        wideStale_ = false;
    }
    return wide_;
}

// ---- Position and scale --------------------------------------------------------------------

void ZebLabel::setPosition(float x, float y) {
    logicalPosition_ = engine::Vec2(x, y);
    // The qualified call reaches the engine's version; an unqualified one would call this override
    // again without end.
    engine::Label::setPosition(x, y);
}

void ZebLabel::setPosition3D(float x, float y, float z) {
    setPosition(x, y);
    setPositionZ(z);
}

void ZebLabel::getPosition(float* x, float* y) const {
    if (x) *x = logicalPosition_.x;
    if (y) *y = logicalPosition_.y;
}

void ZebLabel::getPosition3D(float* x, float* y, float* z) const {
    getPosition(x, y);
    // z has no logical copy and comes from the engine; a null pointer skips that output.
    if (z) *z = getPositionZ();
}

// Goes through the axis setters so that both logical scales are recorded.
void ZebLabel::setScale(float scale) {
    setScaleX(scale);
    setScaleY(scale);
}

void ZebLabel::setScale(float scaleX, float scaleY) {
    setScaleX(scaleX);
    setScaleY(scaleY);
}

void ZebLabel::setScaleX(float scaleX) {
    logicalScaleX_ = scaleX;
    engine::Label::setScaleX(scaleX);
}

void ZebLabel::setScaleY(float scaleY) {
    logicalScaleY_ = scaleY;
    engine::Label::setScaleY(scaleY);
}

void ZebLabel::visit(engine::Renderer* renderer, const engine::AffineTransform& parentTransform,
                     std::uint32_t parentFlags) {
    engine::Label::visit(renderer, parentTransform, parentFlags);
    if (isVisible() && isHintShowing())
        hint_->drawAround(renderer, getVisitTransform(), getContentSize(), getGlobalZOrder());
}
