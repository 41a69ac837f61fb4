#pragma once
// Lifecycle hooks: functions run when the app goes to the background, returns to the
// foreground, or ends. Registrations accumulate and are never removed. Main thread only.

#include <functional>
#include <vector>

#include "engine/base/Ref.h"

// Runs `function` on every "event_come_to_background" custom event (the app went to the
// background).
void zeb_hookAtEnterBackground(std::function<void()> function);
// Runs `function` on every "event_come_to_foreground" custom event (the app came back).
void zeb_hookAtEnterForeground(std::function<void()> function);
// Runs `function` when the engine shuts down, after the functions registered before it. A
// registration made after shutdown began is dropped.
void zeb_hookAtExit(std::function<void()> function);

// Holds the exit functions. Kept alive by a paused timer on the scene runner's scheduler, so it
// is destroyed when the engine tears the scheduler down; its destructor runs the exit functions.
class __ZebHookClass : public engine::Ref {
public:
    __ZebHookClass() = default;
    ~__ZebHookClass() override;

    void add(std::function<void()> function) { exitFunctions_.push_back(std::move(function)); }

private:
    std::vector<std::function<void()>> exitFunctions_;
};
