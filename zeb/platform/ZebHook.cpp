/*
 * Turns background and foreground functions into listeners for custom events on the scene runner's
 * dispatcher. Exit functions are instead collected in one reference-counted holder, created at the
 * first exit registration, whose destructor runs them in order when the scheduler lets go of it.
 */
#include "zeb/platform/ZebHook.h"

#include <string>

#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/EventListenerCustom.h"
#include "engine/runtime/SceneRunner.h"
#include "engine/runtime/Scheduler.h"

namespace {

// Does not own the holder; the destructor resets it.
__ZebHookClass* s_hook = nullptr;
// Stays true after the holder is gone, so a late registration cannot create a second one.
bool s_hookCreated = false;

void hookEvent(const std::string& eventName, std::function<void()> function) {
    if (!function) return;
    engine::EventDispatcher* dispatcher = engine::SceneRunner::instance().getEventDispatcher();
    if (dispatcher == nullptr) return;
    auto* listener = engine::EventListenerCustom::create(
        eventName, [function = std::move(function)](engine::EventCustom*) { function(); });
    dispatcher->addEventListenerWithFixedPriority(listener, 1);
}

}  // namespace

__ZebHookClass::~__ZebHookClass() {
    // Cleared before the loop so that an exit function registering another finds null, instead of
    // growing the vector being iterated.
    s_hook = nullptr;
    for (const auto& function : exitFunctions_) {
        if (function) function();
    }
}

void zeb_hookAtEnterBackground(std::function<void()> function) {
    hookEvent("event_come_to_background", std::move(function));
}

void zeb_hookAtEnterForeground(std::function<void()> function) {
    hookEvent("event_come_to_foreground", std::move(function));
}

void zeb_hookAtExit(std::function<void()> function) {
    if (!s_hookCreated) {
        s_hookCreated = true;
        engine::Scheduler* scheduler = engine::SceneRunner::instance().getScheduler();
        if (scheduler == nullptr) return;
        s_hook = new __ZebHookClass();
        // The timer never fires (created paused); its callback holds the only reference, which
        // goes when the scheduler drops its timers at shutdown.
        engine::RefPtr<__ZebHookClass> keep(s_hook);
        // Gives up the reference from new, leaving the one in keep, which the callback copies.
        s_hook->release();
        scheduler->schedule([keep](float) {}, s_hook, 1.0f, engine::Scheduler::kRepeatForever, 0.0f, true,
                            "__ZebHookClass");
    }
    if (s_hook != nullptr) s_hook->add(std::move(function));
}
