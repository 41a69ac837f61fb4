/*
 * Turns sprite-sheet property lists into lookup tables (owning sheet, size, canvas position) and,
 * on demand, into engine sprite frames. Parsing a sheet fills the tables only; compiling also
 * loads the texture and makes a pass that adds the frames. Both go through one record-taking
 * routine, which first reduces each supported sheet format to a common entry form. The module's
 * own state is one static set of tables, which also remembers the sheets already parsed or
 * compiled. A compiled mark has to go when the texture or its frames leave the engine's caches,
 * since a marked sheet is not loaded again.
 */
#include "zeb/platform/ZebSheet.h"

#include <cmath>
#include <map>
#include <set>

#include "engine/io/FileUtils.h"
#include "engine/io/PlistReader.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/runtime/SceneRunner.h"
#include "engine/scene/Node.h"
#include "zeb/platform/ZebFile.h"
#include "zeb/platform/ZebText.h"

namespace {

// GBK "找不到大小", the title of the box for a size lookup of an unknown picture.
constexpr const char* kSizeNotFoundTitle = "\xd5\xd2\xb2\xbb\xb5\xbd\xb4\xf3\xd0\xa1";

// Keys are GBK names as callers pass them, not the engine's UTF-8 ones. The first three maps are
// filled with emplace, so a record never changes once made. A sheet enters parsed before it can
// enter compiled; clearing compiled leaves parsed and the records alone.
struct Tables {
    std::map<std::string, std::string> plists;
    std::map<std::string, engine::Size> sizes;
    std::map<std::string, engine::Vec2> positions;
    std::set<std::string> parsed;
    std::map<std::string, std::string> compiled;  // sheet -> the texture cache's key of its texture
};

// Built on the first call, so a caller running during static initialisation still finds the tables
// constructed.
Tables& tables() {
    static Tables t;
    return t;
}

// ASCII text has the same bytes in GBK and UTF-8, so most plain file names skip the conversion.
std::string toEngine(const std::string& gbk) { return zeb_isAscii(gbk) ? gbk : zeb_gbkToUtf8(gbk); }
std::string fromEngine(const std::string& utf8) { return zeb_isAscii(utf8) ? utf8 : zeb_utf8ToGbk(utf8); }

// One frame entry in the common form of every sheet format.
struct FrameEntry {
    engine::Rect rect;    // trimmed rectangle in the texture (pixels from its top-left)
    engine::Vec2 offset;  // trimmed centre minus untrimmed centre (y up)
    engine::Size source;  // untrimmed size
    bool rotated = false;
};

// Fills out from either layout and returns whether its numbers can be used. On false, out may be
// partly or wholly written, so the caller must drop it.
bool readEntry(int format, const engine::PlistValue& entry, FrameEntry& out) {
    if (format == 0) {
        out.rect = engine::Rect(entry["x"].asFloat(), entry["y"].asFloat(), entry["width"].asFloat(),
                                entry["height"].asFloat());
        out.offset = engine::Vec2(entry["offsetX"].asFloat(), entry["offsetY"].asFloat());
        // asInt saturates, so the absolute value is taken in floating point.
        out.source = engine::Size(std::fabs(float(entry["originalWidth"].asInt())),
                                  std::fabs(float(entry["originalHeight"].asInt())));
        out.rotated = false;
    } else {
        out.rect = engine::rectFromString(entry["frame"].asString());
        out.offset = engine::pointFromString(entry["offset"].asString());
        out.source = engine::sizeFromString(entry["sourceSize"].asString());
        // Format 1 shares the string layout but has no rotation, so a "rotated" key found there is
        // ignored.
        out.rotated = format == 2 && entry["rotated"].asBool();
    }
    // All eight numbers are tested before use: one NaN or infinity would otherwise reach the size
    // and position records, which cannot be replaced later.
    const float numbers[] = {out.rect.origin.x, out.rect.origin.y, out.rect.size.width, out.rect.size.height,
                             out.offset.x,      out.offset.y,      out.source.width,    out.source.height};
    for (float n : numbers)
        if (!std::isfinite(n)) return false;
    // Zero sizes pass, so an empty picture still gets its records. Offsets may be negative and are
    // not tested here.
    return out.rect.size.width >= 0 && out.rect.size.height >= 0 && out.source.width >= 0 && out.source.height >= 0;
}

// Keeps the trailing slash so a file name can be appended directly: "ui/btn.plist" gives "ui/".
// Without a slash the result is empty and the appended name stays relative.
std::string directoryOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string withPngExtension(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    // A dot before the last slash belongs to a directory: "ui.v2/btn" becomes "ui.v2/btn.png", not
    // "ui.png". Otherwise only the last extension goes, so "a.b.plist" becomes "a.b.png".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + ".png";
    return path.substr(0, dot) + ".png";
}

// The sheet's top value, or None (logged) when it cannot be read.
engine::PlistValue readSheet(const std::string& sheet) { return engine::PlistReader::readFile(toEngine(sheet)); }

// Parsing meets every property list of the resources (particle descriptions too) and passes over
// those without frames quietly; a sheet asked for by name must have them.
bool hasFrames(const engine::PlistValue& top, const std::string& sheet, bool report) {
    const engine::PlistValue* frames = top.find("frames");
    if (frames && frames->isDictionary()) return true;
    if (report) __ZEBLOG(__FILE__, __LINE__)("sheet has no \"frames\" dictionary, no frames added: %s", sheet.c_str());
    return false;
}

// The texture file of a sheet (engine path, UTF-8).
std::string texturePathOf(const engine::PlistValue& top, const std::string& sheetEngineName) {
    // The texture is looked for beside the resolved sheet: with the sheet at "/res/ui/btn.plist",
    // a texture named "t.png" becomes "/res/ui/t.png". If the lookup finds nothing, the given name
    // serves as the base.
    std::string path = engine::FileUtils::instance().fullPathForFilename(sheetEngineName);
    if (path.empty()) path = sheetEngineName;
    const std::string named = top["metadata"]["textureFileName"].asString();
    if (named.empty()) return withPngExtension(path);
    return engine::FileUtils::isAbsolutePath(named) ? named : directoryOf(path) + named;
}

}  // namespace

// ---- Sheets --------------------------------------------------------------------------------

namespace {

// Takes the records (and with a texture the frames) of a sheet that has "frames"; returns the
// number of entries skipped for unusable numbers.
int takeRecords(const engine::PlistValue& top, const std::string& sheet, engine::Texture2D* texture) {
    // The pointer is used below without a test: callers must have checked that "frames" exists and
    // is a dictionary.
    const engine::PlistValue* frames = top.find("frames");
    const engine::PlistValue* metadata = top.find("metadata");
    const int format = metadata ? (*metadata)["format"].asInt() : 0;
    // Returning 0 is no failure signal. The callers carry on and still mark the sheet, so an
    // unsupported format is not read again on each parse request.
    if (format < 0 || format > 2) return 0;

    engine::SpriteFrameCache& cache = engine::SpriteFrameCache::instance();
    int skipped = 0;
    for (const auto& [engineName, entry] : frames->asDictionary()) {
        FrameEntry frame;
        if (!readEntry(format, entry, frame)) {
            ++skipped;
            continue;
        }
        const std::string engineName1 = engineName + "1";
        // A pair is passed over only when both names are cached; if one is missing, both are
        // added. This also skips the records, which zeb_gateCompilePlist has by then taken in a
        // pass without a texture.
        if (texture && cache.hasSpriteFrame(engineName) && cache.hasSpriteFrame(engineName1)) continue;

        // The engine's frame cache is keyed by the UTF-8 name, the record tables by the GBK one,
        // so both forms are needed.
        const std::string name = fromEngine(engineName);
        const std::string name1 = name + "1";
        const engine::Size& s = frame.source;
        const engine::Size trimmed = frame.rect.size;
        zeb_gateAddPlistRecordOfPng1(name, sheet);
        zeb_gateAddPlistRecordOfPng1(name1, sheet);
        zeb_gateAddSizeRecordOfPng1(name, s);
        zeb_gateAddSizeRecordOfPng1(name1, trimmed);
        // For a source of 100 x 80, a trimmed size of 40 x 20 and an offset of (10, -5), X gets
        // position (50, 40) and X + "1" gets (60, 35).
        zeb_gateAddPositionRecordOfPng1(name, engine::Vec2(s.width / 2, s.height / 2));
        zeb_gateAddPositionRecordOfPng1(name1, engine::Vec2(s.width / 2 + frame.offset.x, s.height / 2 + frame.offset.y));

        if (texture) {
            cache.addSpriteFrame(
                engine::SpriteFrame::createWithTexture(texture, frame.rect, frame.rotated, frame.offset, s), engineName);
            // The trimmed picture is centred on itself, so its frame carries no offset; the shift
            // from the canvas centre lives in its position record instead. Giving it the offset
            // here as well would count the shift twice.
            cache.addSpriteFrame(
                engine::SpriteFrame::createWithTexture(texture, frame.rect, frame.rotated, engine::Vec2(), trimmed),
                engineName1);
        }
    }
    return skipped;
}

void reportSkipped(const std::string& sheet, int skipped) {
    if (skipped > 0)
        __ZEBLOG(__FILE__, __LINE__)("sheet %s: %d frame entries with unusable numbers skipped", sheet.c_str(), skipped);
}

}  // namespace

bool zeb_gateTakePlistRecords(const engine::PlistValue& top, const std::string& sheet, engine::Texture2D* texture) {
    const engine::PlistValue* frames = top.find("frames");
    if (!frames || !frames->isDictionary()) return false;
    reportSkipped(sheet, takeRecords(top, sheet, texture));
    return true;
}

void zeb_gateParsePlist(const std::string& sheet) {
    if (sheet.empty() || tables().parsed.count(sheet)) return;
    const engine::PlistValue top = readSheet(sheet);
    // Leaving before the insert below keeps the sheet unmarked, so a later call reads it again.
    if (top.isNone() || !hasFrames(top, sheet, false)) return;
    reportSkipped(sheet, takeRecords(top, sheet, nullptr));
    tables().parsed.insert(sheet);
}

void zeb_gateCompilePlist(const std::string& sheet) {
    // Parsing and compiling share one reading of the sheet, so a bad sheet is reported once.
    if (sheet.empty()) return;
    // Remembered up front because it decides whether the record-only pass is needed. A sheet that
    // is parsed but not compiled is still read again, as its entries are not kept.
    const bool parsed = tables().parsed.count(sheet) != 0;
    if (parsed && tables().compiled.count(sheet)) return;
    const engine::PlistValue top = readSheet(sheet);
    if (top.isNone() || !hasFrames(top, sheet, true)) return;
    int skipped = 0;
    if (!parsed) {
        // Records are taken before the texture is tried, so sizes and positions are known even if
        // the image then fails to load.
        skipped = takeRecords(top, sheet, nullptr);
        tables().parsed.insert(sheet);
    }
    if (tables().compiled.count(sheet)) {
        reportSkipped(sheet, skipped);
        return;
    }
    const std::string texturePath = texturePathOf(top, toEngine(sheet));
    engine::Texture2D* texture = engine::TextureCache::instance().addImage(texturePath);
    if (!texture) {
        reportSkipped(sheet, skipped);
        __ZEBUTF8LOG(__FILE__, __LINE__)("sheet texture did not load, frames not added: %s", texturePath.c_str());
        return;
    }
    // Second pass over the same entries: emplace leaves existing records as they are, and this
    // time the frames are added.
    const int skippedWithFrames = takeRecords(top, sheet, texture);
    // Both passes meet the same bad entries, so the larger count is reported, not the sum: 3 and 3
    // give 3. For a sheet parsed earlier the first count is 0 and the second one stands.
    reportSkipped(sheet, skipped > skippedWithFrames ? skipped : skippedWithFrames);
    // Stores the path the texture itself reports, not the one requested, because
    // zeb_gateForgetTexture compares against the cache's key.
    tables().compiled.emplace(sheet, texture->getPath());
}

void zeb_gateCompilePlist(const std::string& sheet, const std::string& /*texture*/) { zeb_gateCompilePlist(sheet); }

void zeb_gateCompilePlistForPng1(const std::string& name) {
    const std::string sheet = zeb_gateGetPlistForPng1(name);
    // The marker is not a path; passed on, it would be read as a sheet and logged as missing.
    if (sheet == ZEB_GATE_PHYSICAL_FILE) return;
    zeb_gateCompilePlist(sheet);
}

bool zeb_gateIsPlistParsed(const std::string& sheet) { return tables().parsed.count(sheet) != 0; }
bool zeb_gateIsPlistCompiled(const std::string& sheet) { return tables().compiled.count(sheet) != 0; }
void zeb_gateClearCompiledPlists() { tables().compiled.clear(); }

void zeb_gateForgetTexture(const std::string& textureKey) {
    // Matches on the stored texture, not the sheet name, so several sheets sharing one texture all
    // lose their mark together.
    std::erase_if(tables().compiled, [&textureKey](const auto& entry) { return entry.second == textureKey; });
}

// ---- Records -------------------------------------------------------------------------------

void zeb_gateAddPlistRecordOfPng1(const std::string& name, const std::string& sheet) {
    // The first record wins: if a name is both a sheet's frame and a separate file, whichever was
    // indexed first decides where the picture comes from.
    tables().plists.emplace(name, sheet);
}

std::string zeb_gateGetPlistForPng1(const std::string& name) {
    // Uses find because operator[] would insert an empty record for an unknown name, and emplace
    // could then never store the real one.
    auto it = tables().plists.find(name);
    return it == tables().plists.end() ? std::string() : it->second;
}

void zeb_gateAddSizeRecordOfPng1(const std::string& name, const engine::Size& size) {
    tables().sizes.emplace(name, size);
}

engine::Size zeb_gateGetSizeOfPng1(const std::string& name) {
    // A miss is not remembered: each lookup of an unknown name shows the box again, until a record
    // is added.
    auto it = tables().sizes.find(name);
    if (it != tables().sizes.end()) return it->second;
    zeb_msgBox(kSizeNotFoundTitle, "png1=%s", name.c_str());
    return engine::Size();
}

void zeb_gateAddPositionRecordOfPng1(const std::string& name, const engine::Vec2& position) {
    tables().positions.emplace(name, position);
}

engine::Vec2 zeb_positionOfPng1InPack(const std::string& name) {
    auto it = tables().positions.find(name);
    return it == tables().positions.end() ? engine::Vec2() : it->second;
}

// ---- Placement -----------------------------------------------------------------------------

engine::Vec2 zeb_gatePositionRelateTo(const std::string& nameA, engine::Node* nodeA, const std::string& nameB,
                                      engine::Node* nodeB) {
    const engine::Vec2 base = nodeA ? nodeA->getPosition() : engine::Vec2();
    // With A at (50, 40) and B at (60, 35) on the canvas and nodeA at (200, 100), B goes to (210,
    // 95). A null nodeA counts as standing at (0, 0), and so does a name without a position record
    // on the canvas.
    const engine::Vec2 position = base + (zeb_positionOfPng1InPack(nameB) - zeb_positionOfPng1InPack(nameA));
    if (nodeB) nodeB->setPosition(position);
    return position;
}

// ---- Caches ------------------------------------------------------------------------------

float zeb_gateGetMemoryUsage() {
    unsigned bytes = 0;
    engine::TextureCache::instance().forEachTexture([&bytes](const std::string&, engine::Texture2D* texture) {
        // Dividing by 8 comes last so that depths below one byte still count: 1024 x 1024 at 4
        // bits is 524288 bytes, or 0.5 in the result.
        bytes += static_cast<unsigned>(texture->getPixelsWide()) * static_cast<unsigned>(texture->getPixelsHigh()) *
                 static_cast<unsigned>(texture->getBitsPerPixel()) / 8u;
    });
    return static_cast<float>(bytes) * (1.0f / 1024) * (1.0f / 1024);
}

void zeb_gatePurgeCachedData() {
    // If the marks outlived the purge, zeb_gateCompilePlist would return early and the purged
    // frames would not come back.
    zeb_gateClearCompiledPlists();
    engine::SceneRunner::instance().purgeCachedData();
}

// ---- Start-up scan -------------------------------------------------------------------------

bool zeb_gateIndexResource(const std::string& name) {
    // For pictures, "._" is looked for anywhere in the name, directories included, not just at the
    // start of the file name.
    if (zeb_fileIsSuffix(name, ".plist"))
        zeb_gateParsePlist(name);
    else if (zeb_fileIsSuffix(name, ".png") && name.find("._") == std::string::npos)
        zeb_gateAddPlistRecordOfPng1(name, ZEB_GATE_PHYSICAL_FILE);
    return false;
}

// ---- Engine hooks --------------------------------------------------------------------------

void zeb_setComilePlistFunc(std::function<void(const std::string& plist)> function) {
    // The function is kept beyond this call, so whatever it captures by reference must live as
    // long as the hook stays installed.
    engine::SpriteFrameCache::instance().setPlistLoadHook(std::move(function));
}

void zeb_setComilePlistTextureFunc(std::function<void(const std::string& plist, const std::string& texture)> function) {
    engine::SpriteFrameCache::instance().setPlistWithTextureLoadHook(std::move(function));
}

// ---- Tests ---------------------------------------------------------------------------------

void zeb_gateResetRecordsForTests() { tables() = Tables(); }
