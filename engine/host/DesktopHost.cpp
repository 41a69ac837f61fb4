#include "engine/host/DesktopHost.h"
#include "engine/host/ResourceTree.h"
#include "engine/host/WindowFit.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "engine/audio/AudioEngine.h"
#include "engine/io/FileUtils.h"
#include "engine/io/SettingsStore.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/GLView.h"
#include "engine/runtime/SceneRunner.h"

namespace engine {

namespace {

/// The renderer of the finished run, kept reachable until the process ends.
Renderer* keptUntilExit = nullptr;

void report(const std::string& text) { std::fprintf(stderr, "blockgrin: %s\n", text.c_str()); }

/// A portrait 9:16 frame that fits the usable screen.
Size fittedFrame() {
    SDL_Rect usable{0, 0, 0, 0};
    // Without usable bounds a fixed 9:16 size stands in.
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.h <= 0) return Size(450, 800);
    int h = int(usable.h * 0.9);
    // The height leads at first: 1040 usable points give 936 high and, rounded down, 526 wide.
    int w = h * 9 / 16;
    // On a narrow screen the width leads instead. For 400 x 1000 the first try is 506 x 900, too
    // wide, so the frame becomes 360 x 640.
    if (w > usable.w) {
        w = int(usable.w * 0.9);
        h = w * 16 / 9;
    }
    // The floor of 90 x 160 has the same 9:16 shape.
    return Size(float(std::max(w, 90)), float(std::max(h, 160)));
}

// Touches as they enter the engine, the mouse's, the touch screen's and the script's alike: each
// point is held to the window (in frame pixels, so a bar beside the frame stays outside it), so no
// coordinate reaches the game beyond what a finger on the window could give.
class TouchInput {
public:
    explicit TouchInput(const Renderer& renderer) : renderer_(renderer) {}

    void begin(int id, Vec2 at) { send(&EventDispatcher::handleTouchesBegin, id, at); }
    void move(int id, Vec2 at) { send(&EventDispatcher::handleTouchesMove, id, at); }
    void end(int id, Vec2 at) { send(&EventDispatcher::handleTouchesEnd, id, at); }

    /// A small id for a touch-screen finger (the mouse is 0); -1 for a finger not down when `add`
    /// is false.
    int fingerId(SDL_FingerID finger, bool add) {
        auto it = fingers_.find(finger);
        if (it != fingers_.end()) return it->second;
        // A move or lift of a finger whose press was not seen gets -1, which the caller ignores.
        if (!add) return -1;
        int id = 1;
        // Looks for the lowest free id: with 1 and 3 in use, 1 is taken and 2 is returned. The
        // break leaves before the loop's own increment, which would otherwise skip past the free
        // id.
        for (bool taken = true; taken; ++id) {
            taken = false;
            for (auto& [f, used] : fingers_) taken |= used == id;
            if (!taken) break;
        }
        fingers_[finger] = id;
        return id;
    }
    void dropFinger(SDL_FingerID finger) { fingers_.erase(finger); }

private:
    using Handler = void (EventDispatcher::*)(int, const int[], const float[], const float[]);

    // `at` (frame pixels) within the window's rectangle around the frame.
    Vec2 heldToWindow(Vec2 at) const {
        const Size window = renderer_.getWindowPixelSize();
        const Rect region = renderer_.getFrameRegion();
        const float left = 0.0f - region.origin.x, top = 0.0f - region.origin.y;  // +0 with no bar, not -0
        // NaN fails every comparison: it goes to the window's corner.
        const auto hold = [](float v, float low, float high) { return v >= low ? (v <= high ? v : high) : low; };
        return {hold(at.x, left, left + window.width), hold(at.y, top, top + window.height)};
    }
    void send(Handler handler, int id, Vec2 at) const {
        EventDispatcher* dispatcher = SceneRunner::instance().getEventDispatcher();
        const Vec2 held = heldToWindow(at);
        if (dispatcher) (dispatcher->*handler)(1, &id, &held.x, &held.y);
    }

    const Renderer& renderer_;
    std::map<SDL_FingerID, int> fingers_;
};

/// The engine's code for an SDL key (None for keys the engine does not name).
KeyCode keyOf(SDL_Keycode key) {
    switch (key) {
        case SDLK_ESCAPE: return KeyCode::Escape;
        // The back key of a phone or remote acts as Escape.
        case SDLK_AC_BACK: return KeyCode::Escape;
        case SDLK_BACKSPACE: return KeyCode::Backspace;
        case SDLK_RETURN:
        case SDLK_RETURN2:
        case SDLK_KP_ENTER: return KeyCode::Enter;
        case SDLK_SPACE: return KeyCode::Space;
        case SDLK_LEFT: return KeyCode::Left;
        case SDLK_RIGHT: return KeyCode::Right;
        case SDLK_UP: return KeyCode::Up;
        case SDLK_DOWN: return KeyCode::Down;
        case SDLK_SEMICOLON: return KeyCode::Semicolon;
        // SDL numbers keypad 0 after keypad 9, so it falls outside the range test below and needs
        // its own case.
        case SDLK_KP_0: return KeyCode::Digit0;
        default: break;
    }
    if (key >= SDLK_0 && key <= SDLK_9) return keyForDigit(int(key - SDLK_0));
    // The keypad range starts at 1, hence the added one: keypad 3 is 2 past keypad 1 and gives
    // digit 3.
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return keyForDigit(int(key - SDLK_KP_1) + 1);
    // SDL names letter keys by their lower-case character whether or not Shift is held.
    if (key >= SDLK_a && key <= SDLK_z) return keyForLetter(char('a' + (key - SDLK_a)));
    return KeyCode::None;
}

void sendKey(KeyCode key, bool pressed) {
    EventDispatcher* dispatcher = SceneRunner::instance().getEventDispatcher();
    if (dispatcher) dispatcher->dispatchKeyboardEvent(key, pressed);
}

void sendWheel(float scrollX, float scrollY) {
    EventDispatcher* dispatcher = SceneRunner::instance().getEventDispatcher();
    if (dispatcher) dispatcher->dispatchMouseScrollEvent(scrollX, scrollY);
}

// Saves the frame as "screenshots/blockgrin-N.png" under the writable path, N the first number
// not taken yet, and says where.
void saveScreenshot(Renderer& renderer) {
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::path(FileUtils::instance().getWritablePath()) / "screenshots";
    // Passing an error code keeps the filesystem calls from throwing; a folder that cannot be made
    // shows up as a failed save below.
    std::filesystem::create_directories(folder, error);
    std::filesystem::path file;
    for (int n = 1; n < 100000; ++n) {
        file = folder / ("blockgrin-" + std::to_string(n) + ".png");
        if (!std::filesystem::exists(file, error)) break;
    }
    // Written beside its place and renamed, so that the file appears only once it is whole.
    const std::string part = file.string() + ".part.png";
    Image* image = renderer.captureWindow();
    // The rename is tried only after a complete save. If either step fails, the partial file is
    // removed.
    if (image && image->saveToFile(part) && std::rename(part.c_str(), file.c_str()) == 0) {
        report("screenshot saved to \"" + file.string() + "\"");
    } else {
        std::remove(part.c_str());
        report("the screenshot could not be saved to \"" + file.string() + "\"");
    }
}

}  // namespace

// One run of the host: run() opens it, drives it frame by frame and shuts it down.
class DesktopHost::Session {
public:
    Session(HostOptions& options, const std::function<void()>& start) : options_(options), start_(start) {}

    /// Everything up to the first frame: SDL, the data folder, the audio log, the input script,
    /// the window and its renderer, the application (or the start scene). 0 when the frames may
    /// run, else the exit status (everything opened so far closed again).
    int open();
    /// Whether frame `index` runs: not once the window is closing or the frame count is reached.
    bool runs(long index) const { return !quit_ && (options_.frames < 0 || index < options_.frames); }
    /// The window system's events since the last frame: window, mouse, keys, wheel, fingers.
    void pumpEvents();
    /// Frame `index`: the scripted events due, one step of the scene runner, the screenshots, and
    /// the pause until the frame interval is over (not headless).
    void frame(long index);
    /// Lets the engine go and hides the window; the exit status.
    int shutdown();

private:
    // The steps of open(), each 0 or the exit status.
    int prepare();
    int openDisplay();
    int readScript();
    int openWindow();
    int launch();
    void closeEarly();

    void onWindowEvent(const SDL_WindowEvent& e);
    void onMouseButton(const SDL_MouseButtonEvent& e);
    void onMouseMotion(const SDL_MouseMotionEvent& e);
    void onKey(const SDL_KeyboardEvent& e);
    void onWheel(const SDL_MouseWheelEvent& e);
    void onFinger(const SDL_TouchFingerEvent& e);
    void playScript(long index);
    void takeScreenshots(long index);
    void pace(Uint64 frameStart) const;

    // A window point (mouse events) in frame pixels (they differ on high-density screens and
    // beside bars).
    Vec2 toFrame(int x, int y) const;
    void goBackground();
    void goForeground();

    HostOptions& options_;
    const std::function<void()>& start_;
    std::vector<ScriptedTouch> script_;
    std::size_t nextScripted_ = 0;
    SDL_Window* window_ = nullptr;
    std::unique_ptr<Renderer> renderer_;
    RefPtr<GLView> view_;
    Application* app_ = nullptr;
    std::unique_ptr<TouchInput> touches_;
    bool mouseDown_ = false;
    bool background_ = false;
    bool quit_ = false;
    bool screenshotWanted_ = false;
    int status_ = 0;
    Uint64 frequency_ = 0, last_ = 0;
};

int DesktopHost::Session::open() {
    if (const int status = prepare()) return status;
    if (const int status = openWindow()) return status;
    if (const int status = launch()) return status;
    frequency_ = SDL_GetPerformanceFrequency();
    last_ = SDL_GetPerformanceCounter();
    return 0;
}

int DesktopHost::Session::prepare() {
    if (const int status = openDisplay()) return status;
    findResourceTree();
    if (!options_.dataDir.empty()) FileUtils::instance().setWritablePath(options_.dataDir);
    std::string dataProblem;
    if (!FileUtils::instance().checkWritablePath(dataProblem)) {
        SettingsStore::instance().setSavingEnabled(false);
        // Logged now, shown in the window once the framework first reads the saved data.
        SettingsStore::instance().addNotice("The data folder \"" + FileUtils::instance().getWritablePath() + "\" " +
                                            dataProblem + ". The game runs on without saving records or settings.");
    }
    if (!options_.audioLog.empty() && !AudioEngine::instance().recorder().setLogFile(options_.audioLog)) {
        report("the audio log \"" + options_.audioLog + "\" cannot be written");
        closeEarly();
        return 1;
    }
    return readScript();
}

int DesktopHost::Session::openDisplay() {
    if (options_.headless) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        options_.fixedStep = true;
    } else {
        const char* driver = std::getenv("SDL_VIDEODRIVER");
        const char* x11 = std::getenv("DISPLAY");
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        if ((!driver || !*driver) && (!x11 || !*x11) && (!wayland || !*wayland)) {
            report("no display to open a window on (neither DISPLAY nor WAYLAND_DISPLAY is set); "
                   "run with --headless to draw offscreen");
            return 1;
        }
    }
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        report(std::string("the display could not be opened: ") + SDL_GetError() +
               (options_.headless ? "" : "; run with --headless to draw offscreen"));
        return 1;
    }
    return 0;
}

int DesktopHost::Session::readScript() {
    if (options_.inputFile.empty()) return 0;
    std::string error;
    if (!readTouchScript(options_.inputFile, script_, error)) {
        report("--input " + error);
        closeEarly();
        return 2;
    }
    std::stable_sort(script_.begin(), script_.end(),
                     [](const ScriptedTouch& a, const ScriptedTouch& b) { return a.frame < b.frame; });
    return 0;
}

int DesktopHost::Session::openWindow() {
    Size frame = options_.frameSize;
    if (frame.isZero()) frame = options_.headless ? Size(720, 1280) : fittedFrame();
    Uint32 flags = options_.headless ? SDL_WINDOW_HIDDEN : (SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    window_ = SDL_CreateWindow("Blockgrin", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, int(frame.width),
                               int(frame.height), flags);
    if (!window_) {
        report(std::string("no window: ") + SDL_GetError());
        closeEarly();
        return 1;
    }
    renderer_ = Renderer::createForWindow(window_);
    if (!renderer_) {
        report("no renderer for the window");
        closeEarly();
        return 1;
    }
    // Below this the game's region drops under half the design size and its smallest texts (the
    // help cards' 30-unit body) under 15 pixels: the window may not be made smaller. Set once the
    // renderer is made: making a GL renderer recreates the window system's window, which forgets
    // a size hint given before.
    if (!options_.headless) SDL_SetWindowMinimumSize(window_, kMinimumWindowWidth, kMinimumWindowHeight);
    touches_ = std::make_unique<TouchInput>(*renderer_);
    view_ = RefPtr<GLView>(GLView::create("Blockgrin"));
    fitFrameToWindow(*renderer_, *view_);
    SceneRunner::instance().setGLView(view_.get());
    renderer_->attachToSceneRunner();
    return 0;
}

int DesktopHost::Session::launch() {
    // A start scene given by the program (a sample) takes the place of the application.
    app_ = start_ ? nullptr : Application::instance();
    if (app_) {
        if (!app_->launch()) {
            report("the application did not start");
            renderer_->detachFromSceneRunner();
            SceneRunner::instance().setGLView(nullptr);
            closeEarly();
            return 1;
        }
    } else if (start_) {
        start_();
    } else {
        report("no application and no scene to show");
    }
    return 0;
}

void DesktopHost::Session::closeEarly() {
    renderer_.reset();
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    SDL_Quit();
}

Vec2 DesktopHost::Session::toFrame(int x, int y) const {
    int ww = 1, wh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    return windowPointToFrame(*renderer_, Vec2(float(x), float(y)), Size(float(ww), float(wh)));
}

void DesktopHost::Session::goBackground() {
    if (background_ || !app_) return;
    background_ = true;
    app_->enterBackground();
}

void DesktopHost::Session::goForeground() {
    if (!background_ || !app_) return;
    background_ = false;
    app_->enterForeground();
}

void DesktopHost::Session::pumpEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT: quit_ = true; break;
            case SDL_WINDOWEVENT: onWindowEvent(e.window); break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: onMouseButton(e.button); break;
            case SDL_MOUSEMOTION: onMouseMotion(e.motion); break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: onKey(e.key); break;
            case SDL_MOUSEWHEEL: onWheel(e.wheel); break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: onFinger(e.tfinger); break;
            default: break;
        }
    }
}

void DesktopHost::Session::onWindowEvent(const SDL_WindowEvent& e) {
    switch (e.event) {
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_FOCUS_LOST: goBackground(); break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_FOCUS_GAINED: goForeground(); break;
        case SDL_WINDOWEVENT_SIZE_CHANGED: fitFrameToWindow(*renderer_, *view_); break;
        case SDL_WINDOWEVENT_CLOSE: quit_ = true; break;
        default: break;
    }
}

void DesktopHost::Session::onMouseButton(const SDL_MouseButtonEvent& e) {
    // Touch screens also report their fingers as a mouse: those come as fingers.
    if (e.which == SDL_TOUCH_MOUSEID || e.button != SDL_BUTTON_LEFT) return;
    const bool down = e.type == SDL_MOUSEBUTTONDOWN;
    if (!down && !mouseDown_) return;
    mouseDown_ = down;
    if (down) touches_->begin(0, toFrame(e.x, e.y));
    else touches_->end(0, toFrame(e.x, e.y));
}

void DesktopHost::Session::onMouseMotion(const SDL_MouseMotionEvent& e) {
    if (e.which == SDL_TOUCH_MOUSEID || !mouseDown_) return;
    touches_->move(0, toFrame(e.x, e.y));
}

void DesktopHost::Session::onKey(const SDL_KeyboardEvent& e) {
    // A held key's repeats are not new presses.
    if (e.repeat) return;
    if (e.keysym.sym == SDLK_F12) {
        // The host's own key: a screenshot of the next frame.
        screenshotWanted_ |= e.type == SDL_KEYDOWN;
        return;
    }
    sendKey(keyOf(e.keysym.sym), e.type == SDL_KEYDOWN);
}

void DesktopHost::Session::onWheel(const SDL_MouseWheelEvent& e) {
    // Flipped wheels report the other way round; the engine wants the turn itself.
    const float sign = e.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
    sendWheel(sign * float(e.x), sign * float(e.y));
}

void DesktopHost::Session::onFinger(const SDL_TouchFingerEvent& e) {
    const Vec2 at = normalizedWindowPointToFrame(*renderer_, Vec2(e.x, e.y));
    const int id = touches_->fingerId(e.fingerId, e.type == SDL_FINGERDOWN);
    if (id < 0) return;
    if (e.type == SDL_FINGERDOWN) {
        touches_->begin(id, at);
    } else if (e.type == SDL_FINGERMOTION) {
        touches_->move(id, at);
    } else {
        touches_->end(id, at);
        touches_->dropFinger(e.fingerId);
    }
}

void DesktopHost::Session::playScript(long index) {
    for (; nextScripted_ < script_.size() && script_[nextScripted_].frame <= index; ++nextScripted_) {
        const ScriptedTouch& t = script_[nextScripted_];
        switch (t.kind) {
            case ScriptedTouch::Kind::Key:
                sendKey(t.key, true);
                sendKey(t.key, false);
                break;
            case ScriptedTouch::Kind::Wheel: sendWheel(t.x, t.y); break;
            case ScriptedTouch::Kind::Size:
                // As a player's drag ends: the window's new size, then what its size event does.
                SDL_SetWindowSize(window_, int(t.x), int(t.y));
                fitFrameToWindow(*renderer_, *view_);
                break;
            case ScriptedTouch::Kind::Down: touches_->begin(t.id, Vec2(t.x, t.y)); break;
            case ScriptedTouch::Kind::Move: touches_->move(t.id, Vec2(t.x, t.y)); break;
            case ScriptedTouch::Kind::Up: touches_->end(t.id, Vec2(t.x, t.y)); break;
        }
    }
}

void DesktopHost::Session::frame(long index) {
    playScript(index);
    const Uint64 now = SDL_GetPerformanceCounter();
    const float dt = options_.fixedStep ? 1.0f / 60 : float(double(now - last_) / double(frequency_));
    last_ = now;
    SceneRunner::instance().step(dt);
    takeScreenshots(index);
    if (SceneRunner::instance().hasEnded()) {
        quit_ = true;
        return;
    }
    if (!options_.headless) pace(now);
}

void DesktopHost::Session::takeScreenshots(long index) {
    if (screenshotWanted_) {
        screenshotWanted_ = false;
        saveScreenshot(*renderer_);
    }
    for (const auto& shot : options_.screenshots) {
        if (shot.frame != index) continue;
        Image* image = renderer_->captureWindow();
        if (!image || !image->saveToFile(shot.file)) {
            report("frame " + std::to_string(index) + " could not be saved to \"" + shot.file + "\"");
            status_ = 1;
        }
    }
}

void DesktopHost::Session::pace(Uint64 frameStart) const {
    const double interval = SceneRunner::instance().getAnimationInterval();
    const double spent = double(SDL_GetPerformanceCounter() - frameStart) / double(frequency_);
    if (spent < interval) SDL_Delay(Uint32((interval - spent) * 1000));
}

int DesktopHost::Session::shutdown() {
    SceneRunner& runner = SceneRunner::instance();
    runner.reset();
    renderer_->detachFromSceneRunner();
    runner.setGLView(nullptr);
    AudioEngine::instance().recorder().setLogFile("");
    // The window and its renderer stay until the process ends: destroying them unloads the GL
    // driver, whose own allocations then show up as leaks nobody can attribute.
    SDL_HideWindow(window_);
    touches_.reset();
    keptUntilExit = renderer_.release();
    return status_;
}

DesktopHost::DesktopHost(HostOptions options) : options_(std::move(options)) {}

DesktopHost::~DesktopHost() = default;

int DesktopHost::run() {
    Session session(options_, start_);
    if (const int status = session.open()) return status;
    for (long index = 0; session.runs(index); ++index) {
        session.pumpEvents();
        if (!session.runs(index)) break;
        session.frame(index);
    }
    return session.shutdown();
}

}  // namespace engine
