#pragma once
// Named sprite frames, mostly from sheet descriptions (property lists with a "frames" dictionary
// and an optional "metadata" dictionary whose "format" picks the layout of each frame entry).
//
// Two hooks can take over sheet loading: while the plist hook is set, every request to add the
// frames of a plist goes to it instead of being loaded here; while the plist-with-texture hook is
// set, the same holds for the requests that also name a texture. A request made from inside a
// hook is loaded here, so a hook may fall back on the engine's own loading.

#include <functional>
#include <map>
#include <string>

#include "engine/base/Ref.h"
#include "engine/io/PlistReader.h"

namespace engine {

class SpriteFrame;
class Texture2D;

class SpriteFrameCache {
public:
    using PlistHook = std::function<void(const std::string& plist)>;
    using PlistTextureHook = std::function<void(const std::string& plist, const std::string& textureFile)>;

    static SpriteFrameCache& instance();

    void setPlistLoadHook(PlistHook hook) { plistHook_ = std::move(hook); }
    void setPlistWithTextureLoadHook(PlistTextureHook hook) { plistTextureHook_ = std::move(hook); }
    bool hasPlistLoadHook() const { return bool(plistHook_); }
    bool hasPlistWithTextureLoadHook() const { return bool(plistTextureHook_); }

    /// Adds the frames of a sheet. The texture is the sheet's "metadata"/"textureFileName"
    /// (relative to the sheet), else the sheet's name with ".png" for its extension. A sheet
    /// already loaded is not loaded again. Problems are reported in one line; nothing is added.
    void addSpriteFramesWithFile(const std::string& plist);
    /// The same with the texture named by the caller.
    void addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile);
    /// Adds the frames of a sheet's top dictionary on `texture`; returns how many were added.
    int addSpriteFramesWithDictionary(const PlistDictionary& sheet, Texture2D* texture);

    /// Adds one frame under `name`; a name already present keeps its frame.
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    /// The frame of `name`, or null.
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;
    bool hasSpriteFrame(const std::string& name) const { return frames_.count(name) != 0; }
    void removeSpriteFrameByName(const std::string& name);
    /// Forgets every frame and every loaded sheet.
    void removeSpriteFrames();
    /// Forgets the frames that nothing but the cache holds.
    void removeUnusedSpriteFrames();
    /// The frames that nothing but the cache holds, counted by the texture they are on.
    std::map<const Texture2D*, int> countIdleFramesByTexture() const;
    /// Forgets every frame on `texture`, and the sheets this cache loaded onto it (they load
    /// again on the next request).
    void removeSpriteFramesOn(const Texture2D* texture);
    /// Whether this cache loaded the sheet itself.
    bool isSpriteFramesWithFileLoaded(const std::string& plist) const;
    std::size_t getSpriteFrameCount() const { return frames_.size(); }

private:
    SpriteFrameCache() = default;
    bool loadSheet(const std::string& plist, const std::string& textureFile);

    std::map<std::string, RefPtr<SpriteFrame>> frames_;
    std::map<std::string, const Texture2D*> loadedSheets_;  // sheet path -> its texture (not held)
    PlistHook plistHook_;
    PlistTextureHook plistTextureHook_;
    int hookDepth_ = 0;
};

}  // namespace engine
