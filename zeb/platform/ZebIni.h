#pragma once
// INI configuration: files among the resources, parsed on first use into a process-wide cache
// and looked up by file, section and key.
//
// Syntax (one entry per line, lines split at LF, numbered from 1): a UTF-8 byte-order mark on
// the first line is dropped; lines are trimmed of space, TAB, CR and LF; empty lines and lines
// starting with ";" or "#" are skipped; "[name]" starts a section (the name is kept untrimmed,
// and a section named twice is one section); any other line is "key = value", split at the
// first "=", both sides trimmed. Keys before the first header belong to the section "". A key
// must not be empty nor repeat within its section.
//
// Every problem is shown in a message box; lookups then return empty values and the app goes
// on. A file with a syntax error is cached empty (every lookup in it reports a missing section)
// until it is reloaded. Resource INI files are normally protected with the "zeb!" cipher; they
// are decrypted on loading. Main thread only.

#include <map>
#include <string>

#include "engine/base/ByteBuffer.h"

using ZebIniEntries = std::map<std::string, std::string>;
using ZebIniSections = std::map<std::string, ZebIniEntries>;

// "zeb.ini", the framework's default configuration file.
extern const std::string ZEB_INI_DEFAULT_FILE;
// "", the section of the keys before the first header.
extern const std::string ZEB_INI_DEFAULT_SECTION;

// Once per run (later calls do nothing): walks the resource list and loads every INI file (".ini",
// any case) into the cache. Shows a message box for each one that is missing ("INI文件不存在") or
// empty ("INI文件是空的"), one for the first that is not protected by the cipher, and the parse
// error of each that does not parse.
void zeb_iniInit();

// Parses INI bytes into sections. The default section is always present in a parsed file. On
// the first syntax error it shows a message box (naming fileName and the line) and returns an
// empty map.
ZebIniSections zeb_iniParse(const engine::ByteBuffer& bytes, const std::string& fileName);

// (Re)loads one resource INI file into the cache, replacing what was cached for it, and returns
// true. A name that contains "desktop.ini" is ignored. A missing file caches as an empty file.
bool zeb_iniReload(const std::string& fileName);

// The cached value (the file is loaded on first use). A missing file, section or key shows a
// message box and gives an empty string. The reference stays valid until that file is reloaded.
const std::string& zeb_iniCacheLoad(const std::string& fileName, const std::string& section,
                                    const std::string& key);

// Lookups, key first. The key is trimmed of surrounding spaces and TABs; an empty key shows a
// message box and gives an empty value. Int and float values are read with atoi and atof (0 for
// missing or non-numeric values).
const std::string& zeb_iniChar(const std::string& key, const std::string& section = ZEB_INI_DEFAULT_SECTION,
                               const std::string& fileName = ZEB_INI_DEFAULT_FILE);
int zeb_iniInt(const std::string& key, const std::string& section = ZEB_INI_DEFAULT_SECTION,
               const std::string& fileName = ZEB_INI_DEFAULT_FILE);
float zeb_iniFloat(const std::string& key, const std::string& section = ZEB_INI_DEFAULT_SECTION,
                   const std::string& fileName = ZEB_INI_DEFAULT_FILE);

// The same for a key written in GBK (the framework's own texts): a key with non-ASCII bytes is
// converted to UTF-8 before the lookup. Section and file name are used as given.
const std::string& zeb_iniCharU8(const std::string& key, const std::string& section = ZEB_INI_DEFAULT_SECTION,
                                 const std::string& fileName = ZEB_INI_DEFAULT_FILE);
int zeb_iniIntU8(const std::string& key, const std::string& section = ZEB_INI_DEFAULT_SECTION,
                 const std::string& fileName = ZEB_INI_DEFAULT_FILE);
float zeb_iniFloatU8(const std::string& key, const std::string& section = ZEB_INI_DEFAULT_SECTION,
                     const std::string& fileName = ZEB_INI_DEFAULT_FILE);

// Writes a text dump of the whole cache (files and sections in order, CR LF line ends) to the
// named file in the save directory; true when the write succeeded.
bool zeb_iniDumpToFile(const std::string& fileName);

// For tests: back to the state of a new process (the start-up scan not run, no warning given,
// nothing cached). References from earlier lookups are no longer valid.
void zeb_iniResetForTests();
