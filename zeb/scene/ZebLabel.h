#pragma once
// The framework's label: the engine's label taking its text as narrow framework text (GBK, or
// plain ASCII) or as wide text, with the framework's touch hooks and diagnostic hint.
//
// The engine always receives UTF-8. The two text forms stay lazily in sync: whichever was set
// last is authoritative, and the other is rebuilt on its first read and kept.
// A new label stands at the centre of the visible area. Its position and scale are kept as set
// (the logical position and scale) and read back exactly so.

#include <string>

#include "engine/scene/Label.h"
#include "zeb/scene/ZebStackInfo.h"
#include "zeb/scene/ZebTouchable.h"

class ZebLabel : public engine::Label, public ZebTouchable<ZebLabel>, public ZebHinted {
public:
    /// A bitmap-font label (vertical alignment top); autoreleased. A font that does not load
    /// gives an empty label (reported).
    static ZebLabel* createWithBMFont(const std::string& fontFile, const std::string& text,
                                      engine::TextHAlignment hAlignment = engine::TextHAlignment::Left,
                                      int maxLineWidth = 0, const engine::Vec2& imageOffset = engine::Vec2());
    /// A system-font label of `fontSize` points; autoreleased. A zero `dimensions` fits the text.
    static ZebLabel* createWithSystemFont(const std::string& text, float fontSize,
                                          const std::string& fontName = "DejaVuSans",
                                          const engine::Size& dimensions = engine::Size(),
                                          engine::TextHAlignment hAlignment = engine::TextHAlignment::Left,
                                          engine::TextVAlignment vAlignment = engine::TextVAlignment::Top);

    /// Narrow text, GBK or ASCII: ASCII reaches the engine byte for byte, other text converted
    /// from GBK to UTF-8.
    void setString(const std::string& text) override;
    /// Wide text (UTF-16 code units), converted to UTF-8 for the engine.
    void setWString(const std::wstring& text);
    /// The narrow (GBK) text, rebuilt from the wide text when that was set last.
    const std::string& getString() const;
    /// The wide text, rebuilt from the narrow text when that was set last.
    const std::wstring& getWString() const;
    /// What the engine label shows (UTF-8).
    const std::string& getUtf8String() const { return engine::Label::getString(); }

    // Position: every setter goes through setPosition(x, y); getters return what was set.
    void setPosition(float x, float y) override;
    void setPosition(const engine::Vec2& position) override { setPosition(position.x, position.y); }
    void setPositionX(float x) override { setPosition(x, logicalPosition_.y); }
    void setPositionY(float y) override { setPosition(logicalPosition_.x, y); }
    /// Position and z together.
    void setPosition3D(float x, float y, float z);
    const engine::Vec2& getPosition() const override { return logicalPosition_; }
    void getPosition(float* x, float* y) const override;
    float getPositionX() const override { return logicalPosition_.x; }
    float getPositionY() const override { return logicalPosition_.y; }
    /// Position and z together.
    void getPosition3D(float* x, float* y, float* z) const;

    // Scale: setScale(s) is setScaleX(s) then setScaleY(s); getScale is the x scale.
    void setScale(float scale) override;
    void setScale(float scaleX, float scaleY) override;
    void setScaleX(float scaleX) override;
    void setScaleY(float scaleY) override;
    float getScale() const override { return logicalScaleX_; }
    float getScaleX() const override { return logicalScaleX_; }
    float getScaleY() const override { return logicalScaleY_; }

    /// Level >= 0: attach a hint labelled "ZebLabel" for the caller's site at that depth when it
    /// is known (never on this platform); a negative level detaches the hint.
    void assignStackLevel(int level) { assignStackLevelFor("ZebLabel", level); }

    void visit(engine::Renderer* renderer, const engine::AffineTransform& parentTransform,
               std::uint32_t parentFlags) override;

    ~ZebLabel() override;

protected:
    ZebLabel();

private:
    engine::Vec2 logicalPosition_;
    float logicalScaleX_ = 1;
    float logicalScaleY_ = 1;
    mutable std::string narrow_;
    mutable std::wstring wide_;
    mutable bool narrowStale_ = false;
    mutable bool wideStale_ = false;
};
