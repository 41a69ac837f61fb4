#pragma once
// Drives the scene runner without a window, for tests and headless runs: a GL view of any frame
// size, frames stepped with a fixed dt, touches injected by id and view position.
//
// Injected touches wait for the next frame: stepFrames delivers them at the start of each frame,
// consecutive ones of the same kind together (as a host delivers the events of one frame), then
// steps. flushTouches() delivers them at once.

#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/runtime/EventKeyboard.h"
#include "engine/runtime/GLView.h"

namespace engine {

class Scene;

class HeadlessRunner {
public:
    /// Resets the scene runner and gives it a GL view of `frameSize` pixels whose design
    /// resolution is the frame size (one unit per pixel) until set otherwise.
    explicit HeadlessRunner(Size frameSize = Size(720, 1280));
    /// Resets the scene runner again.
    ~HeadlessRunner();
    HeadlessRunner(const HeadlessRunner&) = delete;
    HeadlessRunner& operator=(const HeadlessRunner&) = delete;

    GLView* glView() const { return view_.get(); }
    /// Shorthand for glView()->setDesignResolutionSize.
    void setDesignResolution(float width, float height, ResolutionPolicy policy = ResolutionPolicy::NoBorder);

    /// Runs `frames` frames of `dt` seconds each (stops early when the runner ends).
    void stepFrames(int frames, float dt = 1.0f / 60);
    /// runWithScene (or replaceScene when one runs) and one frame, so that `scene` runs.
    void runScene(Scene* scene);

    /// Queue a touch event (view pixels, y down) for the next frame.
    void touchDown(int id, float x, float y);
    void touchMove(int id, float x, float y);
    void touchUp(int id, float x, float y);
    void touchCancel(int id, float x, float y);
    /// A whole tap: down, one frame, up, one frame.
    void tap(int id, float x, float y);
    /// Queue a key going down / coming up for the next frame (in order with the touches).
    void keyDown(KeyCode key);
    void keyUp(KeyCode key);
    /// A whole key press: down and up, delivered with the next frame.
    void pressKey(KeyCode key);
    /// Queue a turn of the mouse wheel (notches, see EventMouse) for the next frame.
    void scrollWheel(float scrollX, float scrollY);
    /// Delivers the queued touch events now.
    void flushTouches();

    /// Back to a fresh scene runner with this runner's GL view.
    void reset();

private:
    enum class Kind { Down, Move, Up, Cancel, KeyDown, KeyUp, Wheel };
    struct Pending {
        Kind kind;
        int id;
        float x, y;
        KeyCode key = KeyCode::None;
    };

    RefPtr<GLView> view_;
    std::vector<Pending> pending_;
};

}  // namespace engine
