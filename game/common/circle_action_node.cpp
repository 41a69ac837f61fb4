/*
 * Builds a marker from four ring sprites and drives them all from one endless action on the
 * spinner. Each pass of that action first calls RingLoop::restart, which puts the other three
 * sprites back to their start state and reruns their kept actions, then turns and scales the
 * spinner for one second. An action of the other three that lasted longer than the pass would be
 * cut off by the next restart.
 */
#include "game/common/circle_action_node.h"

#include "engine/actions/Actions.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Sprite.h"
#include "game/common/kept_action.h"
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

struct RingLoop {
    __kora__::hSaveRef wave, shadow, pulse;              // the sprites
    __kora__::hSaveRef waveRun, shadowRun, pulseRun;     // their actions

    // Restarts the wave, shadow and pulse at the start of every loop.
    void restart() const {
        auto* w = wave.as<engine::Sprite>();
        auto* sh = shadow.as<engine::Sprite>();
        auto* p = pulse.as<engine::Sprite>();
        // The actions move towards fixed targets, so without these resets the second pass would
        // find the wave already at scale 2.5 and opacity 0.
        w->setScale(0.3f);
        w->setOpacity(255);
        rerunAction(w, waveRun.as<engine::Action>());
        sh->setScale(0.3f);
        sh->setOpacity(255);
        // Stays hidden until the Show in its action, 0.3 s into the pass, so the shadow trails the
        // wave.
        sh->setVisible(false);
        rerunAction(sh, shadowRun.as<engine::Action>());
        p->setScale(1.0f);
        rerunAction(p, pulseRun.as<engine::Action>());
    }
};

// The marker's pulse runs on its four sprites, and pausing a node stops only its own work: the
// marker passes its pause and resume on to them, so a paused marker stands still as a whole and
// goes on from there when resumed.
class RingMarker : public engine::Layer {
public:
    static RingMarker* create() {
        auto* marker = new RingMarker();
        if (!marker->init()) {
            delete marker;
            return nullptr;
        }
        marker->autorelease();
        return marker;
    }
    void pause() override {
        engine::Layer::pause();
        for (engine::Node* ring : getChildren()) ring->pause();
    }
    void resume() override {
        engine::Layer::resume();
        for (engine::Node* ring : getChildren()) ring->resume();
    }
};

}  // namespace

engine::Layer* circle_action_node() {
    engine::Layer* marker = RingMarker::create();
    if (!marker) return nullptr;
    marker->setContentSize(engine::Size(128, 128));
    __kora__::setAp_mm(marker);

    engine::Sprite* wave = ring(marker, "circle_01.png", 3);
    engine::Sprite* spinner = ring(marker, "circle_02.png", 2);
    engine::Sprite* shadow = ring(marker, "circle_01.png", 4);
    shadow->setColor(engine::Color3B(0, 0, 0));
    engine::Sprite* pulse = ring(marker, "circle_01.png", 1);

    using namespace engine;
    RingLoop loop;
    loop.wave = wave;
    loop.shadow = shadow;
    loop.pulse = pulse;
    loop.waveRun = Spawn::create({ScaleTo::create(0.5f, 2.5f), FadeTo::create(0.5f, 0)});
    // The scaling branch ends at 0.3 + 0.6 = 0.9 s and the fade at 0.3 + 0.7 = 1.0 s, just filling
    // the pass.
    loop.shadowRun = Spawn::create({
        Sequence::create({DelayTime::create(0.3f), Show::create(), ScaleTo::create(0.6f, 3.0f)}),
        Sequence::create({DelayTime::create(0.3f), FadeTo::create(0.7f, 96)}),
    });
    loop.pulseRun = Sequence::create({ScaleTo::create(0.3f, 0.5f), ScaleTo::create(0.3f, 2.0f), ScaleTo::create(0.3f, 0.5f)});
    // The lambda holds its own copy of the loop, whose references keep the actions alive after
    // this function returns.
    auto call = CallFunc::create([loop] { loop.restart(); });
    auto grow = Spawn::create({EaseSineInOut::create(RotateBy::create(0.7f, 173)), FadeTo::create(0.7f, 196),
                               ScaleTo::create(0.4f, 1.2f)});
    // A Spawn lasts as long as its longest part, so a pass takes 0.7 + 0.3 = 1.0 s. The rotation
    // is not reset: each pass leaves the spinner 173 - 79 = 94 degrees further on.
    auto shrink = Spawn::create({EaseSineInOut::create(RotateBy::create(0.3f, -79)), FadeTo::create(0.3f, 255),
                                 ScaleTo::create(0.2f, 1.0f)});
    spinner->runAction(RepeatForever::create(Sequence::create({call, grow, shrink})));
    return marker;
}
