#pragma once
// The textures loaded from files, each kept once under its full path, so every sprite of the same
// picture shares one texture.
//
// A texture is idle while nothing but the caches holds it: this cache, and sprite frames on it that
// nothing but the sprite-frame cache holds (a sheet's frames). Idle textures are kept for reuse up
// to a budget; releaseIdleTextures() lets go of those idle the longest beyond it, frames and all,
// so the pictures of a page no one shows go with the page (and come back from their files when a
// page asks for them again).

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "engine/base/Ref.h"

namespace engine {

class Image;
class Texture2D;

class TextureCache {
public:
    static TextureCache& instance();

    /// The texture of a picture file (found through FileUtils), loaded on first request in the
    /// default pixel format. Null (one report line) when the file is missing or damaged.
    Texture2D* addImage(const std::string& name);
    /// A texture of `image`'s pixels kept under `key`; an existing texture of that key is
    /// returned as it is.
    Texture2D* addImage(Image* image, const std::string& key);
    /// The texture kept under `key` (a name or a full path), or null.
    Texture2D* getTextureForKey(const std::string& key) const;

    void removeTexture(Texture2D* texture);
    void removeTextureForKey(const std::string& key);
    void removeAllTextures();
    /// Drops every texture that nothing but the cache holds.
    void removeUnusedTextures();

    /// Bytes of idle textures (as getMemoryBytes counts them) that releaseIdleTextures keeps.
    /// Unlimited at start: every texture stays until it is removed.
    void setIdleBudget(std::uint64_t bytes) { idleBudget_ = bytes; }
    std::uint64_t getIdleBudget() const { return idleBudget_; }
    /// Drops idle textures, the one idle the longest first, with their sprite frames, until the
    /// idle ones left take at most the budget. A texture counts as idle from the first call that
    /// finds it so. Returns how many went.
    std::size_t releaseIdleTextures();
    /// Called with the key of every texture the cache lets go of, by any of the calls above.
    void setRemovalListener(std::function<void(const std::string& key)> listener) { removalListener_ = std::move(listener); }

    std::size_t getTextureCount() const { return textures_.size(); }
    /// Bytes held by all cached textures (width x height x bits per pixel / 8 each).
    std::uint64_t getTotalMemoryBytes() const;
    /// Calls `visit` with the key and texture of every cached texture.
    void forEachTexture(const std::function<void(const std::string&, Texture2D*)>& visit) const;

private:
    TextureCache() = default;
    struct Entry {
        RefPtr<Texture2D> texture;
        std::uint64_t idleSince = 0;  // the idle count when it was first found idle; 0: in use
    };
    using Entries = std::map<std::string, Entry>;
    std::string keyOf(const std::string& name) const;
    Entries::iterator erase(Entries::iterator it);
    Entries textures_;
    std::uint64_t idleBudget_ = UINT64_MAX;
    std::uint64_t idleCount_ = 0;
    std::function<void(const std::string& key)> removalListener_;
};

}  // namespace engine
