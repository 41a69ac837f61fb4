#include "game/common/circle_action_node.h"

#include "engine/actions/Actions.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Sprite.h"
#include "kora/hNodeUtils.h"
#include "kora/hSaveRef.h"
#include "zeb/scene/ZebSprite.h"

namespace {

engine::Sprite* ring(engine::Layer* parent, const char* picture, int z) {
    engine::Sprite* s = ZebSprite::create(picture);
    s->setPosition(64, 64);
    parent->addChild(s, z);
    return s;
}

// Restarts the wave, shadow and pulse at the start of every loop. Earlier loops' actions are left
// running; the newest action to write a property wins.
void restart(engine::Sprite* wave, engine::Sprite* shadow, engine::Sprite* pulse) {
    using namespace engine;
    wave->setScale(0.3f);
    wave->setOpacity(255);
    wave->runAction(Spawn::create({ScaleTo::create(0.5f, 2.5f), FadeTo::create(0.5f, 0)}));

    shadow->setScale(0.3f);
    shadow->setOpacity(255);
    shadow->setVisible(false);
    shadow->runAction(Spawn::create({
        Sequence::create({DelayTime::create(0.3f), Show::create(), ScaleTo::create(0.6f, 3.0f)}),
        Sequence::create({DelayTime::create(0.3f), FadeTo::create(0.7f, 96)}),
    }));

    pulse->setScale(1.0f);
    pulse->runAction(Sequence::create({ScaleTo::create(0.3f, 0.5f), ScaleTo::create(0.3f, 2.0f), ScaleTo::create(0.3f, 0.5f)}));
}

}  // namespace

engine::Layer* circle_action_node() {
    using namespace engine;
    Layer* marker = Layer::create();
    marker->setContentSize(Size(128, 128));
    __kora__::setAp_mm(marker);

    Sprite* wave = ring(marker, "circle_01.png", 3);
    Sprite* spinner = ring(marker, "circle_02.png", 2);
    Sprite* shadow = ring(marker, "circle_01.png", 4);
    shadow->setColor(Color3B(0, 0, 0));
    Sprite* pulse = ring(marker, "circle_01.png", 1);

    __kora__::hSaveRef keepWave(wave), keepShadow(shadow), keepPulse(pulse);
    auto call = CallFunc::create([keepWave, keepShadow, keepPulse] {
        restart(keepWave.as<Sprite>(), keepShadow.as<Sprite>(), keepPulse.as<Sprite>());
    });
    auto grow = Spawn::create({EaseSineInOut::create(RotateBy::create(0.7f, 173)), FadeTo::create(0.7f, 196),
                               ScaleTo::create(0.4f, 1.2f)});
    auto shrink = Spawn::create({EaseSineInOut::create(RotateBy::create(0.3f, -79)), FadeTo::create(0.3f, 255),
                                 ScaleTo::create(0.2f, 1.0f)});
    spinner->runAction(RepeatForever::create(Sequence::create({call, grow, shrink})));
    return marker;
}
