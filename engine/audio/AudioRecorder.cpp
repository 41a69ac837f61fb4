/*
 * Keeps the latest audio calls in a bounded deque and, while a log file is open, also writes each
 * as a flushed text line; either half works with the other switched off.
 */
#include "engine/audio/AudioRecorder.h"

#include <cerrno>
#include <cstring>

#include "engine/runtime/Log.h"

namespace engine {

std::string AudioCall::toLine() const {
    char numbers[160];
    std::snprintf(numbers, sizeof numbers, " id=%u loop=%d pitch=%.3f pan=%.3f gain=%.3f ok=%d", id, loop ? 1 : 0,
                  static_cast<double>(pitch), static_cast<double>(pan), static_cast<double>(gain), ok ? 1 : 0);
    // Keep one call on one line whatever the name holds.
    std::string name;
    for (char c : file) {
        if (c == '\n') name += "\\n";
        else if (c == '\r') name += "\\r";
        else name += c;
    }
    return what + " file=" + name + numbers;
}

AudioRecorder::~AudioRecorder() {
    if (log_) std::fclose(log_);
}

void AudioRecorder::record(const AudioCall& call) {
    // With capacity 0 the size test below would hold for an empty deque, and pop_front on that is
    // undefined. One pop is enough, since setCapacity has already trimmed any excess.
    if (capacity_ > 0) {
        if (calls_.size() >= capacity_) calls_.pop_front();
        calls_.push_back(call);
    }
    if (log_) {
        std::string line = call.toLine();
        line += '\n';
        std::fwrite(line.data(), 1, line.size(), log_);
        std::fflush(log_);
    }
}

void AudioRecorder::setCapacity(std::size_t capacity) {
    capacity_ = capacity;
    while (calls_.size() > capacity_) calls_.pop_front();
}

bool AudioRecorder::setLogFile(const std::string& path) {
    if (log_) {
        std::fclose(log_);
        // Cleared so that neither an empty path nor a failed open leaves a closed handle for
        // record or the destructor.
        log_ = nullptr;
    }
    if (path.empty()) return true;
    log_ = std::fopen(path.c_str(), "w");
    if (!log_) {
        logLine("audio: cannot open the audio log '%s': %s", path.c_str(), std::strerror(errno));
        return false;
    }
    return true;
}

}  // namespace engine
