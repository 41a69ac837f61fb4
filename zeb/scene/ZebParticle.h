#pragma once
// Particle effects made often from a handful of description files: each file is read and parsed
// once into a prototype that stays cached for the life of the process, and every create hands out
// a fresh, independent copy of it.

#include <string>

#include "engine/render/Texture2D.h"  // ParticleSystem.h keeps a RefPtr<Texture2D>
#include "engine/scene/ParticleSystem.h"

class ZebParticle : public engine::ParticleSystem {
public:
    /// A new effect from the description `file` (read on the first call for that name only),
    /// placed at the centre of the visible area; autoreleased. Null when the file does not load
    /// (such a file is tried again next time; nothing is cached for it).
    static ZebParticle* create(const std::string& file);

    /// A new autoreleased effect with this one's room and settings (texture shared), placed at
    /// the centre of the visible area.
    ZebParticle* cloneAndAutoRelease() const;

    /// Whether a prototype is cached for `file`.
    static bool isCached(const std::string& file);
    /// Drops every cached prototype (tests).
    static void purgeCache();

protected:
    ZebParticle() = default;
};
