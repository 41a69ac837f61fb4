/*
 * Turns sheet descriptions into named frames, each tied to a rectangle of one texture, and keeps
 * them in a map until they are removed. A request goes either to a hook or to loadSheet, which
 * gets the texture from TextureCache and hands the parsed dictionary on to be cut into frames. A
 * sheet recorded in loadedSheets_ is skipped on the next request, so the methods that drop frames
 * in bulk drop sheet records too; otherwise the lost frames could not be loaded again.
 */
#include "engine/render/SpriteFrameCache.h"

#include <cmath>

#include "engine/io/FileUtils.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/runtime/Log.h"

namespace engine {

namespace {

// Keeps the trailing slash so that a file name can be appended directly: "ui/hero.plist" gives
// "ui/", and a path without a slash gives "".
std::string directoryOf(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string withPngExtension(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    std::size_t dot = path.find_last_of('.');
    // A dot before the last slash belongs to a folder, not to an extension: "v1.2/hero" becomes
    // "v1.2/hero.png", not "v1.png".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + ".png";
    return path.substr(0, dot) + ".png";
}

}  // namespace

SpriteFrameCache& SpriteFrameCache::instance() {
    static SpriteFrameCache cache;
    return cache;
}

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    // hookDepth_ is shared by both overloads, so while either hook runs, a request of either kind
    // goes to loadSheet instead of recursing into a hook.
    if (plistHook_ && hookDepth_ == 0) {
        ++hookDepth_;
        PlistHook hook = plistHook_;  // the hook may replace itself
        hook(plist);
        --hookDepth_;
        return;
    }
    loadSheet(plist, "");
}

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile) {
    if (plistTextureHook_ && hookDepth_ == 0) {
        ++hookDepth_;
        PlistTextureHook hook = plistTextureHook_;
        hook(plist, textureFile);
        --hookDepth_;
        return;
    }
    loadSheet(plist, textureFile);
}

bool SpriteFrameCache::loadSheet(const std::string& plist, const std::string& textureFile) {
    if (plist.empty()) return false;
    // The resolved path is the key of loadedSheets_, so two spellings that resolve to the same
    // file count as one sheet.
    std::string path = FileUtils::instance().fullPathForFilename(plist);
    if (path.empty()) {
        logLine("SpriteFrameCache: sheet \"%s\" not found", plist.c_str());
        return false;
    }
    if (loadedSheets_.count(path)) return true;
    PlistValue top = PlistReader::readFile(path);
    if (top.isNone()) return false;  // reported by the reader
    if (!top.find("frames") || !top["frames"].isDictionary()) {
        logLine("SpriteFrameCache: sheet \"%s\" has no \"frames\" dictionary", plist.c_str());
        return false;
    }
    std::string texturePath = textureFile;
    if (texturePath.empty()) {
        std::string named = top["metadata"]["textureFileName"].asString();
        texturePath = named.empty() ? withPngExtension(path)
                                    : (FileUtils::isAbsolutePath(named) ? named : directoryOf(path) + named);
    }
    Texture2D* texture = TextureCache::instance().addImage(texturePath);
    if (!texture) {
        logLine("SpriteFrameCache: sheet \"%s\" has no texture \"%s\"", plist.c_str(), texturePath.c_str());
        return false;
    }
    addSpriteFramesWithDictionary(top.asDictionary(), texture);
    // Recorded only once both the description and the texture were found, so a request that failed
    // before this point is tried in full next time.
    loadedSheets_.emplace(path, texture);
    return true;
}

int SpriteFrameCache::addSpriteFramesWithDictionary(const PlistDictionary& sheet, Texture2D* texture) {
    auto framesIt = sheet.find("frames");
    if (framesIt == sheet.end() || !texture) return 0;
    int format = 0;
    auto meta = sheet.find("metadata");
    if (meta != sheet.end()) format = meta->second["format"].asInt();
    if (format < 0 || format > 3) {
        logLine("SpriteFrameCache: sheet format %d is not supported; its frames are skipped", format);
        return 0;
    }
    int added = 0;
    for (const auto& [name, entry] : framesIt->second.asDictionary()) {
        // The first frame to take a name keeps it. This also lets a sheet be loaded again after
        // some of its frames were dropped: only the missing names are added and counted.
        if (frames_.count(name)) continue;
        Rect rect;
        Vec2 offset;
        Size source;
        bool rotated = false;
        if (format == 0) {
            rect = Rect(entry["x"].asFloat(), entry["y"].asFloat(), entry["width"].asFloat(), entry["height"].asFloat());
            offset = Vec2(entry["offsetX"].asFloat(), entry["offsetY"].asFloat());
            source = Size(float(std::abs(entry["originalWidth"].asInt())), float(std::abs(entry["originalHeight"].asInt())));
        } else if (format == 1 || format == 2) {
            rect = rectFromString(entry["frame"].asString());
            offset = pointFromString(entry["offset"].asString());
            source = sizeFromString(entry["sourceSize"].asString());
            rotated = format == 2 && entry["rotated"].asBool();
        } else {
            Size size = sizeFromString(entry["spriteSize"].asString());
            Rect textureRect = rectFromString(entry["textureRect"].asString());
            rect = Rect(textureRect.origin, size.isZero() ? textureRect.size : size);
            offset = pointFromString(entry["spriteOffset"].asString());
            source = sizeFromString(entry["spriteSourceSize"].asString());
            rotated = entry["textureRotated"].asBool();
        }
        // Written as a negated test so that a NaN size is skipped along with a negative one; a
        // zero size passes.
        if (!(rect.size.width >= 0 && rect.size.height >= 0)) continue;
        if (source.isZero()) source = rect.size;
        addSpriteFrame(SpriteFrame::createWithTexture(texture, rect, rotated, offset, source), name);
        ++added;
    }
    return added;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (!frame || frames_.count(name)) return;
    frames_.emplace(name, RefPtr<SpriteFrame>(frame));
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    auto it = frames_.find(name);
    return it == frames_.end() ? nullptr : it->second.get();
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) { frames_.erase(name); }

void SpriteFrameCache::removeSpriteFrames() {
    frames_.clear();
    loadedSheets_.clear();
}

void SpriteFrameCache::removeUnusedSpriteFrames() {
    bool removed = false;
    for (auto it = frames_.begin(); it != frames_.end();) {
        // A count of 1 is the map's own reference, so a frame that anything else holds stays.
        if (it->second->referenceCount() == 1) {
            it = frames_.erase(it);
            removed = true;
        } else {
            ++it;
        }
    }
    // The records do not tell which sheet a frame came from, so one removed frame makes all sheets
    // loadable again.
    if (removed) loadedSheets_.clear();
}

// TextureCache compares these counts with a texture's reference count to tell whether cached
// frames are all that still holds it. Textures without idle frames have no entry.
std::map<const Texture2D*, int> SpriteFrameCache::countIdleFramesByTexture() const {
    std::map<const Texture2D*, int> counts;
    for (const auto& [name, frame] : frames_)
        if (frame->referenceCount() == 1) ++counts[frame->getTexture()];
    return counts;
}

void SpriteFrameCache::removeSpriteFramesOn(const Texture2D* texture) {
    std::erase_if(frames_, [texture](const auto& entry) { return entry.second->getTexture() == texture; });
    // The stored texture pointer is only compared, not followed, as the record does not keep the
    // texture alive.
    std::erase_if(loadedSheets_, [texture](const auto& entry) { return entry.second == texture; });
}

bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& plist) const {
    std::string path = FileUtils::instance().fullPathForFilename(plist);
    return loadedSheets_.count(path.empty() ? plist : path) != 0;
}

}  // namespace engine
