/*
 * Keeps textures in a map of counted references so that repeated requests share one. Pictures
 * loaded by name are stored under their resolved full path, while images handed in are stored
 * under the caller's key as given. Lookup and removal by key therefore try the literal key first
 * and the resolved path second. Removal drops only the cache's own reference.
 */
#include "engine/render/TextureCache.h"

#include "engine/io/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"
#include "engine/runtime/Log.h"

namespace engine {

TextureCache& TextureCache::instance() {
    static TextureCache cache;
    return cache;
}

std::string TextureCache::keyOf(const std::string& name) const {
    std::string path = FileUtils::instance().fullPathForFilename(name);
    return path.empty() ? name : path;
}

Texture2D* TextureCache::addImage(const std::string& name) {
    if (name.empty()) return nullptr;
    std::string path = FileUtils::instance().fullPathForFilename(name);
    if (path.empty()) {
        logLine("TextureCache: picture \"%s\" not found", name.c_str());
        return nullptr;
    }
    // Different names that resolve to the same path meet here.
    auto found = textures_.find(path);
    if (found != textures_.end()) return found->second.get();
    RefPtr<Image> image(Image::create());
    // Failures are not stored, so a later request reads the file again.
    if (!image->initWithImageFile(path)) return nullptr;
    Texture2D* texture = Texture2D::createWithImage(image.get());
    if (!texture) return nullptr;
    texture->setPath(path);
    textures_[path] = texture;
    return texture;
}

Texture2D* TextureCache::addImage(Image* image, const std::string& key) {
    // A key already present wins, and `image` is then not looked at.
    auto found = textures_.find(key);
    if (found != textures_.end()) return found->second.get();
    Texture2D* texture = Texture2D::createWithImage(image);
    if (!texture) return nullptr;
    textures_[key] = texture;
    return texture;
}

Texture2D* TextureCache::getTextureForKey(const std::string& key) const {
    auto found = textures_.find(key);
    if (found == textures_.end()) found = textures_.find(keyOf(key));
    return found == textures_.end() ? nullptr : found->second.get();
}

void TextureCache::removeTexture(Texture2D* texture) {
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second.get() == texture) it = textures_.erase(it);
        else ++it;
    }
}

void TextureCache::removeTextureForKey(const std::string& key) {
    if (textures_.erase(key) == 0) textures_.erase(keyOf(key));
}

void TextureCache::removeAllTextures() { textures_.clear(); }

void TextureCache::removeUnusedTextures() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        // A count of 1 is the map's own reference.
        if (it->second->referenceCount() == 1) it = textures_.erase(it);
        else ++it;
    }
}

std::uint64_t TextureCache::getTotalMemoryBytes() const {
    std::uint64_t total = 0;
    for (const auto& [key, texture] : textures_) total += texture->getMemoryBytes();
    return total;
}

void TextureCache::forEachTexture(const std::function<void(const std::string&, Texture2D*)>& visit) const {
    // `visit` must not remove the entry it is given, as that would invalidate the loop's iterator.
    for (const auto& [key, texture] : textures_) visit(key, texture.get());
}

}  // namespace engine
