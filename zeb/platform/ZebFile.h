#pragma once
// Files of the framework: the resource and save directories, reading and writing files, and the
// resource list.
//
// Every path here is a narrow GBK string; it is converted to UTF-8 right before each engine or
// C library call. Main thread only.

#include <functional>
#include <string>

#include "engine/base/ByteBuffer.h"

// ---- Directories and paths ------------------------------------------------------------------

// The first of the engine's resource search paths (ends with '/'), cached once known.
std::string zeb_fileGetResourceDir();
// The engine's writable path (ends with '/'), cached once known.
std::string zeb_fileGetSaveDir();
// Forgets both cached directories, so the next call asks the engine again (after its paths
// changed, and between tests).
void zeb_fileClearDirCache();

// The resource directory followed directly by the name (no separator added).
std::string zeb_fileGetResourcePath(const std::string& name);
std::string zeb_fileGetResourceFile(const std::string& name);
// The save directory followed directly by the name.
std::string zeb_fileGetSavePath(const std::string& name);
std::string zeb_fileGetSaveFile(const std::string& name);

// ---- Reading ---------------------------------------------------------------------------------
//
// Whole files; empty when missing. A name that climbs out of its directory with ".." is refused
// (empty result, one log line).

engine::ByteBuffer zeb_fileGetResourceData(const std::string& name);
std::string zeb_fileGetResourceString(const std::string& name);
engine::ByteBuffer zeb_fileGetSaveData(const std::string& name);
std::string zeb_fileGetSaveString(const std::string& name);

// ---- Writing ---------------------------------------------------------------------------------

// Writes the bytes to the file (created or truncated). An absolute path is used as it is, any
// other is taken relative to the save directory. True only when every byte was written and the
// file closed cleanly; writing 0 bytes makes an empty file.
bool zeb_fileWrite(const std::string& path, const void* data, std::size_t length);
bool zeb_fileWrite(const std::string& path, const engine::ByteBuffer& data);
bool zeb_fileWrite(const std::string& path, const std::string& data);

// ---- Tests -----------------------------------------------------------------------------------

// True when the suffix is at least 2 characters, starts with ".", is not longer than the name
// and matches its end (ASCII letters in either case).
bool zeb_fileIsSuffix(const std::string& name, const std::string& suffix);
// True for the same buffer or two null buffers, false for different sizes, else byte equality.
bool zeb_fileIsDataEquals(const engine::ByteBuffer* a, const engine::ByteBuffer* b);

// ---- Resource list ---------------------------------------------------------------------------
//
// Packaged resources cannot be listed, so the build ships the list as the resource
// "zebfiles.dat": a zlib stream of text with one resource path per line (LF), relative to the
// resource root.

// Called with each resource name; returning true stops the enumeration.
using ZebResourceCallback = std::function<bool(const std::string& name)>;

// Lists the resource root ("" or "."): calls the callback with every non-empty line of the
// resource list, in order. True when the callback stopped it; false at the end of the list, for
// any other directory (without calling the callback) and when the list is missing or damaged.
bool zeb_osEnumResources(const std::string& directory, const ZebResourceCallback& callback);
// zeb_osEnumResources of the root.
bool zeb_fileEnumResource(const ZebResourceCallback& callback);
// Whether the resource list is in the resource folder (it may still be damaged; listing it
// then logs the damage with the list's path).
bool zeb_fileHasResourceList();
// What keeps the resource list from naming any resource, as words that follow its name ("is not
// in the resource folder", "is empty", "is damaged (truncated data)", "lists no resources"), or
// an empty text when it lists resources.
std::string zeb_fileResourceListProblem();

// Does nothing on this platform.
void zeb_osMakeSurePathExistWin32Only(const std::string& path);
