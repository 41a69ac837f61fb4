#pragma once
// Background music and sound effects on SDL2_mixer.
//
// Everything is called on the main thread. The mixer opens on first use with a small buffer
// (see bufferMilliseconds) so that an effect started during a frame is heard within about one
// buffer. Headless (SDL's dummy audio driver) the same code runs. Every call is kept by the
// recorder. A missing or broken file gives one log line, effect id 0, and nothing else changes.
//
// Effects are cached by file; a pitch other than 1 plays a copy of the sound resampled once per
// distinct pitch (so it sounds higher and shorter, like a faster tape), also cached.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/audio/AudioRecorder.h"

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

    /// The calls made so far.
    AudioRecorder& recorder() { return recorder_; }
    /// The mixer's buffer length in milliseconds (0 before the mixer is open).
    double bufferMilliseconds() const;
    /// Whether the audio device could be opened (opens it when not tried yet).
    bool isDeviceOpen();
    /// The mixer channel an effect plays on, -1 when it is not playing (for tests and tools).
    int channelForEffect(unsigned id) const;
    /// Stops everything, frees every sound and closes the device; the next call reopens it.
    void shutdown();

    /// Buffer size asked of the device, in sample frames.
    static constexpr int kBufferFrames = 512;

    /// Resamples interleaved 16-bit audio by linear interpolation: `pitch` 2 gives half as many
    /// frames (an octave up). Returns the new samples.
    static std::vector<std::int16_t> resample(const std::int16_t* samples, std::size_t frames, int channels,
                                              float pitch);

private:
    AudioEngine() = default;
    bool openDevice();
    Mix_Chunk* chunkFor(const std::string& fullPath, float pitch);
    Mix_Chunk* loadChunk(const std::string& fullPath);
    /// The full path of a resource name, or "" (reported) when there is none. Found paths are
    /// kept, so a sound played again costs no path search and no allocation; the kept paths go
    /// when the resource roots change, and a kept file that has gone is searched for again.
    const std::string& resolve(const std::string& file, const char* what);
    void record(const char* what, const std::string& file, unsigned id = 0, bool ok = true);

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

    // Effects by full path (null for a file that did not load); pitched copies by full path and
    // pitch in thousandths.
    std::map<std::string, Mix_Chunk*> chunks_;
    std::map<std::pair<std::string, int>, Mix_Chunk*> pitched_;
    std::vector<unsigned> channelIds_;  // id of the effect last started on each channel
    std::map<std::string, std::string, std::less<>> resolved_;  // resource name -> full path
    std::vector<std::string> resolvedRoots_;                   // the roots they were found under
    unsigned nextId_ = 1;
};

}  // namespace engine
