/*
 * Plays background music and sound effects through SDL2_mixer and opens the device lazily, on the
 * first call that needs sound. A play call turns the resource name into a full path, opens the
 * device, fetches or decodes the sound, starts it and records the call, whether or not it worked.
 * Decoded effects and their pitched copies sit in two maps keyed by full path, which a byte budget
 * trims after loads. The audio thread touches only the atomics and the queue in watch_ and the
 * effectStarts_ slots; the remaining state belongs to the main thread.
 */
#include "engine/audio/AudioEngine.h"

#include <sys/stat.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/io/FileUtils.h"
#include "engine/runtime/Log.h"

namespace engine {

namespace {

constexpr int kFrequency = 44100;
constexpr int kInitialChannels = 32;
constexpr int kMaxChannels = 256;

int pitchKey(float pitch) { return static_cast<int>(std::lround(static_cast<double>(pitch) * 1000.0)); }

}  // namespace

AudioEngine& AudioEngine::instance() {
    static AudioEngine engine;
    return engine;
}

// Runs at program exit, as the instance is a function static. After an explicit shutdown() it
// finds nothing left to free.
AudioEngine::~AudioEngine() { shutdown(); }

bool AudioEngine::openDevice() {
    // One attempt per opening: after a failure later calls return false at once, without another
    // log line, until shutdown() clears triedOpen_.
    if (triedOpen_) return open_;
    triedOpen_ = true;
    if (!SDL_WasInit(SDL_INIT_AUDIO)) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            logLine("audio: no audio device (%s); playing nothing", SDL_GetError());
            return false;
        }
        // Remembered so that shutdown() quits the audio subsystem only if it was started here, not
        // when the host program had started it already.
        initedSubsystem_ = true;
    }
    // A WAVE file cut short is refused with a reason, so that loading it reports the file,
    // rather than playing the part that is there without a word.
    SDL_SetHint(SDL_HINT_WAVE_TRUNCATION, "strict");
    Mix_Init(MIX_INIT_MP3);  // WAV needs no decoder; MP3 is wanted for music
    // The buffer is asked for, not imposed: a device that wants another size gets it (rather
    // than SDL queueing behind it, which would add its own delay), and the callback then shows
    // what was granted.
    if (Mix_OpenAudioDevice(kFrequency, AUDIO_S16SYS, 2, kBufferFrames, nullptr, SDL_AUDIO_ALLOW_SAMPLES_CHANGE) != 0) {
        logLine("audio: cannot open the mixer (%s); playing nothing", Mix_GetError());
        return false;
    }
    int channels = 0;
    // Later arithmetic on frames and bytes uses what the mixer reports here, not the constants
    // asked for.
    Mix_QuerySpec(&frequency_, &format_, &channels);
    channels_ = channels;
    grantLogged_ = false;
    // The watch may be cleared directly from this thread because the post-mix hook that writes it
    // is installed only below.
    watch_.clear();
    watch_.reset.store(false);
    watch_.grantedFrames.store(0);
    Mix_SetPostMix(afterMix, this);
    Mix_AllocateChannels(kInitialChannels);
    // Kept as long as the mixer's channel list; id 0 marks a channel that has not played an effect
    // yet.
    channelIds_.assign(kInitialChannels, 0);
    open_ = true;
    return true;
}

bool AudioEngine::isDeviceOpen() { return openDevice(); }

double AudioEngine::bufferMilliseconds() const {
    // Before the first callback the asked size stands in: 256 frames at 44100 Hz give about 5.8
    // ms.
    if (!open_ || frequency_ <= 0) return 0.0;
    const int granted = watch_.grantedFrames.load(std::memory_order_relaxed);
    return 1000.0 * (granted > 0 ? granted : kBufferFrames) / frequency_;
}

int AudioEngine::grantedBufferFrames() {
    const int granted = open_ ? watch_.grantedFrames.load(std::memory_order_relaxed) : 0;
    // The audio thread only stores the size; the log line is written here, on the caller's thread,
    // so the callback does no logging.
    if (granted > 0 && !grantLogged_) {
        grantLogged_ = true;
        logLine("audio: the device takes %d frames a buffer (%.1f ms at %d Hz; %d asked)", granted,
                1000.0 * granted / frequency_, frequency_, kBufferFrames);
    }
    return granted;
}

// The audio thread, after every mix, with the mixer's lock held.
void AudioEngine::afterMix(void* engine, std::uint8_t*, int bytes) {
    auto* self = static_cast<AudioEngine*>(engine);
    Watch& watch = self->watch_;
    const std::uint64_t now = SDL_GetPerformanceCounter();
    // Bytes per sample frame: 16-bit stereo gives 16 / 8 * 2 = 4, so a 1024-byte buffer holds 256
    // frames.
    const int frameBytes = static_cast<int>(SDL_AUDIO_BITSIZE(self->format_) / 8) * self->channels_;
    const int frames = frameBytes > 0 ? bytes / frameBytes : 0;
    if (frames <= 0 || self->frequency_ <= 0) return;
    watch.grantedFrames.store(frames, std::memory_order_relaxed);
    // A reset asked for by the main thread is carried out here because the queue is not atomic and
    // belongs to this thread. The exchange takes the request once, and the current callback is
    // then counted as the first of the new run.
    if (watch.reset.exchange(false, std::memory_order_acq_rel)) watch.clear();
    const double seconds = static_cast<double>(now) / static_cast<double>(SDL_GetPerformanceFrequency());
    if (watch.queue.onCallback(seconds, static_cast<double>(frames) / self->frequency_))
        watch.underruns.fetch_add(1, std::memory_order_relaxed);
    watch.worstGapMs.store(1000.0 * watch.queue.worstGap(), std::memory_order_relaxed);
    // Raised last, with release order: a reader that loads this count with acquire order also sees
    // underruns and a worst gap at least as recent.
    watch.callbacks.fetch_add(1, std::memory_order_release);
}

AudioEngine::MixTiming AudioEngine::mixTiming() const {
    MixTiming timing;
    // Must be loaded first, as it pairs with the release in afterMix that makes the other two
    // values visible.
    timing.callbacks = watch_.callbacks.load(std::memory_order_acquire);
    timing.underruns = watch_.underruns.load(std::memory_order_relaxed);
    timing.worstGapMs = watch_.worstGapMs.load(std::memory_order_relaxed);
    return timing;
}

// Only raises a flag; the counts keep their old values until the next callback runs.
void AudioEngine::resetMixTiming() { watch_.reset.store(true, std::memory_order_release); }

void AudioEngine::Watch::clear() {
    callbacks.store(0);
    underruns.store(0);
    worstGapMs.store(0);
    queue.reset();
}

// The audio thread, each time the mixer mixes a buffer of a timed effect's channel.
void AudioEngine::stampFirstMix(int, void*, int, void* id) {
    // The user pointer carries the effect id itself, not an address, so nothing has to be kept
    // alive for it.
    const auto effect = static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(id));
    // Slots are reused in a ring: ids 1 and 1025 share slot 1. The id check below ignores an older
    // effect still sounding after its slot was taken, and the zero check keeps the first time
    // only.
    EffectStart& start = instance().effectStarts_[effect % kTimedEffects];
    if (start.id.load(std::memory_order_acquire) == effect && start.ticks.load(std::memory_order_relaxed) == 0)
        start.ticks.store(SDL_GetPerformanceCounter(), std::memory_order_release);
}

std::uint64_t AudioEngine::effectFirstMixedAt(unsigned id) const {
    const EffectStart& start = effectStarts_[id % kTimedEffects];
    const std::uint64_t ticks = start.ticks.load(std::memory_order_acquire);
    // An id whose slot a later effect has taken no longer matches and gives 0, the same answer as
    // for one not mixed yet.
    return id != 0 && start.id.load(std::memory_order_acquire) == id ? ticks : 0;
}

void AudioEngine::record(const char* what, const std::string& file, unsigned id, bool ok) {
    AudioCall call;
    call.what = what;
    call.file = file;
    call.id = id;
    call.ok = ok;
    recorder_.record(call);
}

// Returns a reference into resolved_, or to a static empty string on failure. It stays good while
// the entry does, so use it before the next resolve(), which may clear or replace entries.
const std::string& AudioEngine::resolve(const std::string& file, const char* what) {
    static const std::string none;
    const FileUtils& files = FileUtils::instance();
    // A changed root list can make the same name lead to another file, so all kept paths are
    // dropped, not only missing ones.
    if (files.getSearchPaths() != resolvedRoots_) {
        resolved_.clear();
        resolvedRoots_ = files.getSearchPaths();
    }
    auto it = resolved_.find(file);
    if (it != resolved_.end()) {
        struct stat info {};
        // A kept path is trusted only while a regular file is still there; otherwise the search
        // below runs again and replaces or erases the entry.
        if (::stat(it->second.c_str(), &info) == 0 && S_ISREG(info.st_mode)) return it->second;
    }
    std::string path = files.fullPathForFilename(file);
    if (path.empty()) {
        logLine("audio: %s: file '%s' not found", what, file.c_str());
        if (it != resolved_.end()) resolved_.erase(it);
        return none;
    }
    if (it != resolved_.end()) {
        it->second = std::move(path);
        return it->second;
    }
    return resolved_.emplace(file, std::move(path)).first->second;
}

void AudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
    AudioCall call;
    call.what = "playBackgroundMusic";
    call.file = file;
    call.loop = loop;
    call.ok = false;
    const std::string& path = resolve(file, call.what.c_str());
    // The name is resolved before the current music is touched, so a missing file leaves it
    // playing.
    if (!path.empty() && openDevice()) {
        if (music_ && musicPath_ != path) {
            Mix_FreeMusic(music_);  // halts it first
            music_ = nullptr;
        }
        if (!music_) {
            music_ = Mix_LoadMUS(path.c_str());
            musicPath_ = music_ ? path : std::string();
        }
        if (!music_) {
            logLine("audio: cannot load music '%s': %s", file.c_str(), Mix_GetError());
        } else if (Mix_PlayMusic(music_, loop ? -1 : 1) != 0) {
            logLine("audio: cannot play music '%s': %s", file.c_str(), Mix_GetError());
        } else {
            call.ok = true;
        }
    }
    recorder_.record(call);
}

void AudioEngine::stopBackgroundMusic(bool releaseData) {
    if (open_) {
        Mix_HaltMusic();
        // Without releaseData the loaded music stays in music_, so playing the same path again
        // skips the load.
        if (releaseData && music_) {
            Mix_FreeMusic(music_);
            music_ = nullptr;
            musicPath_.clear();
        }
    }
    record(releaseData ? "stopBackgroundMusic+release" : "stopBackgroundMusic", "");
}

void AudioEngine::pauseBackgroundMusic() {
    if (open_) Mix_PauseMusic();
    record("pauseBackgroundMusic", "");
}

void AudioEngine::resumeBackgroundMusic() {
    if (open_) Mix_ResumeMusic();
    record("resumeBackgroundMusic", "");
}

bool AudioEngine::isBackgroundMusicPlaying() const {
    // Mix_PlayingMusic still reports paused music as playing, hence the second test.
    return open_ && Mix_PlayingMusic() != 0 && Mix_PausedMusic() == 0;
}

// Needs an open device, since Mix_LoadWAV converts the samples to the mixer's format. Each call,
// hit or miss, gives the entry a new use number, which keepToBudget compares. A file that failed
// before returns null here without a new log line.
Mix_Chunk* AudioEngine::loadChunk(const std::string& fullPath) {
    auto found = chunks_.find(fullPath);
    if (found != chunks_.end()) {
        found->second.lastUse = ++uses_;
        return found->second.chunk;
    }
    Mix_Chunk* chunk = Mix_LoadWAV(fullPath.c_str());
    if (!chunk) logLine("audio: cannot load effect '%s': %s", fullPath.c_str(), Mix_GetError());
    // A file that does not load is kept as one too (until unloadEffect), so it is reported once
    // rather than at every play.
    chunks_.emplace(fullPath, Decoded{chunk, ++uses_});
    if (chunk) keepToBudget(fullPath);
    return chunk;
}

std::vector<std::int16_t> AudioEngine::resample(const std::int16_t* samples, std::size_t frames, int channels,
                                                float pitch) {
    std::vector<std::int16_t> out;
    if (!samples || frames == 0 || channels <= 0 || !(pitch > 0.0f)) return out;
    const double step = pitch;
    // Rounded up so the tail is not lost: 5 frames at pitch 2 give 3, read from positions 0, 2 and
    // 4.
    const auto outFrames = static_cast<std::size_t>(std::ceil(static_cast<double>(frames) / step));
    const auto width = static_cast<std::size_t>(channels);
    out.resize(outFrames * width);
    for (std::size_t j = 0; j < outFrames; ++j) {
        const double position = static_cast<double>(j) * step;
        // Stays within the input even if rounding pushes the position to the end. On the last
        // frame `next` equals `i`, so that sample is held: 2 frames at pitch 0.5 read positions 0,
        // 0.5, 1 and 1.5, the last giving frame 1 unchanged.
        const std::size_t i = std::min(static_cast<std::size_t>(position), frames - 1);
        const double fraction = position - static_cast<double>(i);
        const std::size_t next = i + 1 < frames ? i + 1 : i;
        for (std::size_t c = 0; c < width; ++c) {
            const double a = samples[i * width + c];
            const double b = samples[next * width + c];
            // The result lies between two 16-bit samples, so the cast cannot overflow.
            out[j * width + c] = static_cast<std::int16_t>(std::lround(a + (b - a) * fraction));
        }
    }
    return out;
}

Mix_Chunk* AudioEngine::chunkFor(const std::string& fullPath, float pitch) {
    // Loading the base first also renews its use number when a pitched copy is played, so the
    // copies age together with their base.
    Mix_Chunk* base = loadChunk(fullPath);
    const int key = pitchKey(pitch);
    if (!base || key == 1000) return base;
    auto found = pitched_.find({fullPath, key});
    if (found != pitched_.end()) return found->second;
    // The resampler reads the chunk as interleaved 16-bit samples in the machine's byte order;
    // other formats play unpitched.
    if (format_ != AUDIO_S16SYS || channels_ <= 0) {
        logLine("audio: the device format cannot be pitched; playing '%s' as it is", fullPath.c_str());
        return base;
    }
    const std::size_t frameBytes = sizeof(std::int16_t) * static_cast<std::size_t>(channels_);
    // The division drops any incomplete frame at the end of the buffer.
    std::vector<std::int16_t> frames(base->alen / frameBytes * static_cast<std::size_t>(channels_));
    std::memcpy(frames.data(), base->abuf, frames.size() * sizeof(std::int16_t));
    std::vector<std::int16_t> shifted =
        resample(frames.data(), frames.size() / static_cast<std::size_t>(channels_), channels_, static_cast<float>(key) / 1000.0f);
    // Built the way the mixer frees it: SDL_malloc'd chunk owning an SDL_malloc'd buffer.
    auto* chunk = static_cast<Mix_Chunk*>(SDL_malloc(sizeof(Mix_Chunk)));
    const std::size_t bytes = shifted.size() * sizeof(std::int16_t);
    auto* buffer = static_cast<Uint8*>(SDL_malloc(bytes > 0 ? bytes : 1));
    if (!chunk || !buffer) {
        SDL_free(chunk);
        SDL_free(buffer);
        return base;
    }
    if (bytes > 0) std::memcpy(buffer, shifted.data(), bytes);
    // Marks the buffer as owned by the chunk, so Mix_FreeChunk frees both.
    chunk->allocated = 1;
    chunk->abuf = buffer;
    chunk->alen = static_cast<Uint32>(bytes);
    chunk->volume = base->volume;
    pitched_.emplace(std::make_pair(fullPath, key), chunk);
    keepToBudget(fullPath);
    return chunk;
}

unsigned AudioEngine::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) {
    AudioCall call;
    call.what = "playEffect";
    call.file = file;
    call.loop = loop;
    // Non-finite values and pitches not above 0 fall back to neutral, others are clamped: pitch 10
    // becomes 4, pitch -1 becomes 1.
    call.pitch = std::isfinite(pitch) && pitch > 0.0f ? std::clamp(pitch, 0.25f, 4.0f) : 1.0f;
    call.pan = std::isfinite(pan) ? std::clamp(pan, -1.0f, 1.0f) : 0.0f;
    call.gain = std::isfinite(gain) ? std::clamp(gain, 0.0f, 1.0f) : 1.0f;
    call.ok = false;

    const std::string& path = resolve(file, "playEffect");
    Mix_Chunk* chunk = !path.empty() && openDevice() ? chunkFor(path, call.pitch) : nullptr;
    if (chunk && !grantLogged_) grantedBufferFrames();
    if (chunk) {
        int channel = -1;
        for (int c = 0; c < static_cast<int>(channelIds_.size()); ++c) {
            if (!Mix_Playing(c)) {
                channel = c;
                break;
            }
        }
        // With every channel busy the list doubles, 32 to 64 to 128 to 256, and the first new
        // channel is used. Fewer channels than asked may be granted, hence the check against
        // `grown`.
        if (channel < 0 && static_cast<int>(channelIds_.size()) < kMaxChannels) {
            channel = static_cast<int>(channelIds_.size());
            int grown = Mix_AllocateChannels(std::min(kMaxChannels, channel * 2));
            channelIds_.resize(static_cast<std::size_t>(grown), 0);
            if (channel >= grown) channel = -1;
        }
        if (channel < 0) {
            logLine("audio: all %d channels busy; effect '%s' dropped", kMaxChannels, file.c_str());
        } else {
            // Volume and panning are set before the start so the first buffer already has them.
            Mix_Volume(channel, static_cast<int>(std::lround(call.gain * MIX_MAX_VOLUME)));
            // Only the side away from the pan is lowered: pan 0.5 gives left 128 and right 255,
            // and pan 0 leaves both at 255.
            const auto left = static_cast<Uint8>(std::lround(255.0f * std::min(1.0f, 1.0f - call.pan)));
            const auto right = static_cast<Uint8>(std::lround(255.0f * std::min(1.0f, 1.0f + call.pan)));
            Mix_SetPanning(channel, left, right);
            if (effectStartTiming_) {
                // Registered before the start, so the very first buffer that mixes it is seen.
                EffectStart& start = effectStarts_[nextId_ % kTimedEffects];
                // The time is cleared before the id is published, so a callback that sees the new
                // id does not find the previous effect's time.
                start.ticks.store(0, std::memory_order_relaxed);
                start.id.store(nextId_, std::memory_order_release);
                Mix_RegisterEffect(channel, stampFirstMix, nullptr,
                                   reinterpret_cast<void*>(static_cast<std::uintptr_t>(nextId_)));
            }
            if (Mix_PlayChannel(channel, chunk, loop ? -1 : 0) < 0) {
                logLine("audio: cannot play effect '%s': %s", file.c_str(), Mix_GetError());
            } else {
                call.id = nextId_++;
                // When the counter wraps it skips 0, which means no effect.
                if (nextId_ == 0) nextId_ = 1;
                channelIds_[static_cast<std::size_t>(channel)] = call.id;
                call.ok = true;
            }
        }
    }
    recorder_.record(call);
    return call.id;
}

int AudioEngine::channelForEffect(unsigned id) const {
    if (id == 0 || !open_) return -1;
    for (std::size_t c = 0; c < channelIds_.size(); ++c) {
        // Ids stay in the list after an effect ends, until the channel is reused, so a match
        // counts only while the channel plays.
        if (channelIds_[c] == id) return Mix_Playing(static_cast<int>(c)) ? static_cast<int>(c) : -1;
    }
    return -1;
}

bool AudioEngine::isEffectPlaying(unsigned id) const { return channelForEffect(id) >= 0; }

void AudioEngine::stopEffect(unsigned id) {
    const int channel = channelForEffect(id);
    if (channel >= 0) Mix_HaltChannel(channel);
    record("stopEffect", "", id);
}

void AudioEngine::stopAllEffects() {
    if (open_) Mix_HaltChannel(-1);
    record("stopAllEffects", "");
}

bool AudioEngine::preloadEffect(const std::string& file) {
    const std::string& path = resolve(file, "preloadEffect");
    const bool ok = !path.empty() && openDevice() && loadChunk(path) != nullptr;
    record("preloadEffect", file, 0, ok);
    return ok;
}

void AudioEngine::unloadEffect(const std::string& file) {
    const std::string path = FileUtils::instance().fullPathForFilename(file);
    if (!path.empty()) freeEffect(path);
    record("unloadEffect", file);
}

// Takes the base and all its pitched copies together. An entry for a file that failed to load
// holds a null chunk, which Mix_FreeChunk accepts.
void AudioEngine::freeEffect(const std::string& fullPath) {
    // Freeing a chunk halts every channel that plays it.
    for (auto it = pitched_.begin(); it != pitched_.end();) {
        if (it->first.first == fullPath) {
            Mix_FreeChunk(it->second);
            it = pitched_.erase(it);
        } else {
            ++it;
        }
    }
    auto found = chunks_.find(fullPath);
    if (found != chunks_.end()) {
        Mix_FreeChunk(found->second.chunk);
        chunks_.erase(found);
    }
}

bool AudioEngine::isSounding(const std::string& fullPath) const {
    if (!open_) return false;
    auto found = chunks_.find(fullPath);
    for (int c = 0; c < static_cast<int>(channelIds_.size()); ++c) {
        // A finished channel can still name its last chunk, so idle channels are skipped before
        // pointers are compared.
        if (!Mix_Playing(c)) continue;
        const Mix_Chunk* playing = Mix_GetChunk(c);
        if (found != chunks_.end() && playing == found->second.chunk) return true;
        for (const auto& [key, chunk] : pitched_)
            if (key.first == fullPath && playing == chunk) return true;
    }
    return false;
}

// Frees one effect per round, lowest use number first: with uses 3, 7 and 5, the one with 3 goes
// first. It stops over budget when only `kept` and sounding effects remain. Failed entries are
// passed over, as they hold no bytes and removing them would bring their log line back.
void AudioEngine::keepToBudget(const std::string& kept) {
    while (effectMemory().bytes > decodedBudget_) {
        const std::string* oldest = nullptr;
        std::uint64_t oldestUse = UINT64_MAX;
        for (const auto& [path, decoded] : chunks_) {
            if (!decoded.chunk || path == kept || decoded.lastUse >= oldestUse || isSounding(path)) continue;
            oldest = &path;
            oldestUse = decoded.lastUse;
        }
        if (!oldest) return;
        // A copy, because `oldest` points at the key inside the map node that freeEffect erases.
        const std::string path = *oldest;
        freeEffect(path);
    }
}

AudioEngine::EffectMemory AudioEngine::effectMemory() const {
    EffectMemory held;
    for (const auto& entry : chunks_)
        if (entry.second.chunk) ++held.count, held.bytes += entry.second.chunk->alen;
    for (const auto& entry : pitched_) ++held.count, held.bytes += entry.second->alen;
    return held;
}

void AudioEngine::shutdown() {
    if (open_) {
        // The hook goes first, then playback stops, then sounds are freed, and only then the mixer
        // closes, since the chunks and music belong to it.
        Mix_SetPostMix(nullptr, nullptr);
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
        if (music_) Mix_FreeMusic(music_);
        for (auto& entry : pitched_) Mix_FreeChunk(entry.second);
        for (auto& entry : chunks_) Mix_FreeChunk(entry.second.chunk);
        Mix_CloseAudio();
        Mix_Quit();
    }
    music_ = nullptr;
    musicPath_.clear();
    pitched_.clear();
    chunks_.clear();
    // nextId_ is not reset, so ids handed out before a shutdown are not given again straight after
    // reopening.
    channelIds_.clear();
    open_ = false;
    triedOpen_ = false;
    if (initedSubsystem_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        initedSubsystem_ = false;
    }
}

}  // namespace engine
