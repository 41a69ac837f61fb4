/*
 * Builds the game's particle effects as tables of numbers, turns each into property-list text and
 * writes it into the resource tree. An effect starts from one complete set of defaults and then
 * overrides just the values that give it its look, so all effects carry the same keys. They travel
 * in a map keyed by resource path, which makes the path both the name of an effect and the place
 * where its text lands. Numbers stay doubles until the text is made, and some become integers only
 * then.
 */
#include "content/generator/Particles.h"

#include <cmath>
#include <cstdio>

namespace content {

namespace {

// GL blend factors as the particle format stores them.
constexpr double kOne = 1, kSrcAlpha = 770, kOneMinusSrcAlpha = 771;

// Keys stored as integers; every other number is a real.
bool isIntegerKey(const std::string& key) {
    // A key missing from this list is written as a real, so a new whole-number key has to be added
    // here.
    return key == "maxParticles" || key == "emitterType" || key == "blendFuncSource" ||
           key == "blendFuncDestination" || key == "positionType" || key == "rotationIsDir" || key == "yCoordFlipped";
}

// Sets the four channels under keys made from the prefix: "startColor" gives startColorRed to
// startColorAlpha. Calling it again with the same prefix replaces the earlier values, which is how
// effects override the default colours.
void colour(ParticleEffect& e, const std::string& which, double r, double g, double b, double a) {
    e.values[which + "Red"] = r;
    e.values[which + "Green"] = g;
    e.values[which + "Blue"] = b;
    e.values[which + "Alpha"] = a;
}

// Every key of a gravity-mode burst, with neutral values for the radius-mode keys.
ParticleEffect burst(int count, double duration, double life, double lifeVariance) {
    ParticleEffect e;
    auto& v = e.values;
    v["maxParticles"] = count;
    v["duration"] = duration;
    // Spreads the whole count over the duration: 60 particles in 0.12 s need 500 per second. The
    // duration must not be zero.
    v["emissionRate"] = count / duration;
    v["emitterType"] = 0;
    v["particleLifespan"] = life;
    v["particleLifespanVariance"] = lifeVariance;
    v["angle"] = 90;
    // Around 90 degrees, a variance of 180 either way covers the full circle, so particles leave
    // in every direction.
    v["angleVariance"] = 180;
    v["speed"] = 300;
    v["speedVariance"] = 80;
    v["gravityx"] = 0;
    v["gravityy"] = 0;
    v["radialAcceleration"] = 0;
    v["radialAccelVariance"] = 0;
    v["tangentialAcceleration"] = 0;
    v["tangentialAccelVariance"] = 0;
    v["rotationIsDir"] = 0;
    v["sourcePositionx"] = 0;
    v["sourcePositiony"] = 0;
    v["sourcePositionVariancex"] = 0;
    v["sourcePositionVariancey"] = 0;
    v["startParticleSize"] = 20;
    v["startParticleSizeVariance"] = 0;
    v["finishParticleSize"] = 4;
    v["finishParticleSizeVariance"] = 0;
    v["rotationStart"] = 0;
    v["rotationStartVariance"] = 0;
    v["rotationEnd"] = 0;
    v["rotationEndVariance"] = 0;
    v["maxRadius"] = 0;
    v["maxRadiusVariance"] = 0;
    v["minRadius"] = 0;
    v["minRadiusVariance"] = 0;
    v["rotatePerSecond"] = 0;
    v["rotatePerSecondVariance"] = 0;
    v["positionType"] = 0;
    v["yCoordFlipped"] = 1;
    colour(e, "startColor", 1, 1, 1, 1);
    colour(e, "startColorVariance", 0, 0, 0, 0);
    // Alpha 0 at the end makes particles fade out instead of vanishing at full strength.
    colour(e, "finishColor", 1, 1, 1, 0);
    colour(e, "finishColorVariance", 0, 0, 0, 0);
    v["blendFuncSource"] = kSrcAlpha;
    v["blendFuncDestination"] = kOneMinusSrcAlpha;
    return e;
}

std::string formatReal(double v) {
    char buf[48];
    // Six significant digits without trailing zeros: 0.12 stays "0.12" and 500.0 becomes "500".
    std::snprintf(buf, sizeof buf, "%.6g", v);
    return buf;
}

}  // namespace

std::map<std::string, ParticleEffect> gameParticleEffects() {
    std::map<std::string, ParticleEffect> effects;

    // The ice burst: pale blue shards flung out of the tile and falling.
    ParticleEffect barrier = burst(60, 0.12, 0.55, 0.2);
    barrier.values["speed"] = 420;
    barrier.values["speedVariance"] = 160;
    barrier.values["gravityy"] = -900;
    barrier.values["sourcePositionVariancex"] = 40;
    barrier.values["sourcePositionVariancey"] = 60;
    barrier.values["startParticleSize"] = 28;
    barrier.values["startParticleSizeVariance"] = 10;
    barrier.values["finishParticleSize"] = 6;
    barrier.values["finishParticleSizeVariance"] = 4;
    barrier.values["rotationStartVariance"] = 180;
    barrier.values["rotationEndVariance"] = 360;
    colour(barrier, "startColor", 0.75, 0.92, 1, 1);
    colour(barrier, "startColorVariance", 0.1, 0.05, 0, 0);
    colour(barrier, "finishColor", 0.6, 0.85, 1, 0);
    // A destination factor of one adds the shards to what is behind them, so overlapping shards
    // grow brighter. The default factor would cover the background instead.
    barrier.values["blendFuncDestination"] = kOne;
    barrier.texture = "particle/shard.png";
    effects["particle/barrier0.plist"] = barrier;

    // Ice splinters: a few white pieces that spin and drop.
    ParticleEffect ice = burst(24, 0.08, 0.8, 0.25);
    ice.values["speed"] = 260;
    ice.values["speedVariance"] = 90;
    ice.values["gravityy"] = -1200;
    ice.values["sourcePositionVariancex"] = 30;
    ice.values["sourcePositionVariancey"] = 30;
    ice.values["startParticleSize"] = 18;
    ice.values["startParticleSizeVariance"] = 6;
    ice.values["finishParticleSize"] = 10;
    ice.values["rotationStartVariance"] = 180;
    // The start angle centres on 0 and the end angle on a full turn, so a splinter spins once over
    // its life on average.
    ice.values["rotationEnd"] = 360;
    ice.values["rotationEndVariance"] = 180;
    colour(ice, "startColor", 1, 1, 1, 1);
    colour(ice, "finishColor", 0.8, 0.95, 1, 0);
    ice.texture = "particle/shard.png";
    effects["particle/ice.plist"] = ice;

    // A firework: a round burst of sparks that slows, sags and fades. The game sets its colours.
    ParticleEffect firework = burst(150, 0.1, 1.2, 0.3);
    firework.values["speed"] = 360;
    firework.values["speedVariance"] = 50;
    firework.values["gravityy"] = -260;
    // Negative radial acceleration pulls the sparks back towards the source, which slows the ring
    // as it spreads.
    firework.values["radialAcceleration"] = -140;
    firework.values["radialAccelVariance"] = 20;
    firework.values["startParticleSize"] = 24;
    firework.values["startParticleSizeVariance"] = 6;
    firework.values["finishParticleSize"] = 6;
    firework.values["finishParticleSizeVariance"] = 2;
    colour(firework, "startColor", 1, 1, 0.85, 1);
    colour(firework, "startColorVariance", 0, 0.1, 0.1, 0);
    colour(firework, "finishColor", 1, 0.6, 0.3, 0);
    firework.values["blendFuncDestination"] = kOne;
    firework.texture = "particle/spark.png";
    effects["particle/over_start2.plist"] = firework;
    return effects;
}

std::string particlePlist(const ParticleEffect& effect) {
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n<dict>\n";
    // Collects the finished value text by key first, so that the two string entries added below
    // take their sorted place among the numbers and the output order is fixed.
    std::map<std::string, std::string> entries;
    for (const auto& [key, value] : effect.values) {
        if (isIntegerKey(key))
            entries[key] = "<integer>" + std::to_string(static_cast<long long>(std::llround(value))) + "</integer>";
        else
            entries[key] = "<real>" + formatReal(value) + "</real>";
    }
    entries["textureFileName"] = "<string>" + effect.texture + "</string>";
    entries["configName"] = "<string>blockgrin</string>";
    for (const auto& [key, value] : entries) out += "    <key>" + key + "</key>\n    " + value + "\n";
    out += "</dict>\n</plist>\n";
    return out;
}

bool writeParticles(Tree& tree) {
    bool ok = true;
    // The write stands to the left of ok, so one failed effect does not keep the others from being
    // written.
    for (const auto& [path, effect] : gameParticleEffects()) ok = tree.write(path, particlePlist(effect)) && ok;
    return ok;
}

}  // namespace content
