/*
 * Reads the first entry of the mode's saved table and lays a caption sprite and a result label out
 * as one row on the parent.
 */
#include "game/tiles/best_line.h"

#include <algorithm>

#include "zeb/scene/ZebLabel.h"
#include "zeb/scene/ZebSprite.h"

namespace {

// Between the caption and the result, as on the result layer.
constexpr float kGap = 30;

}  // namespace

float start_best_line(engine::Node* parent, game_mode mode, float centreX, float top) {
    if (!parent || mode == gm_demo || mode == gm_duel) return 0;
    const saveXdata best = PageData::getInstance()->getBest(mode)[0];
    if (best.value == 0) return 0;
    ZebSprite* caption = ZebSprite::create("p5-03.png1");
    ZebLabel* value = ZebLabel::createWithBMFont("fonts/e-64.fnt", saveXdata::autoToString(best, mode));
    value->setColor(engine::Color3B(255, 255, 255));
    const engine::Size c = caption->getContentSize(), v = value->getContentSize();
    // The taller of the two sets the row height, so neither rises above top.
    const float height = std::max(c.height, v.height);
    // With widths 200 and 100 and centreX 400, left is 235: caption 235 to 435, result 465 to 565.
    const float left = centreX - (c.width + kGap + v.width) / 2, middle = top - height / 2;
    caption->setPosition(left + c.width / 2, middle);
    value->setPosition(left + c.width + kGap + v.width / 2, middle);
    parent->addChild(caption, 10);
    parent->addChild(value, 10);
    return height;
}
