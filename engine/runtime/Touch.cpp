/*
 * Keeps one touch as three points in view pixels and converts them only when a getter asks, so the
 * result follows the GL view of that moment and stays unconverted while there is none.
 */
#include "engine/runtime/Touch.h"

#include "engine/runtime/GLView.h"
#include "engine/runtime/SceneRunner.h"

namespace engine {

namespace {
Vec2 toDesign(Vec2 view) {
    GLView* glView = SceneRunner::instance().getGLView();
    return glView ? glView->convertViewToDesign(view) : view;
}
}  // namespace

Touch* Touch::create() {
    auto* touch = new Touch();
    touch->autorelease();
    return touch;
}

void Touch::setTouchInfo(int id, float x, float y) {
    id_ = id;
    if (!started_) {
        started_ = true;
        start_ = previous_ = location_ = Vec2(x, y);
        return;
    }
    previous_ = location_;
    location_ = Vec2(x, y);
}

void Touch::beginAt(int id, float x, float y) {
    // Clearing the flag sends setTouchInfo down its first-call path, so a reused touch starts with
    // a zero delta.
    started_ = false;
    setTouchInfo(id, x, y);
}

Vec2 Touch::getLocation() const { return toDesign(location_); }
Vec2 Touch::getPreviousLocation() const { return toDesign(previous_); }
Vec2 Touch::getStartLocation() const { return toDesign(start_); }

}  // namespace engine
