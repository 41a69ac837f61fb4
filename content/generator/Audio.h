#pragma once
// Synthesized sounds: the melody notes, the cue effects, the looping tracks and the firework pops,
// written as 16-bit mono WAV or, for names ending in ".mp3", as MP3 through LAME.

#include <cstdint>
#include <string>
#include <vector>

#include "content/generator/Tree.h"

namespace content {

constexpr int kSampleRate = 44100;

/// Mono samples in -1..1 at kSampleRate.
using Samples = std::vector<float>;

/// A 16-bit mono PCM WAV file.
std::vector<std::uint8_t> encodeWav(const Samples& samples);
/// An MP3 file (CBR, with the encoder's info frame so decoders drop its padding); empty on failure.
std::vector<std::uint8_t> encodeMp3(const Samples& samples, int kbps);

/// Every sound of the game, by resource path.
std::vector<std::pair<std::string, Samples>> gameSounds();

bool writeSounds(Tree& tree);

}  // namespace content
