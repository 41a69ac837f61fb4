#pragma once
// The view onto the screen: the frame in pixels, the design resolution the game is laid out in,
// and how one maps onto the other. Pixels of the frame count from the top-left corner (y down);
// design units count from the bottom-left corner (y up).

#include <string>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace engine {

/// How the design area is fitted into the frame.
enum class ResolutionPolicy {
    /// Both axes are scaled by the larger of the two ratios frame ÷ design: the design area covers
    /// the whole frame and the overflow on one axis is cropped (the visible area is smaller).
    NoBorder,
    /// Each axis is scaled by its own ratio: the design area fills the frame, stretched.
    ExactFit,
    /// Both axes are scaled by the smaller ratio: all of the design area shows, with borders.
    ShowAll,
    /// The width fits exactly; the design height grows or shrinks to fill the frame.
    FixedWidth,
    /// The height fits exactly; the design width grows or shrinks to fill the frame.
    FixedHeight,
};

class GLView : public Ref {
public:
    /// A view named `name` with a zero frame; autoreleased.
    static GLView* create(const std::string& name);

    const std::string& getName() const { return name_; }

    /// Sets the frame size in pixels and recomputes the mapping.
    void setFrameSize(Size pixels);
    void setFrameSize(float width, float height) { setFrameSize(Size(width, height)); }
    Size getFrameSize() const { return frameSize_; }

    /// Sets the design resolution (design units) and the policy that fits it into the frame.
    /// A zero or negative size is refused with a report.
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    /// The design size; equals the frame size until a design resolution is set. FixedWidth and
    /// FixedHeight adjust one of its sides to the frame's aspect.
    Size getDesignResolutionSize() const { return designSize_; }
    ResolutionPolicy getResolutionPolicy() const { return policy_; }

    /// The part of the design area that shows on the frame, in design units.
    Size getVisibleSize() const;
    /// The bottom-left corner of the visible part of the design area, in design units.
    Vec2 getVisibleOrigin() const;
    /// The visible part as a rectangle in design units.
    Rect getVisibleRect() const { return {getVisibleOrigin(), getVisibleSize()}; }

    /// Pixels per design unit along each axis.
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }

    /// Where the whole design area lies on the frame, in pixels from the bottom-left corner
    /// (may reach outside the frame under NoBorder).
    Rect getViewportRect() const { return viewport_; }

    /// A point of the frame (pixels, y down) in design units (y up).
    Vec2 convertViewToDesign(Vec2 viewPixels) const;
    /// A point in design units (y up) on the frame (pixels, y down).
    Vec2 convertDesignToView(Vec2 design) const;

    /// The shape (width ÷ height) the frame is to keep whatever shape the window takes: the
    /// host then fits a frame of that shape into the window, with bars around it (see
    /// fitFrameToWindow). 0, the default, leaves the shape to the window; a negative or
    /// non-finite shape counts as 0.
    void setKeptFrameShape(float widthOverHeight);
    float getKeptFrameShape() const { return keptFrameShape_; }

    /// Screen dots per inch (default 160).
    float getDpi() const { return dpi_; }
    void setDpi(float dpi);

private:
    explicit GLView(std::string name) : name_(std::move(name)) {}
    void updateMapping();

    std::string name_;
    Size frameSize_;
    Size requestedDesign_;
    Size designSize_;
    ResolutionPolicy policy_ = ResolutionPolicy::ShowAll;
    bool designSet_ = false;
    float scaleX_ = 1;
    float scaleY_ = 1;
    Rect viewport_;
    float dpi_ = 160;
    float keptFrameShape_ = 0;
};

}  // namespace engine
