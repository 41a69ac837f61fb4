#pragma once
// Sprite-sheet records: which sheet holds a picture, how big it is and where it sits on the
// design canvas (the "pack"), and the loading of sheets into the engine's caches on demand.
//
// Artwork is drawn on a canvas and exported as canvas-sized pictures; the sheet packer trims
// their margins. From one frame entry X of a sheet (trimmed rectangle R of w x h, offset O of
// the trimmed centre from the untrimmed centre, untrimmed source size S) two pictures are known:
//   X        size S,     canvas position (S.width / 2, S.height / 2)
//   X + "1"  size w x h, canvas position (S.width / 2 + O.x, S.height / 2 + O.y)
// the second being the ".png1" picture of a "btn.png" frame: the trimmed piece placed where the
// designer put it. Positions are design units, y up, origin at the canvas's lower left.
//
// Every table keeps the first record given for a name; later ones are ignored. Names and sheet
// paths are narrow framework (GBK) strings; they are converted to UTF-8 for the engine, and
// frame names read from a sheet are converted back. Main thread only.

#include <functional>
#include <string>

#include "engine/base/Geometry.h"

namespace engine {
class Node;
class PlistValue;
class Texture2D;
}  // namespace engine

// The plist record of a picture that is a file of its own, not a frame of a sheet (GBK for
// "物理文件（无对应plist）").
#define ZEB_GATE_PHYSICAL_FILE "\xce\xef\xc0\xed\xce\xc4\xbc\xfe\xa3\xa8\xce\xde\xb6\xd4\xd3\xa6plist\xa3\xa9"

// ---- Sheets --------------------------------------------------------------------------------
//
// A sheet is a property list with a "frames" dictionary and an optional "metadata" dictionary
// whose integer "format" (0 without metadata) picks the layout of a frame entry:
//   0     "x", "y", "width", "height", "offsetX", "offsetY", "originalWidth", "originalHeight"
//   1, 2  "frame" "{{x,y},{w,h}}", "offset" "{x,y}", "sourceSize" "{w,h}"; 2 adds "rotated"
// Other formats give no records and no frames (silently). Entries whose numbers are not finite
// or whose sizes are negative are skipped, with one log line per sheet.
//
// Texture of a sheet: "metadata"/"textureFileName" relative to the sheet, else the sheet's path
// with its last extension replaced by ".png".

// Takes the records of every frame of a sheet not yet parsed, without creating frames or loading
// the texture. The sheet counts as parsed once it was read and had "frames"; a sheet that is
// missing or damaged (one log line) or has no "frames" (quietly: the resource scan meets other
// property lists too) is tried again next time.
void zeb_gateParsePlist(const std::string& sheet);

// zeb_gateParsePlist, then, when the sheet is not yet compiled: loads its texture into the
// engine's texture cache and adds records and sprite frames for every frame (X with its offset
// and untrimmed size, X + "1" with offset zero and its trimmed size). A pair whose two names are
// both in the sprite-frame cache already is left alone. The sheet counts as compiled when its
// texture loaded and it had "frames"; a missing or damaged sheet, one without "frames" and a
// texture that does not load each give one log line. The empty name does nothing.
void zeb_gateCompilePlist(const std::string& sheet);
// The same; the texture name is not used (the texture is always the sheet's own, as above).
void zeb_gateCompilePlist(const std::string& sheet, const std::string& texture);
// Compiles the sheet named by the picture's plist record, unless the record is the physical-file
// marker. A picture without a record compiles the empty name, which loads nothing.
void zeb_gateCompilePlistForPng1(const std::string& name);

// Whether the sheet has been parsed / compiled.
bool zeb_gateIsPlistParsed(const std::string& sheet);
bool zeb_gateIsPlistCompiled(const std::string& sheet);
// Forgets which sheets have been compiled (the framework's cache purge calls it before the
// engine's caches are purged), so they are compiled again on next use. Records stay.
void zeb_gateClearCompiledPlists();
// The engine's texture cache let go of the texture under `textureKey` (its full path), and of
// the sprite frames on it: the sheets on that texture count as not compiled any more, so they
// are compiled again on next use. Records stay.
void zeb_gateForgetTexture(const std::string& textureKey);

// The records of an already-read sheet top value, as zeb_gateParsePlist takes them; with a
// texture also its sprite frames, as zeb_gateCompilePlist adds them. Marks nothing. Returns
// whether the value had a "frames" dictionary.
bool zeb_gateTakePlistRecords(const engine::PlistValue& top, const std::string& sheet,
                              engine::Texture2D* texture = nullptr);

// ---- Records -------------------------------------------------------------------------------

// The sheet (path) that holds the picture, ZEB_GATE_PHYSICAL_FILE, or "" when unknown.
void zeb_gateAddPlistRecordOfPng1(const std::string& name, const std::string& sheet);
std::string zeb_gateGetPlistForPng1(const std::string& name);

// Size in points. An unknown name shows the message box "找不到大小" / "png1=<name>" and gives
// a zero size.
void zeb_gateAddSizeRecordOfPng1(const std::string& name, const engine::Size& size);
engine::Size zeb_gateGetSizeOfPng1(const std::string& name);

// Position on the design canvas; (0, 0) for an unknown name.
void zeb_gateAddPositionRecordOfPng1(const std::string& name, const engine::Vec2& position);
engine::Vec2 zeb_positionOfPng1InPack(const std::string& name);

// ---- Placement -----------------------------------------------------------------------------
//
// The screen position of a picture (zeb_gateGetPositionOfPng1InScreen) is in zeb/ZebScreen.h.

// nodeA's position plus (canvas position of B - canvas position of A): where B goes to keep its
// designed placement relative to A. When nodeB is given it is moved there.
engine::Vec2 zeb_gatePositionRelateTo(const std::string& nameA, engine::Node* nodeA, const std::string& nameB,
                                      engine::Node* nodeB = nullptr);

// ---- Caches --------------------------------------------------------------------------------

// Megabytes held by all loaded textures: the sum of width × height × bits per pixel ÷ 8 bytes.
float zeb_gateGetMemoryUsage();
// Forgets which sprite sheets have been compiled, then purges the engine's caches.
void zeb_gatePurgeCachedData();

// ---- Start-up scan -------------------------------------------------------------------------

// Indexes one name of the resource list: a ".plist" sheet is parsed; a ".png" picture whose name
// has no "._" gets the physical-file marker as its plist record (suffixes in any letter case).
// Returns false, so as a zeb_fileEnumResource callback it never stops the enumeration.
bool zeb_gateIndexResource(const std::string& name);

// ---- Engine hooks --------------------------------------------------------------------------

// Installs (or, with an empty function, removes) the loaders the engine's sprite-frame cache
// hands its add-frames-from-plist requests to: the plist alone, and the plist with a texture
// name. The framework's start-up installs the two forms of zeb_gateCompilePlist.
void zeb_setComilePlistFunc(std::function<void(const std::string& plist)> function);
void zeb_setComilePlistTextureFunc(std::function<void(const std::string& plist, const std::string& texture)> function);

// ---- Tests ---------------------------------------------------------------------------------

// Forgets every record and both sets of sheet names (the engine's caches are left alone).
void zeb_gateResetRecordsForTests();
