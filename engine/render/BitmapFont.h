#pragma once
// A bitmap font described by a text .fnt file: "info" (face, size), "common" (lineHeight, base,
// scaleW, scaleH, pages), one "page" line per picture (id, file), one "char" line per glyph (id,
// x, y, width, height, xoffset, yoffset, xadvance, page) and optional "kerning" lines (first,
// second, amount). Picture files are found next to the .fnt file.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace engine {

class Texture2D;

class BitmapFont : public Ref {
public:
    struct Glyph {
        Rect rect;         // in the page picture, pixels from its top-left corner
        float xOffset = 0;  // from the pen position to the glyph's left edge
        float yOffset = 0;  // from the line's top to the glyph's top edge
        float xAdvance = 0;
        int page = 0;
    };

    /// The font of a .fnt file, parsed once and kept for the process; null (one report line)
    /// when the file is missing, damaged, or names a picture that does not load.
    static BitmapFont* load(const std::string& fntFile);
    /// Forgets every loaded font.
    static void purgeCache();

    /// A font parsed from .fnt text without loading its pictures; null (reason in `error`) when
    /// the text is damaged. Autoreleased.
    static BitmapFont* createFromText(std::string_view text, const std::string& directory, std::string* error);

    /// Parses .fnt text. `directory` is where page files are looked up (may be empty). False with
    /// a reason in `error` when the text lacks the "common" line, a page, or any glyph, or when a
    /// glyph names a page that is not there. Pictures are not loaded.
    bool parse(std::string_view text, const std::string& directory, std::string* error);
    /// Loads the page pictures through the texture cache. False when one fails, reported with
    /// the name of the font `fntFile`.
    bool loadPages(const std::string& fntFile);

    const std::string& getFace() const { return face_; }
    float getSize() const { return size_; }
    float getLineHeight() const { return lineHeight_; }
    float getBase() const { return base_; }
    /// Page picture paths by page id (resolved), and their textures once loaded.
    const std::vector<std::string>& getPageFiles() const { return pageFiles_; }
    Texture2D* getPageTexture(int page) const;
    std::size_t getGlyphCount() const { return glyphs_.size(); }
    /// The glyph of a code point, or null.
    const Glyph* getGlyph(std::uint32_t codePoint) const;
    /// Extra advance between two code points (0 when the font has none).
    float getKerning(std::uint32_t first, std::uint32_t second) const;

    ~BitmapFont() override;

private:
    BitmapFont() = default;

    std::string face_;
    float size_ = 0;
    float lineHeight_ = 0;
    float base_ = 0;
    std::vector<std::string> pageFiles_;
    std::vector<Texture2D*> pageTextures_;
    std::unordered_map<std::uint32_t, Glyph> glyphs_;
    std::unordered_map<std::uint64_t, float> kernings_;
};

/// Splits UTF-8 text into code points; a malformed byte becomes U+FFFD.
std::vector<std::uint32_t> decodeUtf8(std::string_view text);
/// The same into `out` (emptied first), which keeps its room: no allocation once it is big enough.
void decodeUtf8(std::string_view text, std::vector<std::uint32_t>& out);

}  // namespace engine
