/*
 * Orders, shows and hit-tests lane segments. The bounds are plain numbers until setParent() fits a
 * sprite to them; after that setPosSy() keeps the sprite in step, and impact() tests the sprite's
 * world box rather than the bounds. The display methods are const and change only the mutable
 * sprite, so they also work on elements of an ordered set.
 */
#include "game/parkour/parkour_chess.h"

#include <utility>

#include "engine/scene/Node.h"
#include "zeb/scene/ZebSprite.h"

// With their widths the columns tile 0 to 768 without gaps: lane 0 covers 132 ± 84, or 48 to 216,
// and the left strip 0 to 48.
const float parkour_chess::__xarr[6] = {132, 300, 468, 636, 24, 744};
const float parkour_chess::__darr[6] = {168, 168, 168, 168, 48, 48};
const float parkour_chess::__mdarr = 160;

namespace {
const char* const kObstaclePicture = "p3-09.png";
constexpr int kObstacleZ = 100;

// Scale factor that stretches `content` units to `target` units; an empty picture keeps 1.
float stretch(float target, float content) { return content > 0 ? target / content : 1.0f; }
}  // namespace

// length is initialised before y0 and y1, so it must come from the other segment's bounds.
parkour_chess::parkour_chess(const parkour_chess& other)
    : sprite(other.sprite), length(other.y1 - other.y0), lane(other.lane), y0(other.y0), y1(other.y1),
      state(other.state) {}

parkour_chess& parkour_chess::operator=(const parkour_chess& other) {
    if (this == &other) return *this;
    sprite = other.sprite;
    lane = other.lane;
    y0 = other.y0;
    y1 = other.y1;
    length = y1 - y0;
    state = other.state;
    return *this;
}

bool parkour_chess::operator<(const parkour_chess& other) const {
    // Fractions are dropped, so bottoms 100.2 and 100.9 tie and the tops decide; state takes no
    // part.
    const int a0 = static_cast<int>(y0), b0 = static_cast<int>(other.y0);
    if (a0 != b0) return a0 < b0;
    const int a1 = static_cast<int>(y1), b1 = static_cast<int>(other.y1);
    if (a1 != b1) return a1 < b1;
    return lane < other.lane;
}

void parkour_chess::setPosSy(float y0_, float y1_) {
    y0 = y0_;
    y1 = y1_;
    length = y1 - y0;
    if (auto* node = sprite_node()) {
        node->setPositionY(centre());
        node->setScaleY(stretch(length, node->getContentSize().height));
    }
}

void parkour_chess::setParent(engine::Node* node) const {
    if (!sprite) sprite = ZebSprite::create(kObstaclePicture);
    engine::Node* self = sprite_node();
    if (self->getParent() == node) return;
    if (self->getParent()) self->removeFromParentAndCleanup(true);
    if (!node) return;
    node->addChild(self, kObstacleZ);
    const engine::Size& content = self->getContentSize();
    self->setScale(stretch(__mdarr, content.width), stretch(length, content.height));
    // The double modulo keeps the index within 0 to 3 for negative lanes too: -1 gives 3.
    self->setPosition(__xarr[((lane % 4) + 4) % 4], centre());
}

bool parkour_chess::impact(const engine::Node* runner) const {
    const engine::Node* self = sprite_node();
    if (!self || !self->isRunning() || !runner) return false;

    const engine::Size& rs = runner->getContentSize();
    const engine::Vec2 r0 = runner->convertToWorldSpace(engine::Vec2(0, 0));
    const engine::Vec2 r1 = runner->convertToWorldSpace(engine::Vec2(rs.width, rs.height));
    const engine::Size& os = self->getContentSize();
    const engine::Vec2 o0 = self->convertToWorldSpace(engine::Vec2(0, 0));
    const engine::Vec2 o1 = self->convertToWorldSpace(engine::Vec2(os.width, os.height));
    // For a sprite spanning x 52 to 212 this edge is 68, so a runner whose right side is at 60
    // misses.
    const engine::Vec2 inner(o0.x + (o1.x - o0.x) * 0.1f, o0.y + (o1.y - o0.y) * 0.1f);

    return inner.x <= r1.x && inner.y <= r1.y && r0.x < o1.x && o1.y > r0.y;
}

engine::Node* parkour_chess::sprite_node() const { return sprite.as<engine::Node>(); }

// Leaves an empty reference, so the next setParent() makes a new sprite unless give_sprite()
// supplies one first.
__kora__::hSaveRef parkour_chess::take_sprite() const { return std::exchange(sprite, __kora__::hSaveRef()); }

void parkour_chess::give_sprite(__kora__::hSaveRef sprite_) const { sprite = std::move(sprite_); }
