#include "zeb/platform/ZebIni.h"

#include <cstdlib>
#include <string_view>

#include "engine/io/FileUtils.h"
#include "zeb/platform/ZebData.h"
#include "zeb/platform/ZebFile.h"
#include "zeb/platform/ZebText.h"

const std::string ZEB_INI_DEFAULT_FILE = "zeb.ini";
const std::string ZEB_INI_DEFAULT_SECTION;

namespace {

// Built on first use, so it is ready even for a caller that runs during static initialization. Map
// nodes do not move, so loading another file leaves earlier references valid.
std::map<std::string, ZebIniSections>& cache() {
    static std::map<std::string, ZebIniSections> files;
    return files;
}

// Lookups return references, so a failed one needs an object that outlives the call.
const std::string& emptyValue() {
    static const std::string empty;
    return empty;
}

bool s_initDone = false;
bool s_unprotectedWarned = false;

// The INI texts (keys, sections, lines) are UTF-8 and file names GBK; messages are composed in
// UTF-8 so both show as written.
void showBox(const char* title, const std::string& text) { zeb_msgBoxUTF8(title, "%s", text.c_str()); }

std::string fileNameUtf8(const std::string& fileName) { return zeb_gbkToUtf8(fileName); }

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Only narrows the view and copies nothing; the result lives as long as the text beneath it.
std::string_view trim(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

// Unlike trim, this keeps CR and LF, so a key passed with a line end will not match a parsed one.
std::string trimSpaceTab(const std::string& key) {
    std::size_t begin = 0;
    std::size_t end = key.size();
    while (begin < end && (key[begin] == ' ' || key[begin] == '\t')) ++begin;
    while (end > begin && (key[end - 1] == ' ' || key[end - 1] == '\t')) --end;
    return key.substr(begin, end - begin);
}

// An empty key never reaches the cache; surrounding spaces and TABs are dropped.
bool prepareKey(const std::string& key, std::string& prepared) {
    prepared = trimSpaceTab(key);
    if (prepared.empty()) {
        zeb_msgBoxUTF8("Error", "%s", "键值不合法,0长度");
        return false;
    }
    return true;
}

// ASCII text has the same bytes in GBK and UTF-8, so such keys skip the conversion.
std::string keyForU8(const std::string& gbkKey) { return zeb_isAscii(gbkKey) ? gbkKey : zeb_gbkToUtf8(gbkKey); }

}  // namespace

void zeb_iniInit() {
    if (s_initDone) return;
    s_initDone = true;
    // Every listed INI file is read once here, so that one that is missing, empty or damaged is
    // named at start-up (a damaged one by the parse error that names its file and line) rather
    // than only by the empty values that a lookup would get later.
    zeb_fileEnumResource([](const std::string& name) {
        if (!zeb_fileIsSuffix(name, ".ini")) return false;
        const engine::ByteBuffer data = zeb_fileGetResourceData(name);
        if (data.empty()) {
            const bool present = engine::FileUtils::instance().isFileExist(zeb_gbkToUtf8(zeb_fileGetResourcePath(name)));
            const std::string folder = fileNameUtf8(zeb_fileGetResourceDir());
            if (present)
                showBox("INI文件是空的", zeb_format("INI文件是空的, %s", fileNameUtf8(name).c_str()));
            else
                showBox("INI文件不存在",
                        zeb_format("INI文件不存在, %s (resource folder %s)", fileNameUtf8(name).c_str(), folder.c_str()));
            return false;
        }
        if (!s_unprotectedWarned && !zeb_cipherIsEncrypted(data)) {
            showBox("INI没有加密编码", zeb_format("INI没有加密编码, %s", fileNameUtf8(name).c_str()));
            s_unprotectedWarned = true;
        }
        zeb_iniReload(name);
        return false;
    });
}

ZebIniSections zeb_iniParse(const engine::ByteBuffer& bytes, const std::string& fileName) {
    ZebIniSections sections;
    std::string current = ZEB_INI_DEFAULT_SECTION;
    // Creating the default section up front makes an empty file parse to one empty section, which
    // differs from the empty map returned for a syntax error.
    ZebIniEntries* entries = &sections[current];  // the current section's (map entries stay put)

    const std::string_view text = bytes.view();
    std::size_t start = 0;
    int lineNumber = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view raw = text.substr(start, end - start);
        start = end + 1;
        // Counted before blank lines and comments are skipped, so reported numbers match those in
        // an editor.
        ++lineNumber;
        if (lineNumber == 1 && raw.size() > 2 && raw.substr(0, 3) == "\xEF\xBB\xBF") raw.remove_prefix(3);

        const std::string_view line = trim(raw);
        if (line.empty() || line.front() == ';' || line.front() == '#') continue;

        // The raw line goes into messages only: it is copied for them alone.
        const auto rawLine = [raw] { return std::string(raw); };
        if (line.front() == '[') {
            // "[]" has length 2 and is refused; "[a]" has length 3 and names section "a".
            if (line.size() <= 2 || line.back() != ']') {
                showBox("非法INI格式", zeb_format("非法INI格式, 文件：%s, 行：%d，内容：\"%s\"",
                                                 fileNameUtf8(fileName).c_str(), lineNumber, rawLine().c_str()));
                // Drops the sections parsed so far as well, so a file is taken whole or not at
                // all.
                return {};
            }
            current.assign(line.substr(1, line.size() - 2));
            // A section named again yields its existing entries, so later keys join the earlier
            // ones.
            entries = &sections[current];
            continue;
        }
        // Only the first "=" splits: "a = b=c" gives key "a" and value "b=c". An empty value is
        // allowed.
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            showBox("非法INI格式", zeb_format("非法INI格式, 文件：%s, 行：%d，内容：\"%s\"",
                                             fileNameUtf8(fileName).c_str(), lineNumber, rawLine().c_str()));
            return {};
        }
        const std::string key(trim(line.substr(0, equals)));
        if (key.empty()) {
            showBox("不合法INI格式", zeb_format("不合法INI格式, line(%d)=\"%s\"", lineNumber, rawLine().c_str()));
            return {};
        }
        // try_emplace leaves an existing entry alone and reports false, which exposes a key
        // repeated within the section, even across two headers of the same name.
        if (!entries->try_emplace(key, trim(line.substr(equals + 1))).second) {
            showBox("重复键key", zeb_format("重复键key, section=%s, key=%s, line(%d)=\"%s\"", current.c_str(),
                                           key.c_str(), lineNumber, rawLine().c_str()));
            return {};
        }
    }
    return sections;
}

bool zeb_iniReload(const std::string& fileName) {
    // Returns true without a cache entry, which is why zeb_iniCacheLoad must search again after
    // loading.
    if (fileName.find("desktop.ini") != std::string::npos) return true;
    engine::ByteBuffer bytes = zeb_fileGetResourceData(fileName);
    if (zeb_cipherIsEncrypted(bytes)) bytes = zeb_cipherDecryptD(bytes);
    // Replaces the old sections even when parsing failed, so reloading a broken file discards its
    // earlier good values. Caching the failure also keeps later lookups from parsing the file
    // again.
    cache()[fileName] = zeb_iniParse(bytes, fileName);
    return true;
}

const std::string& zeb_iniCacheLoad(const std::string& fileName, const std::string& section, const std::string& key) {
    auto file = cache().find(fileName);
    if (file == cache().end()) {
        zeb_iniReload(fileName);
        // The first search gave the end iterator, which does not start pointing at an entry added
        // since.
        file = cache().find(fileName);
    }
    // Reached for names that zeb_iniReload ignores; a missing file is cached as an empty one and
    // gets past this test.
    if (file == cache().end()) {
        showBox("取不到INI文件数据", zeb_format("取不到INI文件数据, file=%s", fileNameUtf8(fileName).c_str()));
        return emptyValue();
    }
    const auto sectionEntry = file->second.find(section);
    if (sectionEntry == file->second.end()) {
        showBox("找不到节section", zeb_format("找不到节section, ini=%s, section=%s", fileNameUtf8(fileName).c_str(),
                                               section.c_str()));
        return emptyValue();
    }
    const auto value = sectionEntry->second.find(key);
    if (value == sectionEntry->second.end()) {
        showBox("找不到键key", zeb_format("找不到键key, ini=%s, section=%s, key=%s", fileNameUtf8(fileName).c_str(),
                                         section.c_str(), key.c_str()));
        return emptyValue();
    }
    return value->second;
}

const std::string& zeb_iniChar(const std::string& key, const std::string& section, const std::string& fileName) {
    std::string prepared;
    if (!prepareKey(key, prepared)) return emptyValue();
    return zeb_iniCacheLoad(fileName, section, prepared);
}

int zeb_iniInt(const std::string& key, const std::string& section, const std::string& fileName) {
    // atoi reads the leading number and ignores the rest, so "12px" gives 12.
    return std::atoi(zeb_iniChar(key, section, fileName).c_str());
}

float zeb_iniFloat(const std::string& key, const std::string& section, const std::string& fileName) {
    return static_cast<float>(std::atof(zeb_iniChar(key, section, fileName).c_str()));
}

const std::string& zeb_iniCharU8(const std::string& key, const std::string& section, const std::string& fileName) {
    // The converted key is a temporary, but the returned reference points at the cached value or
    // the static empty string, not at the key.
    return zeb_iniChar(keyForU8(key), section, fileName);
}

int zeb_iniIntU8(const std::string& key, const std::string& section, const std::string& fileName) {
    return zeb_iniInt(keyForU8(key), section, fileName);
}

float zeb_iniFloatU8(const std::string& key, const std::string& section, const std::string& fileName) {
    return zeb_iniFloat(keyForU8(key), section, fileName);
}

bool zeb_iniDumpToFile(const std::string& fileName) {
    std::string dump;
    auto dumpSection = [&dump](const std::string& name, const ZebIniEntries& entries) {
        dump += "节------" + name + "\r\n\r\n";
        // Entries come out in the map's byte order, not in the order of the INI file.
        for (const auto& [key, value] : entries) dump += key + "=" + value + "\r\n";
        dump += "\r\n";
    };
    for (const auto& [file, sections] : cache()) {
        dump += "文件-----------------------" + file + "\r\n\r\n";
        const auto defaultSection = sections.find(ZEB_INI_DEFAULT_SECTION);
        // Absent for a file whose parse failed, since that is cached without sections.
        if (defaultSection != sections.end()) dumpSection(defaultSection->first, defaultSection->second);
        for (const auto& [name, entries] : sections) {
            if (name != ZEB_INI_DEFAULT_SECTION) dumpSection(name, entries);
        }
        dump += "\r\n\r\n";
    }
    return zeb_fileWrite(fileName, dump);
}

void zeb_iniResetForTests() {
    s_initDone = false;
    s_unprotectedWarned = false;
    cache().clear();
}
