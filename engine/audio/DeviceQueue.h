#pragma once
// The audio device as the underrun count sees it: a queue of at most `buffers` mixed buffers
// that plays out in real time. Each mixer callback adds one buffer; a device with a full queue
// would have held the callback back, so the queue never holds more. A callback that comes after
// the queue has played out came too late: the device played silence in between (an underrun),
// and fills its queue again before it plays on. The device starts with its queue full, as one
// that primed itself before playing.

namespace engine {

class DeviceQueue {
public:
    explicit DeviceQueue(int buffers) : buffers_(buffers > 0 ? buffers : 1) {}

    /// A callback at `seconds` (any steady clock) that mixed `period` seconds of audio. Returns
    /// true when the queue had played out before it (an underrun).
    bool onCallback(double seconds, double period);
    /// Forgets every callback: the next one starts a full queue again.
    void reset();

    int underruns() const { return underruns_; }
    /// The longest time between two callbacks so far, in seconds.
    double worstGap() const { return worstGap_; }

private:
    int buffers_;
    bool started_ = false;
    double last_ = 0;     // the last callback's time
    double queued_ = 0;   // seconds of audio left in the queue just after it
    double worstGap_ = 0;
    int underruns_ = 0;
};

}  // namespace engine
