/*
 * Keeps one texture per key and hands out plain pointers while holding a reference itself.
 * Pictures from files are keyed by their resolved path, and pictures made from an Image by the
 * caller's key. Every removal goes through erase, which tells the removal listener.
 * releaseIdleTextures works with SpriteFrameCache, whose frames hold textures too, to free those
 * that only the two caches still use.
 */
#include "engine/render/TextureCache.h"

#include <algorithm>
#include <vector>

#include "engine/io/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/render/SpriteFrameCache.h"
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

TextureCache::Entries::iterator TextureCache::erase(Entries::iterator it) {
    // The key is copied because erasing the entry destroys it. The listener runs after the erasure
    // and must leave the following entry in place, as the returned iterator already points to it.
    const std::string key = it->first;
    it = textures_.erase(it);
    if (removalListener_) removalListener_(key);
    return it;
}

Texture2D* TextureCache::addImage(const std::string& name) {
    if (name.empty()) return nullptr;
    std::string path = FileUtils::instance().fullPathForFilename(name);
    if (path.empty()) {
        logLine("TextureCache: picture \"%s\" not found", name.c_str());
        return nullptr;
    }
    auto found = textures_.find(path);
    if (found != textures_.end()) return found->second.texture.get();
    RefPtr<Image> image(Image::create());
    if (!image->initWithImageFile(path)) return nullptr;
    Texture2D* texture = Texture2D::createWithImage(image.get());
    if (!texture) return nullptr;
    // With a path set, the texture frees its pixels after an upload and can decode them again from
    // this file.
    texture->setPath(path);
    textures_[path].texture = texture;
    return texture;
}

// A key already present returns its texture and ignores the image. These textures get no path, so
// they keep their pixels in memory.
Texture2D* TextureCache::addImage(Image* image, const std::string& key) {
    auto found = textures_.find(key);
    if (found != textures_.end()) return found->second.texture.get();
    Texture2D* texture = Texture2D::createWithImage(image);
    if (!texture) return nullptr;
    textures_[key].texture = texture;
    return texture;
}

Texture2D* TextureCache::getTextureForKey(const std::string& key) const {
    auto found = textures_.find(key);
    // The key is tried as given first, for textures added under a caller's key, and then as a file
    // name resolved to its path.
    if (found == textures_.end()) found = textures_.find(keyOf(key));
    return found == textures_.end() ? nullptr : found->second.texture.get();
}

void TextureCache::removeTexture(Texture2D* texture) {
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second.texture.get() == texture) it = erase(it);
        else ++it;
    }
}

void TextureCache::removeTextureForKey(const std::string& key) {
    auto found = textures_.find(key);
    if (found == textures_.end()) found = textures_.find(keyOf(key));
    if (found != textures_.end()) erase(found);
}

void TextureCache::removeAllTextures() {
    for (auto it = textures_.begin(); it != textures_.end();) it = erase(it);
}

void TextureCache::removeUnusedTextures() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        // Cached sprite frames hold references as well, so a texture with any frame on it stays
        // here, unlike in releaseIdleTextures.
        if (it->second.texture->referenceCount() == 1) it = erase(it);
        else ++it;
    }
}

std::size_t TextureCache::releaseIdleTextures() {
    SpriteFrameCache& frames = SpriteFrameCache::instance();
    const std::map<const Texture2D*, int> cachedFrames = frames.countIdleFramesByTexture();
    std::vector<Entries::iterator> idle;
    std::uint64_t idleBytes = 0;
    for (auto it = textures_.begin(); it != textures_.end(); ++it) {
        Entry& entry = it->second;
        const auto counted = cachedFrames.find(entry.texture.get());
        const unsigned frameHolds = counted == cachedFrames.end() ? 0 : unsigned(counted->second);
        // Idle means held by this cache and by idle frames alone. With three idle frames the count
        // is 4 = 1 + 3. Once a sprite holds one of those frames, only two are idle, and 4 differs
        // from 1 + 2.
        if (entry.texture->referenceCount() != 1 + frameHolds) {
            entry.idleSince = 0;
            continue;
        }
        // The number is given on the first pass that finds the texture idle and kept until it is
        // in use again, so lower numbers mean idle for longer.
        if (entry.idleSince == 0) entry.idleSince = ++idleCount_;
        idle.push_back(it);
        idleBytes += entry.texture->getMemoryBytes();
    }
    std::sort(idle.begin(), idle.end(), [](Entries::iterator a, Entries::iterator b) {
        return a->second.idleSince < b->second.idleSince;
    });
    std::size_t released = 0;
    for (Entries::iterator it : idle) {
        // Releases the longest idle first and stops once the rest fits. With 10, 20 and 30 MB idle
        // and a budget of 35, the total falls from 60 to 50 to 30, and the last one stays.
        if (idleBytes <= idleBudget_) break;
        idleBytes -= it->second.texture->getMemoryBytes();
        // The frames go first because they hold the texture, which would otherwise outlive its
        // entry. Their sheets are forgotten too and load again on request.
        frames.removeSpriteFramesOn(it->second.texture.get());
        erase(it);
        ++released;
    }
    return released;
}

std::uint64_t TextureCache::getTotalMemoryBytes() const {
    std::uint64_t total = 0;
    for (const auto& [key, entry] : textures_) total += entry.texture->getMemoryBytes();
    return total;
}

// The visitor must not add or remove textures, since the loop is still walking the map.
void TextureCache::forEachTexture(const std::function<void(const std::string&, Texture2D*)>& visit) const {
    for (const auto& [key, entry] : textures_) visit(key, entry.texture.get());
}

}  // namespace engine
