/*
 * Keeps one process-wide application object, made on demand through a registered factory, and
 * turns the host's lifecycle calls into callbacks followed by custom events.
 */
#include "engine/runtime/Application.h"

#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/Log.h"
#include "engine/runtime/SceneRunner.h"

namespace engine {

namespace {
Application* current = nullptr;
bool factoryUsed = false;

std::function<Application*()>& factory() {
    static std::function<Application*()> instance;
    return instance;
}
}  // namespace

Application::Application() {
    if (current) {
        logLine("Application: a second application object was made; the first one stays");
        return;
    }
    current = this;
}

Application::~Application() {
    // A refused second object must not clear the first one.
    if (current == this) current = nullptr;
}

Application* Application::instance() {
    if (!current && !factoryUsed && factory()) {
        // Set before the factory runs, so an instance() call from inside it cannot start it again.
        // The base constructor fills current; the returned pointer is only checked for null.
        factoryUsed = true;
        Application* app = factory()();
        if (!app) logLine("Application: the application factory made no application");
    }
    return current;
}

bool Application::launch() {
    if (launched_) {
        logLine("Application: launch called again; ignored");
        return launchResult_;
    }
    // Marked first, so a nested launch() during the callback returns false instead of running it
    // again.
    launched_ = true;
    launchResult_ = applicationDidFinishLaunching();
    return launchResult_;
}

void Application::enterBackground() {
    applicationDidEnterBackground();
    SceneRunner::instance().getEventDispatcher()->dispatchCustomEvent(kEventBackground);
}

void Application::enterForeground() {
    applicationWillEnterForeground();
    SceneRunner::instance().getEventDispatcher()->dispatchCustomEvent(kEventForeground);
}

void setApplicationFactory(std::function<Application*()> newFactory) {
    factory() = std::move(newFactory);
    // Lets the new factory run once, though only while no application exists.
    factoryUsed = false;
}

}  // namespace engine
