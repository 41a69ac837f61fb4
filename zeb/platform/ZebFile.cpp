#include "zeb/platform/ZebFile.h"

#include <cstdio>
#include <cstring>

#include "engine/io/FileUtils.h"
#include "engine/io/Inflate.h"
#include "zeb/platform/ZebText.h"

namespace {

// Empty doubles as "not known yet": while the engine has no search path, this stays empty and the
// next call asks again.
std::string s_resourceDir;
std::string s_saveDir;

constexpr const char* kResourceList = "zebfiles.dat";

// Reads a whole file under a directory, refusing names that climb out of it.
engine::ByteBuffer readUnder(const std::string& directory, const std::string& name) {
    // The check works on UTF-8 because the second byte of a GBK character can equal a backslash;
    // after conversion a separator byte is a real separator.
    const std::string utf8Name = zeb_gbkToUtf8(name);
    if (!engine::FileUtils::isContainedName(utf8Name)) {
        __ZEBUTF8LOG(__FILE__, __LINE__)("file name leaves its folder, not read: %s", utf8Name.c_str());
        return {};
    }
    // Directory and name are joined while both are GBK, then converted once as a whole.
    return engine::FileUtils::instance().getDataFromFile(zeb_gbkToUtf8(directory + name));
}

bool asciiEqualNoCase(char a, char b) {
    // Folds only A to Z, independent of the locale: 'I' becomes 'i', while bytes outside that
    // range must match exactly.
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(a) == lower(b);
}

}  // namespace

// ---- Directories and paths ------------------------------------------------------------------

std::string zeb_fileGetResourceDir() {
    if (s_resourceDir.empty()) {
        // Only the first search path counts; files that exist solely under a later one are not
        // found through this directory.
        const auto& paths = engine::FileUtils::instance().getSearchPaths();
        if (!paths.empty()) s_resourceDir = zeb_utf8ToGbk(paths.front());
    }
    return s_resourceDir;
}

std::string zeb_fileGetSaveDir() {
    if (s_saveDir.empty()) s_saveDir = zeb_utf8ToGbk(engine::FileUtils::instance().getWritablePath());
    return s_saveDir;
}

void zeb_fileClearDirCache() {
    s_resourceDir.clear();
    s_saveDir.clear();
}

std::string zeb_fileGetResourcePath(const std::string& name) { return zeb_fileGetResourceDir() + name; }
std::string zeb_fileGetResourceFile(const std::string& name) { return zeb_fileGetResourcePath(name); }
std::string zeb_fileGetSavePath(const std::string& name) { return zeb_fileGetSaveDir() + name; }
std::string zeb_fileGetSaveFile(const std::string& name) { return zeb_fileGetSavePath(name); }

// ---- Reading ---------------------------------------------------------------------------------

engine::ByteBuffer zeb_fileGetResourceData(const std::string& name) {
    return readUnder(zeb_fileGetResourceDir(), name);
}

std::string zeb_fileGetResourceString(const std::string& name) { return zeb_fileGetResourceData(name).toString(); }

engine::ByteBuffer zeb_fileGetSaveData(const std::string& name) { return readUnder(zeb_fileGetSaveDir(), name); }

std::string zeb_fileGetSaveString(const std::string& name) { return zeb_fileGetSaveData(name).toString(); }

// ---- Writing ---------------------------------------------------------------------------------

bool zeb_fileWrite(const std::string& path, const void* data, std::size_t length) {
    // Null is accepted together with length 0, which is how an empty file gets created.
    if (data == nullptr && length > 0) return false;
    std::string utf8Path = zeb_gbkToUtf8(path);
    // The original GBK path is appended to the GBK save directory, not the converted copy; mixing
    // the encodings would garble the result.
    if (!engine::FileUtils::isAbsolutePath(utf8Path)) utf8Path = zeb_gbkToUtf8(zeb_fileGetSaveDir() + path);
    // Binary mode stores line ends exactly as given. Opening already truncates, so the former
    // content is gone even if the write then fails.
    std::FILE* file = std::fopen(utf8Path.c_str(), "wb");
    if (file == nullptr) return false;
    const std::size_t written = length > 0 ? std::fwrite(data, 1, length, file) : 0;
    // A write the C library buffered can still fail when the file is closed.
    const bool closed = std::fclose(file) == 0;
    return written == length && closed;
}

bool zeb_fileWrite(const std::string& path, const engine::ByteBuffer& data) {
    return zeb_fileWrite(path, data.data(), data.size());
}

bool zeb_fileWrite(const std::string& path, const std::string& data) {
    return zeb_fileWrite(path, data.data(), data.size());
}

// ---- Tests -----------------------------------------------------------------------------------

bool zeb_fileIsSuffix(const std::string& name, const std::string& suffix) {
    // The length test also keeps the unsigned subtraction below from wrapping. For "a.ini" and
    // ".ini" the comparison starts at 5 - 4 = 1.
    if (suffix.size() < 2 || suffix[0] != '.' || suffix.size() > name.size()) return false;
    const std::size_t start = name.size() - suffix.size();
    for (std::size_t i = 0; i < suffix.size(); ++i) {
        if (!asciiEqualNoCase(name[start + i], suffix[i])) return false;
    }
    return true;
}

bool zeb_fileIsDataEquals(const engine::ByteBuffer* a, const engine::ByteBuffer* b) {
    if (a == b) return true;
    if (a == nullptr || b == nullptr) return false;
    if (a->size() != b->size()) return false;
    // memcmp needs valid pointers even for zero bytes, so two empty buffers are settled before it
    // is called.
    return a->empty() || std::memcmp(a->data(), b->data(), a->size()) == 0;
}

// ---- Resource list ---------------------------------------------------------------------------

namespace {

// The inflated resource list, or empty with the reason in `problem`: what is wrong with the file,
// said after its name ("is empty", "is damaged (truncated data)").
engine::ByteBuffer readResourceList(std::string& problem) {
    engine::ByteBuffer list;
    if (!zeb_fileHasResourceList()) {
        problem = "is not in the resource folder";
        return list;
    }
    const engine::ByteBuffer packed = zeb_fileGetResourceData(kResourceList);
    if (packed.empty()) {
        problem = "is empty";
        return list;
    }
    std::string failure;
    if (!engine::inflateMemory(packed.data(), packed.size(), list, engine::kInflateMaxOutput, &failure))
        problem = "is damaged (" + failure + ")";
    return list;
}

// Calls `visit` with every non-empty line of `list` until it returns true; returns whether it did.
bool visitLines(const engine::ByteBuffer& list, const ZebResourceCallback& visit) {
    const std::string_view text = list.view();
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        if (end > start && visit(std::string(text.substr(start, end - start)))) return true;
        start = end + 1;
    }
    return false;
}

}  // namespace

bool zeb_osEnumResources(const std::string& directory, const ZebResourceCallback& callback) {
    if (!directory.empty() && directory != ".") return false;
    if (!callback) return false;
    std::string problem;
    const engine::ByteBuffer list = readResourceList(problem);
    if (!problem.empty()) {
        if (zeb_fileHasResourceList()) {
            const std::string path = zeb_gbkToUtf8(zeb_fileGetResourcePath(kResourceList));
            __ZEBUTF8LOG(__FILE__, __LINE__)("resource list %s %s; no resources listed", path.c_str(), problem.c_str());
        }
        return false;
    }
    return visitLines(list, callback);
}

std::string zeb_fileResourceListProblem() {
    std::string problem;
    const engine::ByteBuffer list = readResourceList(problem);
    if (problem.empty() && !visitLines(list, [](const std::string&) { return true; })) problem = "lists no resources";
    return problem;
}

bool zeb_fileEnumResource(const ZebResourceCallback& callback) { return zeb_osEnumResources("", callback); }

bool zeb_fileHasResourceList() {
    return engine::FileUtils::instance().isFileExist(zeb_gbkToUtf8(zeb_fileGetResourcePath(kResourceList)));
}

void zeb_osMakeSurePathExistWin32Only(const std::string&) {}
