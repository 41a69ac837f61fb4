#include "engine/audio/DeviceQueue.h"

#include <algorithm>

namespace engine {

namespace {
// A callback this close to the moment the queue plays out is on time (clock and rounding noise).
constexpr double kToleranceSeconds = 1e-6;
}  // namespace

bool DeviceQueue::onCallback(double seconds, double period) {
    const double full = buffers_ * period;
    if (!started_) {
        started_ = true;
        last_ = seconds;
        queued_ = full;
        return false;
    }
    const double gap = seconds - last_;
    last_ = seconds;
    worstGap_ = std::max(worstGap_, gap);
    queued_ -= gap;
    if (queued_ < -kToleranceSeconds) {
        // A device that ran dry fills its queue again before it plays on.
        ++underruns_;
        queued_ = full;
        return true;
    }
    queued_ = std::min(std::max(queued_, 0.0) + period, full);
    return false;
}

void DeviceQueue::reset() { *this = DeviceQueue(buffers_); }

}  // namespace engine
