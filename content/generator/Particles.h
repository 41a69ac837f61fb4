#pragma once
// Particle descriptions as property lists with the usual particle-designer keys.

#include <map>
#include <string>

#include "content/generator/Tree.h"

namespace content {

/// One particle effect: every key with its number, plus the texture file name.
struct ParticleEffect {
    std::map<std::string, double> values;
    std::string texture;
};

/// The three effects the game uses: "particle/barrier0.plist" (the ice burst), "particle/ice.plist"
/// (ice splinters) and "particle/over_start2.plist" (a firework).
std::map<std::string, ParticleEffect> gameParticleEffects();

/// The property-list text of one effect.
std::string particlePlist(const ParticleEffect& effect);

bool writeParticles(Tree& tree);

}  // namespace content
