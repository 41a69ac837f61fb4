#pragma once
// The application object: one per process, made by the factory the program registers (the
// app-init hook), launched once when the host is ready to draw, told when the app goes to the
// background and comes back. After each of those two callbacks the engine raises the custom
// event "event_come_to_background" or "event_come_to_foreground".

#include <functional>

namespace engine {

class Application {
public:
    /// Names of the custom events raised after the lifecycle callbacks.
    static constexpr const char* kEventBackground = "event_come_to_background";
    static constexpr const char* kEventForeground = "event_come_to_foreground";

    virtual ~Application();

    /// The one application object: the first one constructed, or the one the registered factory
    /// makes on the first call; null when there is neither.
    static Application* instance();

    /// Called once, when the host has a GL view and can draw; returns false when the app cannot
    /// start.
    virtual bool applicationDidFinishLaunching() { return true; }
    /// The app went to the background / is coming back.
    virtual void applicationDidEnterBackground() {}
    virtual void applicationWillEnterForeground() {}

    /// Entry points for hosts. launch() runs applicationDidFinishLaunching the first time and
    /// returns its result; later calls return that result again without running it.
    bool launch();
    bool isLaunched() const { return launched_; }
    /// applicationDidEnterBackground, then the custom event "event_come_to_background".
    void enterBackground();
    /// applicationWillEnterForeground, then the custom event "event_come_to_foreground".
    void enterForeground();

protected:
    Application();

private:
    bool launched_ = false;
    bool launchResult_ = false;
};

/// Registers the function that creates the application object (the app-init hook). It runs at
/// most once, on the first Application::instance() call without an application.
void setApplicationFactory(std::function<Application*()> factory);

}  // namespace engine
