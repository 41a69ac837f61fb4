/*
 * Builds an effect's sprite and action once, keeps the action as the sprite's user object, and
 * replays it by stopping and running that same object.
 */
#include "game/common/kept_action.h"

#include "engine/actions/Action.h"
#include "engine/scene/Sprite.h"
#include "zeb/scene/ZebSprite.h"

void rerunAction(engine::Node* node, engine::Action* action) {
    node->stopAction(action);
    node->runAction(action);
}

engine::Sprite* keptEffect(engine::Node* layer, int tag, int z, const char* picture,
                           engine::Action* (*build)(engine::Node* layer)) {
    auto* s = static_cast<engine::Sprite*>(layer->getChildByTag(tag));
    if (!s || !s->getUserObject()) {
        if (s) s->removeFromParentAndCleanup(true);
        s = ZebSprite::create(picture);
        layer->addChild(s, z, tag);
        s->setUserObject(build(layer));
    }
    // Ends a run still going, which would otherwise go on changing the start state the caller sets
    // before playing.
    s->stopAction(static_cast<engine::Action*>(s->getUserObject()));
    return s;
}

void playKeptEffect(engine::Sprite* effect) {
    effect->setVisible(true);
    rerunAction(effect, static_cast<engine::Action*>(effect->getUserObject()));
}
