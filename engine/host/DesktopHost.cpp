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
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.h <= 0) return Size(450, 800);
    int h = int(usable.h * 0.9);
    int w = h * 9 / 16;
    if (w > usable.w) {
        w = int(usable.w * 0.9);
        h = w * 16 / 9;
    }
    return Size(float(std::max(w, 90)), float(std::max(h, 160)));
}

class TouchInput {
public:
    void begin(int id, float x, float y) { send(&EventDispatcher::handleTouchesBegin, id, x, y); }
    void move(int id, float x, float y) { send(&EventDispatcher::handleTouchesMove, id, x, y); }
    void end(int id, float x, float y) { send(&EventDispatcher::handleTouchesEnd, id, x, y); }

    /// A small id for a touch-screen finger (the mouse is 0).
    int fingerId(SDL_FingerID finger, bool add) {
        auto it = fingers_.find(finger);
        if (it != fingers_.end()) return it->second;
        if (!add) return -1;
        int id = 1;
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
    static void send(Handler handler, int id, float x, float y) {
        EventDispatcher* dispatcher = SceneRunner::instance().getEventDispatcher();
        if (dispatcher) (dispatcher->*handler)(1, &id, &x, &y);
    }
    std::map<SDL_FingerID, int> fingers_;
};

/// The engine's code for an SDL key (None for keys the engine does not name).
KeyCode keyOf(SDL_Keycode key) {
    switch (key) {
        case SDLK_ESCAPE: return KeyCode::Escape;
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
        case SDLK_KP_0: return KeyCode::Digit0;
        default: break;
    }
    if (key >= SDLK_0 && key <= SDLK_9) return keyForDigit(int(key - SDLK_0));
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return keyForDigit(int(key - SDLK_KP_1) + 1);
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
    std::filesystem::create_directories(folder, error);
    std::filesystem::path file;
    for (int n = 1; n < 100000; ++n) {
        file = folder / ("blockgrin-" + std::to_string(n) + ".png");
        if (!std::filesystem::exists(file, error)) break;
    }
    // Written beside its place and renamed, so that the file appears only once it is whole.
    const std::string part = file.string() + ".part.png";
    Image* image = renderer.captureWindow();
    if (image && image->saveToFile(part) && std::rename(part.c_str(), file.c_str()) == 0) {
        report("screenshot saved to \"" + file.string() + "\"");
    } else {
        std::remove(part.c_str());
        report("the screenshot could not be saved to \"" + file.string() + "\"");
    }
}

}  // namespace

DesktopHost::DesktopHost(HostOptions options) : options_(std::move(options)) {}

DesktopHost::~DesktopHost() = default;

int DesktopHost::run() {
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
    findResourceTree();
    if (!options_.dataDir.empty()) FileUtils::instance().setWritablePath(options_.dataDir);
    std::string dataProblem;
    if (!FileUtils::instance().checkWritablePath(dataProblem)) {
        report("the data folder \"" + FileUtils::instance().getWritablePath() + "\" " + dataProblem +
               "; the game runs on without saving records or settings");
        SettingsStore::instance().setSavingEnabled(false);
    }
    if (!options_.audioLog.empty() && !AudioEngine::instance().recorder().setLogFile(options_.audioLog)) {
        report("the audio log \"" + options_.audioLog + "\" cannot be written");
        SDL_Quit();
        return 1;
    }
    std::vector<ScriptedTouch> script;
    if (!options_.inputFile.empty()) {
        std::string error;
        if (!readTouchScript(options_.inputFile, script, error)) {
            report("--input " + error);
            SDL_Quit();
            return 2;
        }
        std::stable_sort(script.begin(), script.end(),
                         [](const ScriptedTouch& a, const ScriptedTouch& b) { return a.frame < b.frame; });
    }

    Size frame = options_.frameSize;
    if (frame.isZero()) frame = options_.headless ? Size(720, 1280) : fittedFrame();
    Uint32 flags = options_.headless ? SDL_WINDOW_HIDDEN : (SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_Window* window = SDL_CreateWindow("Blockgrin", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          int(frame.width), int(frame.height), flags);
    if (!window) {
        report(std::string("no window: ") + SDL_GetError());
        SDL_Quit();
        return 1;
    }
    // Below this the game's region drops under half the design size and its smallest texts (the
    // help cards' 30-unit body) under 15 pixels: the window may not be made smaller.
    if (!options_.headless) SDL_SetWindowMinimumSize(window, kMinimumWindowWidth, kMinimumWindowHeight);
    std::unique_ptr<Renderer> renderer = Renderer::createForWindow(window);
    if (!renderer) {
        report("no renderer for the window");
        SDL_DestroyWindow(window);
        SDL_Quit();
        return 1;
    }
    SceneRunner& runner = SceneRunner::instance();
    RefPtr<GLView> view(GLView::create("Blockgrin"));
    fitFrameToWindow(*renderer, *view);
    runner.setGLView(view.get());
    renderer->attachToSceneRunner();

    // A start scene given by the program (the sample) takes the place of the application.
    Application* app = start_ ? nullptr : Application::instance();
    if (app) {
        if (!app->launch()) {
            report("the application did not start");
            renderer.reset();
            SDL_DestroyWindow(window);
            SDL_Quit();
            return 1;
        }
    } else if (start_) {
        start_();
    } else {
        report("no application and no scene to show");
    }

    int status = 0;
    TouchInput touches;
    bool mouseDown = false;
    bool background = false;
    std::size_t nextScripted = 0;
    Uint64 frequency = SDL_GetPerformanceFrequency();
    Uint64 last = SDL_GetPerformanceCounter();
    auto toFrame = [&](int wx, int wy) {
        // Window points to frame pixels (they differ on high-density screens and beside bars).
        int ww = 1, wh = 1;
        SDL_GetWindowSize(window, &ww, &wh);
        return windowPointToFrame(*renderer, Vec2(float(wx), float(wy)), Size(float(ww), float(wh)));
    };
    auto goBackground = [&] {
        if (background || !app) return;
        background = true;
        app->enterBackground();
    };
    auto goForeground = [&] {
        if (!background || !app) return;
        background = false;
        app->enterForeground();
    };

    bool quit = false;
    bool screenshotWanted = false;
    for (long index = 0; !quit && (options_.frames < 0 || index < options_.frames); ++index) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            switch (e.type) {
                case SDL_QUIT: quit = true; break;
                case SDL_WINDOWEVENT:
                    switch (e.window.event) {
                        case SDL_WINDOWEVENT_MINIMIZED:
                        case SDL_WINDOWEVENT_FOCUS_LOST: goBackground(); break;
                        case SDL_WINDOWEVENT_RESTORED:
                        case SDL_WINDOWEVENT_FOCUS_GAINED: goForeground(); break;
                        case SDL_WINDOWEVENT_SIZE_CHANGED: fitFrameToWindow(*renderer, *view); break;
                        case SDL_WINDOWEVENT_CLOSE: quit = true; break;
                        default: break;
                    }
                    break;
                case SDL_MOUSEBUTTONDOWN:
                    if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
                    mouseDown = true;
                    touches.begin(0, toFrame(e.button.x, e.button.y).x, toFrame(e.button.x, e.button.y).y);
                    break;
                case SDL_MOUSEMOTION:
                    if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown) break;
                    touches.move(0, toFrame(e.motion.x, e.motion.y).x, toFrame(e.motion.x, e.motion.y).y);
                    break;
                case SDL_MOUSEBUTTONUP:
                    if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouseDown) break;
                    mouseDown = false;
                    touches.end(0, toFrame(e.button.x, e.button.y).x, toFrame(e.button.x, e.button.y).y);
                    break;
                case SDL_KEYDOWN:
                case SDL_KEYUP:
                    // A held key's repeats are not new presses.
                    if (e.key.repeat) break;
                    if (e.key.keysym.sym == SDLK_F12) {
                        // The host's own key: a screenshot of the next frame.
                        screenshotWanted |= e.type == SDL_KEYDOWN;
                        break;
                    }
                    sendKey(keyOf(e.key.keysym.sym), e.type == SDL_KEYDOWN);
                    break;
                case SDL_MOUSEWHEEL: {
                    // Flipped wheels report the other way round; the engine wants the turn itself.
                    const float sign = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
                    sendWheel(sign * float(e.wheel.x), sign * float(e.wheel.y));
                    break;
                }
                case SDL_FINGERDOWN:
                case SDL_FINGERMOTION:
                case SDL_FINGERUP: {
                    const Vec2 at = normalizedWindowPointToFrame(*renderer, Vec2(e.tfinger.x, e.tfinger.y));
                    const float x = at.x, y = at.y;
                    int id = touches.fingerId(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
                    if (id < 0) break;
                    if (e.type == SDL_FINGERDOWN) touches.begin(id, x, y);
                    else if (e.type == SDL_FINGERMOTION) touches.move(id, x, y);
                    else {
                        touches.end(id, x, y);
                        touches.dropFinger(e.tfinger.fingerId);
                    }
                    break;
                }
                default: break;
            }
        }
        if (quit) break;
        for (; nextScripted < script.size() && script[nextScripted].frame <= index; ++nextScripted) {
            const ScriptedTouch& t = script[nextScripted];
            if (t.kind == ScriptedTouch::Kind::Key) {
                sendKey(t.key, true);
                sendKey(t.key, false);
            } else if (t.kind == ScriptedTouch::Kind::Wheel) sendWheel(t.x, t.y);
            else if (t.kind == ScriptedTouch::Kind::Size) {
                // As a player's drag ends: the window's new size, then what its size event does.
                SDL_SetWindowSize(window, int(t.x), int(t.y));
                fitFrameToWindow(*renderer, *view);
            }
            else if (t.kind == ScriptedTouch::Kind::Down) touches.begin(t.id, t.x, t.y);
            else if (t.kind == ScriptedTouch::Kind::Move) touches.move(t.id, t.x, t.y);
            else touches.end(t.id, t.x, t.y);
        }

        Uint64 now = SDL_GetPerformanceCounter();
        float dt = options_.fixedStep ? 1.0f / 60 : float(double(now - last) / double(frequency));
        last = now;
        runner.step(dt);

        if (screenshotWanted) {
            screenshotWanted = false;
            saveScreenshot(*renderer);
        }
        for (const auto& shot : options_.screenshots) {
            if (shot.frame != index) continue;
            Image* image = renderer->captureWindow();
            if (!image || !image->saveToFile(shot.file)) {
                report("frame " + std::to_string(index) + " could not be saved to \"" + shot.file + "\"");
                status = 1;
            }
        }
        if (runner.hasEnded()) break;

        if (!options_.headless) {
            // Pace the loop at the frame interval.
            double interval = runner.getAnimationInterval();
            double spent = double(SDL_GetPerformanceCounter() - now) / double(frequency);
            if (spent < interval) SDL_Delay(Uint32((interval - spent) * 1000));
        }
    }

    runner.reset();
    renderer->detachFromSceneRunner();
    runner.setGLView(nullptr);
    AudioEngine::instance().recorder().setLogFile("");
    // The window and its renderer stay until the process ends: destroying them unloads the GL
    // driver, whose own allocations then show up as leaks nobody can attribute.
    SDL_HideWindow(window);
    keptUntilExit = renderer.release();
    return status;
}

}  // namespace engine
