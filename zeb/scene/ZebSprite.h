#pragma once
// The framework's sprite: the engine's sprite made from one name that may be a sprite-sheet
// frame, a picture file or a ".png1" piece with a designed place, with the framework's touch
// hooks and diagnostic hint.
//
// A new sprite stands at the centre of the visible area; a ".png1" piece (any name ending in "1")
// moves to its designed place on screen (zeb_gateGetPositionOfPng1InScreen).

#include <string>

#include "engine/scene/Sprite.h"
#include "zeb/scene/ZebStackInfo.h"
#include "zeb/scene/ZebTouchable.h"

class ZebSprite : public engine::Sprite, public ZebTouchable<ZebSprite>, public ZebHinted {
public:
    /// A sprite of `name` (see initZeb); autoreleased, never null.
    static ZebSprite* create(const std::string& name);
    /// A sprite of a rectangle (pixels from the top-left) of a picture file; autoreleased.
    static ZebSprite* create(const std::string& name, const engine::Rect& rect);

    /// Loads the sheet that holds `name` if it has one, then shows the sprite-frame cache's frame
    /// of that name, or else the picture file of that name (a missing one leaves the sprite empty,
    /// reported). A ".png1" name then moves the sprite to its designed place. Returns true.
    bool initZeb(const std::string& name);
    /// The picture file's rectangle, then the same ".png1" placement. Returns true.
    bool initZeb(const std::string& name, const engine::Rect& rect);
    /// Loads the sheet that holds `name` if it has one, then the engine's init from the frame of
    /// that name; on success the ".png1" placement. Returns the engine's result.
    bool initZebWithSpriteFrameName(const std::string& name);

    /// The engine's (UTF-8) name of a picture or frame named in GBK, as the framework's widgets
    /// take every picture name.
    static std::string engineName(const std::string& gbkName);

    /// The engine's colour update (tint and opacity into the quad).
    void updateColor() override;
    void ignoreAnchorPointForPosition(bool ignore) { setIgnoreAnchorPointForPosition(ignore); }

    /// Level >= 0: attach a hint labelled "ZebSprite" for the caller's site at that depth when it
    /// is known (never on this platform); a negative level detaches the hint.
    void assignStackLevel(int level) { assignStackLevelFor("ZebSprite", level); }

    void visit(engine::Renderer* renderer, const engine::AffineTransform& parentTransform,
               std::uint32_t parentFlags) override;

protected:
    ZebSprite();

private:
    void placeIfPng1(const std::string& name);
};
