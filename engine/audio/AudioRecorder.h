#pragma once
// A record of every call made to the audio engine, for tests and for the host's audio log.

#include <cstdio>
#include <deque>
#include <string>

namespace engine {

/// One call to the audio engine.
struct AudioCall {
    std::string what;   ///< the operation: "playBackgroundMusic", "playEffect", "stopEffect", ...
    std::string file;   ///< the file name as the caller gave it ("" when none)
    unsigned id = 0;    ///< the effect id returned or acted on (0 when none or on failure)
    bool loop = false;
    float pitch = 1.0f;
    float pan = 0.0f;
    float gain = 1.0f;
    bool ok = true;     ///< false when the call failed (missing or broken file, no device)

    /// The call as one text line without a line end, e.g.
    /// "playEffect file=music/a.wav id=3 loop=0 pitch=1.000 pan=0.000 gain=1.000 ok=1".
    std::string toLine() const;
};

class AudioRecorder {
public:
    AudioRecorder() = default;
    ~AudioRecorder();
    AudioRecorder(const AudioRecorder&) = delete;
    AudioRecorder& operator=(const AudioRecorder&) = delete;

    /// Appends a call (dropping the oldest beyond the capacity) and writes it to the log file.
    void record(const AudioCall& call);
    /// The calls kept, oldest first.
    const std::deque<AudioCall>& calls() const { return calls_; }
    /// Forgets the calls kept (the log file is not touched).
    void clear() { calls_.clear(); }
    /// How many calls are kept in memory (default 4096); older ones are dropped.
    void setCapacity(std::size_t capacity);

    /// Writes every later call as one line to the file (created or truncated). "" stops logging.
    /// False, with one log line, when the file cannot be opened.
    bool setLogFile(const std::string& path);

private:
    std::deque<AudioCall> calls_;
    std::size_t capacity_ = 4096;
    std::FILE* log_ = nullptr;
};

}  // namespace engine
