/*
 * Computes the sounds sample by sample from sines and seeded noise, then encodes them as WAV or
 * MP3 bytes. The generators piano, sweep and noiseBurst each return a fresh buffer; cues and
 * tracks are layered from them with mixInto, and normalize sets the final loudness. gameSounds
 * collects the results under their paths, and writeSounds picks the encoder from the file ending
 * and hands the bytes to the tree. Nothing is kept between calls, and the noise seeds are fixed,
 * so repeated runs compute the same samples.
 */
#include "content/generator/Audio.h"

#include <lame/lame.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace content {

namespace {

constexpr double kTau = 6.283185307179586;

int samplesFor(double seconds) { return static_cast<int>(std::lround(seconds * kSampleRate)); }

// Fixed-seed noise, the same on every run.
class Noise {
public:
    // Xorshift can never leave the state 0, so a zero seed is replaced by 1.
    explicit Noise(std::uint32_t seed) : state_(seed ? seed : 1u) {}
    float next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        // The remainder is 0 to 20000, which maps evenly onto -1 to 1: 0 gives -1, 10000 gives 0
        // and 20000 gives 1.
        return static_cast<float>(state_ % 20001u) / 10000.f - 1.f;
    }

private:
    std::uint32_t state_;
};

// Equal temperament, where twelve semitones double the frequency: -12 gives 220 Hz and 3 gives
// about 523 Hz.
double noteFrequency(int semitonesFromA4) { return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0); }

// Adds `in` into `out` at `at` samples; with `wrap` the tail past the end continues at the start
// (so a loop's last notes ring into its beginning).
void mixInto(Samples& out, const Samples& in, int at, float gain, bool wrap = false) {
    // The buffer never grows, so without wrap anything past its end is dropped. With wrap the
    // target must not be empty, because the index is taken modulo its length. Sums may go beyond 1
    // here; normalize brings them back later.
    for (size_t i = 0; i < in.size(); ++i) {
        size_t j = static_cast<size_t>(at) + i;
        if (j >= out.size()) {
            if (!wrap) break;
            j %= out.size();
        }
        out[j] += in[i] * gain;
    }
}

void normalize(Samples& s, float peak) {
    float m = 0;
    for (float v : s) m = std::max(m, std::fabs(v));
    // Silence has no peak to scale by, so it stays as it is instead of dividing by zero.
    if (m <= 0) return;
    for (float& v : s) v *= peak / m;
}

// A struck string: harmonics that die away faster the higher they are, a soft hammer knock.
Samples piano(double frequency, double seconds, std::uint32_t seed = 7) {
    Samples s(samplesFor(seconds));
    Noise noise(seed);
    for (size_t i = 0; i < s.size(); ++i) {
        double t = static_cast<double>(i) / kSampleRate;
        double v = 0;
        for (int k = 1; k <= 8; ++k) {
            // Partials are stretched slightly above whole multiples, as on a stiff string: the 8th
            // lies 2.56 % above 8 times the base frequency.
            double f = frequency * k * (1 + 0.0004 * k * k);
            // The limit is about 20 kHz, just under half the sample rate, above which a partial
            // would fold back as a false lower tone. The frequency rises with k, so the remaining
            // partials can be skipped too.
            if (f > kSampleRate / 2.2) break;
            double amp = 1.0 / std::pow(k, 1.4);
            // The decay rate grows from 3.5 per second for the first partial to 12.6 for the
            // eighth, so a held note turns mellow as it fades.
            v += amp * std::exp(-t * (2.2 + 1.3 * k)) * std::sin(kTau * f * t);
        }
        // A 4 ms rise and a 50 ms fall keep the waveform from starting or stopping abruptly, which
        // would be heard as a click.
        double attack = std::min(1.0, t / 0.004);
        double release = std::min(1.0, (seconds - t) / 0.05);
        // The knock fades to nothing within the first 10 ms. It is added outside the attack ramp,
        // since the ramp would mute it just where it is strongest.
        double knock = t < 0.01 ? noise.next() * 0.15 * (1 - t / 0.01) : 0;
        s[i] = static_cast<float>((v * attack + knock) * release);
    }
    return s;
}

// A tone whose frequency glides from f0 to f1, with a few odd harmonics.
Samples sweep(double f0, double f1, double seconds, double brightness, double decay) {
    Samples s(samplesFor(seconds));
    double phase = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        double t = static_cast<double>(i) / kSampleRate, u = t / seconds;
        // The glide is exponential, so equal times cover equal musical intervals: from 2200 to
        // 1400 Hz the midpoint is about 1755 Hz, not 1800. Both frequencies must be above zero.
        double f = f0 * std::pow(f1 / f0, u);
        // The phase is summed step by step because the frequency changes; computing it as f * t
        // would bend the pitch away from the intended glide.
        phase += kTau * f / kSampleRate;
        // These are the first terms of a square wave: brightness 0 leaves a pure sine, 1 gives a
        // hollow buzz.
        double v = std::sin(phase) + brightness * std::sin(3 * phase) / 3 + brightness * std::sin(5 * phase) / 5;
        double env = std::min(1.0, t / 0.005) * std::exp(-t * decay) * std::min(1.0, (seconds - t) / 0.03);
        s[i] = static_cast<float>(v * env);
    }
    return s;
}

// Noise through a one-pole band shaping, bright (high) or dark (low), with a decay.
Samples noiseBurst(double seconds, double decay, double brightness, std::uint32_t seed) {
    Samples s(samplesFor(seconds));
    Noise noise(seed);
    double low = 0, prev = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        double t = static_cast<double>(i) / kSampleRate;
        double n = noise.next();
        // The low-pass follows the noise more slowly as brightness rises: the step is 0.14 at
        // brightness 0.9 and 0.815 at 0.15. The difference of neighbouring samples below supplies
        // the high part, and brightness also sets the balance of the two.
        low += (n - low) * (0.05 + 0.9 * (1 - brightness));
        double high = n - prev;
        prev = n;
        double v = brightness * high + (1 - brightness) * low;
        // There is no fade at the end, so the decay alone sets the level there: 0.5 seconds at
        // decay 9 ends near 1 % of the start.
        s[i] = static_cast<float>(v * std::exp(-t * decay) * std::min(1.0, t / 0.002));
    }
    return s;
}

Samples silence(double seconds) { return Samples(samplesFor(seconds), 0.f); }

// Each note is a pair of semitone and start time in seconds. The length is fixed by total, so a
// note still ringing at that point is cut.
Samples sequence(const std::vector<std::pair<int, double>>& notes, double noteSeconds, double total, float gain = 1) {
    Samples out = silence(total);
    for (const auto& [semitone, start] : notes)
        mixInto(out, piano(noteFrequency(semitone), noteSeconds), samplesFor(start), gain);
    return out;
}

// Semitones from A4 of the C major scale, starting at A3: the melody notes 21 to 34.
int scaleNote(int index) {
    // The index must be 0 to 13 and is not checked. Entry 0 is 220 Hz and entry 13, at 10
    // semitones, about 784 Hz.
    static const int steps[] = {-12, -10, -9, -7, -5, -4, -2, 0, 2, 3, 5, 7, 8, 10};
    return steps[index];
}

// A higher index gives a lower thump, a faster fading boom and more clicks, from 14 at index 0 to
// 22 at index 4.
Samples firework(int index) {
    double seconds = 0.8;
    Samples out = silence(seconds);
    // The boom, then a crackle of short clicks.
    Samples boom = noiseBurst(0.5, 9 + index, 0.15, 100 + index);
    mixInto(out, boom, 0, 1.0f);
    Samples thump = sweep(120 - index * 8, 45, 0.35, 0.2, 10);
    mixInto(out, thump, 0, 0.8f);
    Noise when(200 + index);
    for (int k = 0; k < 14 + index * 2; ++k) {
        // Noise in -1 to 1 becomes a start between 0.12 and 0.72 seconds, so even the latest 0.03
        // second click ends inside the 0.8 second buffer.
        double at = 0.12 + (when.next() + 1) * 0.3;
        // Stepping the seed by 31 per index keeps the pops' clicks distinct, as no pop with index
        // 0 to 4 has more than 22 of them.
        Samples click = noiseBurst(0.03, 120, 0.9, 300 + index * 31 + k);
        mixInto(out, click, samplesFor(at), 0.35f);
    }
    normalize(out, 0.85f);
    return out;
}

Samples menuTrack() {
    // C, A minor, F, G: two seconds each, a bass note per beat and a melody on top.
    const double beat = 0.5, total = 8.0;
    // Four bars of four half-second beats fill the 8 seconds exactly, which the seamless loop
    // depends on.
    Samples out = silence(total);
    const int bass[4] = {-21, -24, -28, -26};  // C3, A2, F2, G2
    const int chord[4][3] = {{-9, -5, -2}, {-12, -9, -5}, {-16, -12, -9}, {-14, -10, -7}};
    const int melody[16] = {3, 7, 10, 7, 0, 3, 7, 3, -4, 0, 3, 5, 2, 5, 10, 7};
    for (int bar = 0; bar < 4; ++bar) {
        for (int b = 0; b < 4; ++b) {
            double at = (bar * 4 + b) * beat;
            // Notes outlast their beat on purpose. The last bass note starts at 7.5 seconds and
            // lasts 0.9, so its final 0.4 seconds land at the start of the loop. The first beat of
            // a bar is louder.
            mixInto(out, piano(noteFrequency(bass[bar]), 0.9, 11), samplesFor(at), b == 0 ? 0.55f : 0.35f, true);
            // Chords fall on the second and fourth beat of the bar.
            if (b % 2 == 1)
                for (int n : chord[bar]) mixInto(out, piano(noteFrequency(n), 0.6, 13), samplesFor(at), 0.16f, true);
            // The melody sounds a quarter second after the beat, between the bass notes.
            mixInto(out, piano(noteFrequency(melody[bar * 4 + b]), 0.8, 17), samplesFor(at + beat * 0.5), 0.42f,
                    true);
        }
    }
    normalize(out, 0.7f);
    return out;
}

Samples overTrack() {
    // Slow arpeggios over F, C and G: calm, for the result screen.
    const double step = 0.25, total = 6.0;
    Samples out = silence(total);
    const int chords[3][4] = {{-16, -12, -9, -4}, {-21, -17, -14, -9}, {-14, -10, -7, -2}};
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 8; ++i) {
            // The second half of each eight-step group repeats the four chord notes an octave
            // higher. In the second chord, step 5 takes -17 and plays -5.
            int n = chords[c][i % 4] + (i >= 4 ? 12 : 0);
            // Notes last 1.2 seconds but start every 0.25, so up to five ring together. The 24
            // steps fill the 6 seconds exactly.
            mixInto(out, piano(noteFrequency(n), 1.2, 19), samplesFor((c * 8 + i) * step), 0.35f, true);
        }
    normalize(out, 0.6f);
    return out;
}

Samples parkourTrack() {
    // A driving loop at 140 beats a minute: kick, hi-hat on the off-beats, a running bass.
    const double beat = 60.0 / 140, total = beat * 16;
    // Sixteen beats of about 0.43 seconds make a loop of roughly 6.86 seconds.
    Samples out = silence(total);
    const int bass[8] = {-33, -33, -21, -33, -31, -31, -19, -28};
    for (int b = 0; b < 16; ++b) {
        double at = b * beat;
        mixInto(out, sweep(110, 42, 0.25, 0.0, 14), samplesFor(at), 0.9f, true);
        mixInto(out, noiseBurst(0.06, 60, 0.95, 400 + b), samplesFor(at + beat / 2), 0.25f, true);
        for (int e = 0; e < 2; ++e) {
            // Two bass notes per beat step through the eight entries, so the pattern repeats every
            // four beats and closes evenly after sixteen.
            int n = bass[(b * 2 + e) % 8];
            // Equal start and end frequencies make the sweep a steady tone. Using 90 % of the half
            // beat leaves a short gap that separates repeated notes.
            mixInto(out, sweep(noteFrequency(n), noteFrequency(n), beat / 2 * 0.9, 0.8, 5), samplesFor(at + e * beat / 2),
                    0.45f, true);
        }
    }
    normalize(out, 0.75f);
    return out;
}

// Lowest byte first, as WAV needs: 0x1234 in two bytes is written as 34 12.
void putLe(std::vector<std::uint8_t>& out, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

}  // namespace

std::vector<std::uint8_t> encodeWav(const Samples& samples) {
    std::vector<std::uint8_t> out;
    std::uint32_t dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own field and the four bytes before it: 4 for WAVE, 24 for the
    // format chunk and 8 for the data chunk's header make 36.
    putLe(out, 36 + dataBytes, 4);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    putLe(out, 16, 4);
    putLe(out, 1, 2);  // PCM
    putLe(out, 1, 2);  // mono
    putLe(out, kSampleRate, 4);
    // Bytes per second, then bytes per sample frame, then bits per sample; the three must agree
    // with 16-bit mono.
    putLe(out, kSampleRate * 2, 4);
    putLe(out, 2, 2);
    putLe(out, 16, 2);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    putLe(out, dataBytes, 4);
    for (float v : samples) {
        int s = static_cast<int>(std::lround(std::clamp(v, -1.f, 1.f) * 32767.f));
        // Going through the 16-bit types keeps the two's complement pattern of negative samples:
        // -1 is written as FF FF.
        putLe(out, static_cast<std::uint32_t>(static_cast<std::uint16_t>(static_cast<std::int16_t>(s))), 2);
    }
    return out;
}

std::vector<std::uint8_t> encodeMp3(const Samples& samples, int kbps) {
    lame_global_flags* gf = lame_init();
    if (!gf) return {};
    lame_set_in_samplerate(gf, kSampleRate);
    lame_set_out_samplerate(gf, kSampleRate);
    lame_set_num_channels(gf, 1);
    lame_set_mode(gf, MONO);
    lame_set_brate(gf, kbps);
    lame_set_quality(gf, 5);
    // Makes LAME reserve a first frame that is filled in after the flush. Automatic ID3 tags are
    // off so that this frame sits at the very start of the output, where it is overwritten below.
    lame_set_bWriteVbrTag(gf, 1);
    lame_set_write_id3tag_automatic(gf, 0);
    std::vector<std::uint8_t> out;
    if (lame_init_params(gf) < 0) {
        lame_close(gf);
        return {};
    }
    // Room for LAME's worst case of 1.25 bytes per sample plus 7200, with a margin. The flush
    // reuses the same buffer.
    std::vector<unsigned char> buffer(samples.size() * 5 / 4 + 7200 + 16384);
    // LAME reads floats scaled to the 16-bit range through this entry point.
    std::vector<float> scaled(samples.size());
    for (size_t i = 0; i < samples.size(); ++i) scaled[i] = std::clamp(samples[i], -1.f, 1.f) * 32767.f;
    int n = lame_encode_buffer_float(gf, scaled.data(), scaled.data(), static_cast<int>(scaled.size()), buffer.data(),
                                     static_cast<int>(buffer.size()));
    if (n >= 0) {
        // The encoded bytes must be copied out before the flush writes over the buffer from its
        // start. From then on n is the flush result, so the check below catches a failure of
        // either call.
        out.assign(buffer.begin(), buffer.begin() + n);
        n = lame_encode_flush(gf, buffer.data(), static_cast<int>(buffer.size()));
    }
    if (n < 0) {
        lame_close(gf);
        return {};
    }
    out.insert(out.end(), buffer.begin(), buffer.begin() + n);
    // The first frame was a placeholder for the info frame (lengths and encoder delay).
    unsigned char tag[4096];
    size_t tagSize = lame_get_lametag_frame(gf, tag, sizeof tag);
    // The info frame replaces the reserved one in place, so the stream keeps its length; with no
    // frame returned nothing changes.
    if (tagSize > 0 && tagSize <= out.size()) std::memcpy(out.data(), tag, tagSize);
    lame_close(gf);
    return out;
}

std::vector<std::pair<std::string, Samples>> gameSounds() {
    std::vector<std::pair<std::string, Samples>> sounds;
    auto add = [&](const std::string& path, Samples s, float peak) {
        normalize(s, peak);
        sounds.emplace_back(path, std::move(s));
    };

    // The peak of 0 has no effect, since normalize returns early on silence.
    add("nothing2play.wav", silence(0.1), 0);
    // The click of every button.
    {
        Samples click = sweep(2200, 1400, 0.05, 0.3, 90);
        mixInto(click, noiseBurst(0.01, 300, 0.9, 3), 0, 0.4f);
        add("music/menu.wav", click, 0.6f);
    }
    // Melody notes: the C major scale from A3 (21) to G5 (34).
    char name[32];
    // The file number is the note number. It also shifts the noise seed, so each note gets its own
    // hammer knock.
    for (int n = 21; n <= 34; ++n) {
        std::snprintf(name, sizeof name, "music/%02d.mp3", n);
        add(name, piano(noteFrequency(scaleNote(n - 21)), 1.0, 5 + n), 0.8f);
    }
    // Tile game cues.
    {
        // Two buzzes 11 Hz apart beat against each other, which makes the cue rough.
        Samples buzz = sweep(180, 150, 0.35, 1.0, 4);
        mixInto(buzz, sweep(191, 160, 0.35, 1.0, 4), 0, 0.8f);
        add("music/cat_red.wav", buzz, 0.8f);
    }
    add("music/cat_miss.wav", sweep(520, 140, 0.45, 0.6, 3), 0.8f);
    add("music/cat_acc.wav", sweep(420, 1500, 0.4, 0.4, 2), 0.7f);
    add("music/cat_dec.wav", sweep(1500, 420, 0.4, 0.4, 2), 0.7f);
    {
        Samples crack = noiseBurst(0.35, 14, 0.85, 21);
        mixInto(crack, sweep(2637, 2637, 0.3, 0.0, 12), 0, 0.35f);
        mixInto(crack, sweep(3520, 3520, 0.3, 0.0, 16), samplesFor(0.02), 0.3f);
        add("music/cat_ice.wav", crack, 0.8f);
    }
    add("music/cat_time.wav", sweep(1000, 1000, 0.12, 0.2, 8), 0.6f);
    add("music/game_begin.wav", sequence({{3, 0.0}, {10, 0.12}}, 0.4, 0.55), 0.8f);
    add("music/over_good.wav", sequence({{3, 0.0}, {7, 0.12}, {10, 0.24}, {15, 0.36}}, 0.55, 0.95), 0.8f);
    {
        Samples fanfare = silence(1.3);
        const std::pair<int, double> notes[] = {{-2, 0.0}, {3, 0.15}, {7, 0.3}, {10, 0.45}};
        for (auto [n, at] : notes) {
            // The last note is held. Its piano part lasts 0.85 seconds from 0.45, which ends
            // exactly at the buffer's 1.3 seconds.
            double len = at >= 0.45 ? 0.8 : 0.2;
            mixInto(fanfare, sweep(noteFrequency(n), noteFrequency(n), len, 0.9, 2.5), samplesFor(at), 0.5f);
            mixInto(fanfare, piano(noteFrequency(n), len + 0.05), samplesFor(at), 0.5f);
        }
        add("music/new_record.wav", fanfare, 0.8f);
    }
    for (int i = 0; i < 5; ++i) {
        std::snprintf(name, sizeof name, "music/stast_%02d.mp3", i);
        add(name, firework(i), 0.85f);
    }
    // Parkour cues.
    {
        Samples whoosh = noiseBurst(0.6, 3, 0.5, 31);
        mixInto(whoosh, sweep(200, 900, 0.6, 0.3, 3), 0, 0.3f);
        add("music/cp_acc.wav", whoosh, 0.7f);
    }
    add("music/cp_action.wav", noiseBurst(0.12, 35, 0.7, 37), 0.5f);
    add("music/cp_begin.wav", sweep(660, 880, 0.1, 0.2, 20), 0.5f);
    {
        Samples hit = sweep(90, 40, 0.5, 0.5, 7);
        mixInto(hit, noiseBurst(0.45, 9, 0.4, 41), 0, 0.8f);
        add("music/cpimpact.wav", hit, 0.9f);
    }
    // Looping tracks.
    add("music/sbgmusic.mp3", menuTrack(), 0.7f);
    add("music/over_bg.mp3", overTrack(), 0.6f);
    add("music/parkour_bg.mp3", parkourTrack(), 0.75f);
    return sounds;
}

bool writeSounds(Tree& tree) {
    bool ok = true;
    for (const auto& [path, samples] : gameSounds()) {
        // The length test comes first because the subtraction would wrap around for a shorter
        // path.
        bool mp3 = path.size() > 4 && path.compare(path.size() - 4, 4, ".mp3") == 0;
        // The looping tracks get a little more room than the short notes and pops.
        bool track = samples.size() > static_cast<size_t>(3 * kSampleRate);
        // Length tells tracks from effects: the loops run 6 seconds or more, the other sounds 1.3
        // at most.
        std::vector<std::uint8_t> bytes = mp3 ? encodeMp3(samples, track ? 128 : 96) : encodeWav(samples);
        if (bytes.empty()) {
            std::fprintf(stderr, "content: cannot encode %s\n", path.c_str());
            ok = false;
            continue;
        }
        // The write stands before the && so that it still runs after an earlier failure; one bad
        // sound does not hold back the others.
        ok = tree.write(path, bytes) && ok;
    }
    return ok;
}

}  // namespace content
