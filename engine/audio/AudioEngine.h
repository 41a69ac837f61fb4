#pragma once
// Background music and sound effects on SDL2_mixer.
//
// Everything is called on the main thread. The mixer opens on first use asking for a short
// buffer (kBufferFrames) and takes the size the device grants (see grantedBufferFrames), so that
// an effect started during a frame is heard within about one buffer. Headless (SDL's dummy audio
// driver) the same code runs. Every call is kept by the recorder. A missing or broken file gives
// one log line, effect id 0, and nothing else changes.
//
// The mixer's callback is watched from the audio thread (see mixTiming): how often it ran, how
// far apart, and how often the device would have run dry waiting for it.
//
// Effects are cached by file, decoded; a pitch other than 1 plays a copy of the sound resampled
// once per distinct pitch (so it sounds higher and shorter, like a faster tape), also cached. The
// decoded effects may be held to a budget: a load that takes them past it frees those played
// the longest ago (never one that is sounding), so a sound not played for a while is decoded
// again on its next play. Preload what must start at once.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/audio/AudioRecorder.h"
#include "engine/audio/DeviceQueue.h"

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace engine {

class AudioEngine {
public:
    static AudioEngine& instance();
    ~AudioEngine();
    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;

    /// Starts the file (a resource name) as background music, looped or once, replacing what
    /// played before. The same file again restarts it without loading it anew.
    void playBackgroundMusic(const std::string& file, bool loop);
    /// Stops the music; with `releaseData` its decoded data is dropped too.
    void stopBackgroundMusic(bool releaseData = false);
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    /// True while music is audible: started, not stopped, not paused, not run out.
    bool isBackgroundMusicPlaying() const;

    /// Plays an effect; returns its id (never 0), or 0 when the file is missing or broken.
    /// `pitch` scales the playback rate (clamped to 0.25..4), `pan` is -1 (left) to 1 (right),
    /// `gain` is 0 to 1.
    unsigned playEffect(const std::string& file, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                        float gain = 1.0f);
    /// Stops one effect; an id that has finished or is unknown does nothing.
    void stopEffect(unsigned id);
    void stopAllEffects();
    /// Whether the effect with this id is still sounding.
    bool isEffectPlaying(unsigned id) const;
    /// Loads an effect into the cache so its first play does not read the file.
    /// False (one log line) when it is missing or broken.
    bool preloadEffect(const std::string& file);
    /// Stops the effect's running plays and drops it (and its pitched copies) from the cache.
    void unloadEffect(const std::string& file);
    /// Bytes of decoded samples the effect cache keeps (pitched copies included); unlimited at
    /// start. Takes effect at the next load.
    void setDecodedBudget(std::uint64_t bytes) { decodedBudget_ = bytes; }

    /// The decoded effects held now: how many (pitched copies included) and their sample bytes.
    struct EffectMemory {
        std::size_t count = 0;
        std::uint64_t bytes = 0;
    };
    EffectMemory effectMemory() const;

    /// The calls made so far.
    AudioRecorder& recorder() { return recorder_; }
    /// The mixer's buffer length in milliseconds: the granted buffer once the device has asked
    /// for one, the asked one before; 0 before the mixer is open.
    double bufferMilliseconds() const;
    /// The buffer the device takes from the mixer per callback, in sample frames; 0 until the
    /// device has first called back. The first call that sees it logs it (once per opening).
    int grantedBufferFrames();

    /// What the audio thread saw of the mixer's callbacks since the device opened.
    struct MixTiming {
        std::uint64_t callbacks = 0;  ///< callbacks run
        std::uint64_t underruns = 0;  ///< times the device ran dry before the next callback
        double worstGapMs = 0;        ///< the longest time between two callbacks
    };
    /// The callbacks so far. The device is taken to hold kDeviceBuffers buffers: a callback
    /// that comes when all of them have played out is an underrun (see DeviceQueue).
    MixTiming mixTiming() const;
    /// Starts counting the callbacks afresh from the next one (a benchmark's warm-up is not
    /// counted).
    void resetMixTiming();

    /// While on, every effect started notes when the mixer first mixes it (a few operations on
    /// the audio thread per buffer of a playing effect). Off by default.
    void setEffectStartTiming(bool on) { effectStartTiming_ = on; }
    /// When the mixer first mixed the effect with this id, on SDL's performance counter
    /// (SDL_GetPerformanceCounter); 0 when not yet, when timing was off at its start, or when
    /// it is too old to be known (the last kTimedEffects effects are kept).
    std::uint64_t effectFirstMixedAt(unsigned id) const;
    /// Whether the audio device could be opened (opens it when not tried yet).
    bool isDeviceOpen();
    /// The mixer channel an effect plays on, -1 when it is not playing (for tests and tools).
    int channelForEffect(unsigned id) const;
    /// Stops everything, frees every sound and closes the device; the next call reopens it.
    void shutdown();

    /// Buffer size asked of the device, in sample frames (5.8 ms at 44.1 kHz).
    static constexpr int kBufferFrames = 256;
    /// Buffers the device is taken to hold for the underrun count: the one playing and the one
    /// written behind it.
    static constexpr int kDeviceBuffers = 2;
    /// Effects whose first mix is remembered (see effectFirstMixedAt).
    static constexpr unsigned kTimedEffects = 1024;

    /// Resamples interleaved 16-bit audio by linear interpolation: `pitch` 2 gives half as many
    /// frames (an octave up). Returns the new samples.
    static std::vector<std::int16_t> resample(const std::int16_t* samples, std::size_t frames, int channels,
                                              float pitch);

private:
    AudioEngine() = default;
    bool openDevice();
    Mix_Chunk* chunkFor(const std::string& fullPath, float pitch);
    Mix_Chunk* loadChunk(const std::string& fullPath);
    // Frees the effect's decoded sound and its pitched copies (halting what plays them).
    void freeEffect(const std::string& fullPath);
    // Frees the effects played the longest ago, but `kept` and those sounding, until the
    // decoded effects fit the budget.
    void keepToBudget(const std::string& kept);
    bool isSounding(const std::string& fullPath) const;
    /// The full path of a resource name, or "" (reported) when there is none. Found paths are
    /// kept, so a sound played again costs no path search and no allocation; the kept paths go
    /// when the resource roots change, and a kept file that has gone is searched for again.
    const std::string& resolve(const std::string& file, const char* what);
    void record(const char* what, const std::string& file, unsigned id = 0, bool ok = true);
    static void afterMix(void* engine, std::uint8_t* stream, int bytes);
    static void stampFirstMix(int channel, void* stream, int bytes, void* id);

    AudioRecorder recorder_;
    bool triedOpen_ = false;
    bool open_ = false;
    bool initedSubsystem_ = false;
    int frequency_ = 0;
    int channels_ = 0;
    std::uint16_t format_ = 0;

    Mix_Music* music_ = nullptr;
    std::string musicPath_;
    bool musicStarted_ = false;

    // Effects by full path (a null chunk for a file that did not load), with the use count at
    // their last load or play; pitched copies by full path and pitch in thousandths.
    struct Decoded {
        Mix_Chunk* chunk = nullptr;
        std::uint64_t lastUse = 0;
    };
    std::map<std::string, Decoded> chunks_;
    std::uint64_t uses_ = 0;
    std::uint64_t decodedBudget_ = UINT64_MAX;
    std::map<std::pair<std::string, int>, Mix_Chunk*> pitched_;
    std::vector<unsigned> channelIds_;  // id of the effect last started on each channel
    std::map<std::string, std::string, std::less<>> resolved_;  // resource name -> full path
    std::vector<std::string> resolvedRoots_;                   // the roots they were found under
    unsigned nextId_ = 1;

    // Written by the audio thread (the mixer's post-mix hook), read by the main thread.
    struct Watch {
        std::atomic<std::uint64_t> callbacks{0};
        std::atomic<std::uint64_t> underruns{0};
        std::atomic<double> worstGapMs{0};
        std::atomic<int> grantedFrames{0};
        std::atomic<bool> reset{false};
        DeviceQueue queue{kDeviceBuffers};  // the audio thread's own
        /// Zeroes the counts (on the audio thread, or while no callback runs).
        void clear();
    };
    Watch watch_;
    bool grantLogged_ = false;
    bool effectStartTiming_ = false;
    struct EffectStart {
        std::atomic<unsigned> id{0};
        std::atomic<std::uint64_t> ticks{0};
    };
    EffectStart effectStarts_[kTimedEffects];
};

}  // namespace engine
