/*
 * Keeps the frame size, the requested design size and the policy, and derives the scale, viewport
 * and effective design size from them. An accepted change of frame or design recomputes all of
 * these through updateMapping, so the two can be set in either order. The visible area and the
 * point conversions then work from the derived values alone.
 */
#include "engine/runtime/GLView.h"

#include <algorithm>
#include <cmath>

#include "engine/runtime/Log.h"

namespace engine {

GLView* GLView::create(const std::string& name) {
    auto* view = new GLView(name);
    view->autorelease();
    return view;
}

void GLView::setFrameSize(Size pixels) {
    // Written as a negated test so that NaN, which fails every comparison, is refused too. Zero is
    // allowed and leads to the one-to-one mapping.
    if (!(pixels.width >= 0 && pixels.height >= 0)) {
        logLine("GLView: frame size %g x %g refused", pixels.width, pixels.height);
        return;
    }
    frameSize_ = pixels;
    updateMapping();
}

void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    if (!(width > 0 && height > 0)) {
        logLine("GLView: design resolution %g x %g refused", width, height);
        return;
    }
    requestedDesign_ = Size(width, height);
    policy_ = policy;
    designSet_ = true;
    updateMapping();
}

void GLView::setKeptFrameShape(float widthOverHeight) {
    keptFrameShape_ = std::isfinite(widthOverHeight) && widthOverHeight > 0 ? widthOverHeight : 0;
}

void GLView::setDpi(float dpi) {
    if (!(dpi > 0)) {
        logLine("GLView: dpi %g refused", dpi);
        return;
    }
    dpi_ = dpi;
}

void GLView::updateMapping() {
    if (!designSet_ || frameSize_.width <= 0 || frameSize_.height <= 0) {
        // Without a design resolution (or without a frame) one design unit is one pixel.
        designSize_ = designSet_ ? requestedDesign_ : frameSize_;
        scaleX_ = scaleY_ = 1;
        viewport_ = Rect({0, 0}, designSize_);
        return;
    }
    // Starts from the requested size each time, so adjustments made by FixedWidth or FixedHeight
    // do not pile up over several resizes.
    designSize_ = requestedDesign_;
    float ratioX = frameSize_.width / designSize_.width;
    float ratioY = frameSize_.height / designSize_.height;
    switch (policy_) {
        case ResolutionPolicy::NoBorder:
            // A 640 x 960 design in a 720 x 1280 frame has ratios 1.125 and 1.333; the larger one
            // wins, and the design becomes about 853 pixels wide.
            scaleX_ = scaleY_ = std::max(ratioX, ratioY);
            break;
        case ResolutionPolicy::ExactFit:
            scaleX_ = ratioX;
            scaleY_ = ratioY;
            break;
        case ResolutionPolicy::ShowAll:
            scaleX_ = scaleY_ = std::min(ratioX, ratioY);
            break;
        case ResolutionPolicy::FixedWidth:
            scaleX_ = scaleY_ = ratioX;
            // With the same sizes the scale is 1.125 and the height becomes ceil(1137.8) = 1138;
            // rounding up leaves no uncovered strip.
            designSize_.height = std::ceil(frameSize_.height / scaleY_);
            break;
        case ResolutionPolicy::FixedHeight:
            scaleX_ = scaleY_ = ratioY;
            designSize_.width = std::ceil(frameSize_.width / scaleX_);
            break;
    }
    float w = designSize_.width * scaleX_;
    float h = designSize_.height * scaleY_;
    // Centres the design area; the origin goes negative on an axis that overflows the frame.
    viewport_ = Rect((frameSize_.width - w) / 2, (frameSize_.height - h) / 2, w, h);
}

Size GLView::getVisibleSize() const {
    if (designSet_ && policy_ == ResolutionPolicy::NoBorder && frameSize_.width > 0 && frameSize_.height > 0)
        return {frameSize_.width / scaleX_, frameSize_.height / scaleY_};
    return designSize_;
}

Vec2 GLView::getVisibleOrigin() const {
    Size visible = getVisibleSize();
    // In the NoBorder example 540 of 640 units show across, so the visible part starts at x = 50.
    return {(designSize_.width - visible.width) / 2, (designSize_.height - visible.height) / 2};
}

Vec2 GLView::convertViewToDesign(Vec2 viewPixels) const {
    float yUp = frameSize_.height - viewPixels.y;
    return {(viewPixels.x - viewport_.origin.x) / scaleX_, (yUp - viewport_.origin.y) / scaleY_};
}

Vec2 GLView::convertDesignToView(Vec2 design) const {
    float x = design.x * scaleX_ + viewport_.origin.x;
    float yUp = design.y * scaleY_ + viewport_.origin.y;
    return {x, frameSize_.height - yUp};
}

}  // namespace engine
