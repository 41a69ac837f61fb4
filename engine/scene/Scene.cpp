/*
 * Both factories autorelease a scene only after its initialisation succeeds; a failed one is
 * deleted at once and the caller gets null.
 */
#include "engine/scene/Scene.h"

#include "engine/runtime/SceneRunner.h"

namespace engine {

Scene* Scene::create() {
    auto* scene = new Scene();
    if (!scene->init()) {
        delete scene;
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

Scene* Scene::createWithSize(const Size& size) {
    auto* scene = new Scene();
    if (!scene->initWithSize(size)) {
        delete scene;
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

bool Scene::init() { return initWithSize(SceneRunner::instance().getWinSize()); }

bool Scene::initWithSize(const Size& size) {
    if (!Node::init()) return false;
    // Makes the position mean the bottom-left corner, although the anchor is the centre.
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(size);
    return true;
}

}  // namespace engine
