/*
 * Turns the text of a .fnt file into tables of glyphs, kernings and page pictures, and splits
 * UTF-8 text into code points. A load resolves the path, looks in a map shared by the whole
 * process, and on a miss parses the text and then loads the pictures; the font enters the map only
 * when both steps succeed. Parsing must come first, because it fills the list of page files that
 * picture loading walks. The font holds one reference to each texture it has loaded and gives them
 * back on a reload or when it is destroyed.
 */
#include "engine/render/BitmapFont.h"

#include <cstdlib>
#include <map>

#include "engine/io/FileUtils.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/runtime/Log.h"

namespace engine {

namespace {

std::map<std::string, RefPtr<BitmapFont>>& fontCache() {
    static std::map<std::string, RefPtr<BitmapFont>> cache;
    return cache;
}

/// One "key=value" field of a line; values may be quoted.
struct Field {
    // Both views point into the line being split, so a field must not outlive the text handed to
    // the parser.
    std::string_view key;
    std::string_view value;
};

// The first word becomes the tag, the rest become fields: page id=0 file="a b.png" gives tag page,
// id with 0 and file with a b.png. Quotes are what lets a value contain spaces.
std::vector<Field> splitFields(std::string_view line, std::string_view& tag) {
    std::vector<Field> fields;
    std::size_t i = 0;
    // Counting the carriage return as space lets files with CRLF line ends parse like those with
    // LF.
    auto skipSpace = [&] { while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i; };
    skipSpace();
    std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
    tag = line.substr(start, i - start);
    while (i < line.size()) {
        skipSpace();
        start = i;
        while (i < line.size() && line[i] != '=' && line[i] != ' ' && line[i] != '\t') ++i;
        std::string_view key = line.substr(start, i - start);
        if (i >= line.size() || line[i] != '=') {
            // An empty key here means only trailing space was left; a word without an equals sign
            // is kept with an empty value.
            if (key.empty()) break;
            fields.push_back({key, {}});
            continue;
        }
        ++i;
        std::string_view value;
        if (i < line.size() && line[i] == '"') {
            std::size_t close = line.find('"', i + 1);
            // Without a closing quote the value runs to the end of the line.
            if (close == std::string_view::npos) close = line.size();
            value = line.substr(i + 1, close - i - 1);
            i = close < line.size() ? close + 1 : close;
        } else {
            start = i;
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
            value = line.substr(start, i - start);
        }
        fields.push_back({key, value});
    }
    return fields;
}

// Succeeds only when the whole text is one number, and leaves the output untouched otherwise, so a
// caller's default survives. The copy is needed because strtod wants a terminated string, which a
// view does not promise.
bool number(std::string_view text, double& out) {
    if (text.empty() || text.size() > 32) return false;
    std::string buffer(text);
    char* end = nullptr;
    double v = std::strtod(buffer.c_str(), &end);
    if (end == buffer.c_str() || *end != '\0') return false;
    // Written as a negated range so that NaN, which fails every comparison, is refused too. The
    // bound also keeps the later casts to int in range.
    if (!(v > -1e9 && v < 1e9)) return false;
    out = v;
    return true;
}

// Keeps the slash so a file name can be appended directly: fonts/a.fnt gives fonts/, and a bare
// name gives an empty string.
std::string directoryOf(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

std::vector<std::uint32_t> decodeUtf8(std::string_view text) {
    std::vector<std::uint32_t> out;
    decodeUtf8(text, out);
    return out;
}

void decodeUtf8(std::string_view text, std::vector<std::uint32_t>& out) {
    out.clear();
    // A code point takes at least one byte, so the byte count is always enough room.
    out.reserve(text.size());
    std::size_t i = 0, n = text.size();
    while (i < n) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out.push_back(c);
            ++i;
            continue;
        }
        std::size_t extra;
        std::uint32_t cp;
        // The lead byte's high bits tell how many bytes follow, and its low bits start the value.
        // For C3 A9, one byte follows: 3 shifted left by 6, plus 0x29, gives 0xE9.
        if ((c >> 5) == 6) extra = 1, cp = c & 0x1F;
        else if ((c >> 4) == 14) extra = 2, cp = c & 0x0F;
        else if ((c >> 3) == 30) extra = 3, cp = c & 0x07;
        else extra = 0, cp = 0;
        bool ok = extra > 0 && i + extra <= n - 1;
        for (std::size_t k = 1; ok && k <= extra; ++k) {
            auto cc = static_cast<unsigned char>(text[i + k]);
            if ((cc & 0xC0) != 0x80) ok = false;
            else cp = (cp << 6) | (cc & 0x3F);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            // Only one byte is skipped, so a valid character right after a broken lead survives:
            // E2 41 gives U+FFFD and then A.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += extra + 1;
    }
    return;
}

// The returned pointer is borrowed from the cache; a caller that keeps it across purgeCache needs
// its own reference. Failures are not remembered, so the next call tries the file again.
BitmapFont* BitmapFont::load(const std::string& fntFile) {
    std::string path = FileUtils::instance().fullPathForFilename(fntFile);
    if (path.empty()) {
        logLine("BitmapFont: font \"%s\" not found", fntFile.c_str());
        return nullptr;
    }
    auto& cache = fontCache();
    auto found = cache.find(path);
    if (found != cache.end()) return found->second.get();
    std::string text = FileUtils::instance().getStringFromFile(path);
    RefPtr<BitmapFont> font;
    font.reset(new BitmapFont());
    font->release();  // the RefPtr holds the only reference
    std::string error;
    if (!font->parse(text, directoryOf(path), &error)) {
        logLine("BitmapFont: font \"%s\" is damaged: %s", fntFile.c_str(), error.c_str());
        return nullptr;
    }
    if (!font->loadPages(fntFile)) return nullptr;
    cache[path] = font;
    return font.get();
}

BitmapFont* BitmapFont::createFromText(std::string_view text, const std::string& directory, std::string* error) {
    auto* font = new BitmapFont();
    if (!font->parse(text, directory, error)) {
        delete font;
        return nullptr;
    }
    font->autorelease();
    return font;
}

void BitmapFont::purgeCache() { fontCache().clear(); }

// Lines may come in any order, since the checks between them wait until all are read. Glyphs and
// kernings are added to what is already there, so call it on a new font, as load and
// createFromText do.
bool BitmapFont::parse(std::string_view text, const std::string& directory, std::string* error) {
    auto fail = [&](std::string reason) {
        if (error) *error = std::move(reason);
        return false;
    };
    bool sawCommon = false;
    int declaredPages = -1;
    double declaredChars = -1;
    std::map<int, std::string> pages;
    std::size_t lineNumber = 0;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        ++lineNumber;
        std::string_view tag;
        std::vector<Field> fields = splitFields(line, tag);
        // The first field with the key decides; a missing or malformed number leaves the output as
        // it was, which is how optional values keep their defaults.
        auto get = [&](std::string_view key, double& out) {
            for (const Field& f : fields)
                if (f.key == key) return number(f.value, out);
            return false;
        };
        auto getText = [&](std::string_view key) -> std::string_view {
            for (const Field& f : fields)
                if (f.key == key) return f.value;
            return {};
        };
        if (tag == "info") {
            face_ = std::string(getText("face"));
            double v = 0;
            if (get("size", v)) size_ = float(v);
        } else if (tag == "common") {
            double lh = 0, base = 0, count = 0;
            if (!get("lineHeight", lh) || lh <= 0) return fail("line " + std::to_string(lineNumber) + ": no lineHeight");
            lineHeight_ = float(lh);
            base_ = get("base", base) ? float(base) : float(lh);
            if (get("pages", count)) declaredPages = int(count);
            sawCommon = true;
        } else if (tag == "page") {
            double id = 0;
            std::string_view file = getText("file");
            // The id becomes an index into the page list, so this limit also caps that list at 256
            // entries.
            if (!get("id", id) || id < 0 || id > 255 || file.empty())
                return fail("line " + std::to_string(lineNumber) + ": page without id or file");
            std::string name(file);
            pages[int(id)] = FileUtils::isAbsolutePath(name) ? name : directory + name;
        } else if (tag == "chars") {
            get("count", declaredChars);
        } else if (tag == "char") {
            double id = 0, x = 0, y = 0, w = 0, h = 0, xo = 0, yo = 0, xa = 0, page = 0;
            if (!get("id", id) || id < 0 || id > 0x10FFFF || !get("x", x) || !get("y", y) || !get("width", w) ||
                !get("height", h) || w < 0 || h < 0)
                return fail("line " + std::to_string(lineNumber) + ": char without id, x, y, width or height");
            get("xoffset", xo);
            get("yoffset", yo);
            get("xadvance", xa);
            get("page", page);
            Glyph g;
            g.rect = Rect(float(x), float(y), float(w), float(h));
            g.xOffset = float(xo);
            g.yOffset = float(yo);
            g.xAdvance = float(xa);
            g.page = int(page);
            // For a repeated id the first glyph stays, and it counts once against the declared
            // number of chars; repeated page ids and kerning pairs take the last line instead.
            glyphs_.emplace(std::uint32_t(id), g);
        } else if (tag == "kerning") {
            double first = 0, second = 0, amount = 0;
            // The first code point fills the high 32 bits and the second the low 32, the same key
            // getKerning builds. An incomplete line is skipped without failing the font.
            if (get("first", first) && get("second", second) && get("amount", amount) && first >= 0 && second >= 0)
                kernings_[(std::uint64_t(first) << 32) | std::uint64_t(second)] = float(amount);
        }
    }
    if (!sawCommon) return fail("no \"common\" line");
    if (pages.empty()) return fail("no page");
    if (declaredPages > 0 && int(pages.size()) < declaredPages)
        return fail(std::to_string(declaredPages) + " pages declared, " + std::to_string(pages.size()) + " given");
    if (glyphs_.empty()) return fail("no glyph");
    // A file cut short at a line end parses; the count it declared tells.
    if (declaredChars > static_cast<double>(glyphs_.size()))
        return fail(std::to_string(static_cast<long long>(declaredChars)) + " chars declared, " +
                    std::to_string(glyphs_.size()) + " given");
    // The map is sorted, so its last key is the highest id. Pages 0 and 2 give a list of three
    // with an empty name at 1, which the glyph check below treats as missing.
    int maxPage = pages.rbegin()->first;
    pageFiles_.assign(std::size_t(maxPage) + 1, std::string());
    for (auto& [id, file] : pages) pageFiles_[std::size_t(id)] = file;
    for (auto& [id, g] : glyphs_) {
        if (g.page < 0 || g.page > maxPage || pageFiles_[std::size_t(g.page)].empty())
            return fail("glyph " + std::to_string(id) + " is on page " + std::to_string(g.page) + ", which is missing");
    }
    return true;
}

bool BitmapFont::loadPages(const std::string& fntFile) {
    for (Texture2D* t : pageTextures_)
        if (t) t->release();
    pageTextures_.assign(pageFiles_.size(), nullptr);
    for (std::size_t i = 0; i < pageFiles_.size(); ++i) {
        if (pageFiles_[i].empty()) continue;
        Texture2D* texture = TextureCache::instance().addImage(pageFiles_[i]);
        if (!texture) {
            logLine("BitmapFont: font \"%s\": page picture \"%s\" does not load", fntFile.c_str(), pageFiles_[i].c_str());
            return false;
        }
        // Keeps the texture alive independently of the texture cache. If a later page fails, those
        // already stored are released by the destructor.
        texture->retain();
        pageTextures_[i] = texture;
    }
    return true;
}

// Null for an id out of range, for a gap in the ids, and before the pictures are loaded.
Texture2D* BitmapFont::getPageTexture(int page) const {
    if (page < 0 || std::size_t(page) >= pageTextures_.size()) return nullptr;
    return pageTextures_[std::size_t(page)];
}

// The pointer leads into the font's own table, so it is good only while the font lives.
const BitmapFont::Glyph* BitmapFont::getGlyph(std::uint32_t codePoint) const {
    auto it = glyphs_.find(codePoint);
    return it == glyphs_.end() ? nullptr : &it->second;
}

// The order of the pair matters: A then V is a different entry from V then A.
float BitmapFont::getKerning(std::uint32_t first, std::uint32_t second) const {
    if (kernings_.empty()) return 0;
    auto it = kernings_.find((std::uint64_t(first) << 32) | second);
    return it == kernings_.end() ? 0 : it->second;
}

BitmapFont::~BitmapFont() {
    for (Texture2D* t : pageTextures_)
        if (t) t->release();
}

}  // namespace engine
