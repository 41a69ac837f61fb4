#pragma once
// The textures loaded from files, each kept once under its full path, so every sprite of the same
// picture shares one texture.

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

    std::size_t getTextureCount() const { return textures_.size(); }
    /// Bytes held by all cached textures (width x height x bits per pixel / 8 each).
    std::uint64_t getTotalMemoryBytes() const;
    /// Calls `visit` with the key and texture of every cached texture.
    void forEachTexture(const std::function<void(const std::string&, Texture2D*)>& visit) const;

private:
    TextureCache() = default;
    std::string keyOf(const std::string& name) const;
    std::map<std::string, RefPtr<Texture2D>> textures_;
};

}  // namespace engine
