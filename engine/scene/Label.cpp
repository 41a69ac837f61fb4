/*
 * Turns text into textured quads and hands them to the renderer, either from the glyph pages of a
 * bitmap font or from one texture that SDL_ttf text is painted into. Setters store their value and
 * run layout(), which drops the old result, picks one of the two paths and then colours the quads.
 * Both paths share one line breaker that works on code points with a width callback. The quads
 * stay in label space with y up; draw() transforms copies of them each time. quads_ and quadPages_
 * run in parallel, so a quad added to one needs its page added to the other.
 */
#include "engine/scene/Label.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

#include "engine/io/FileUtils.h"
#include "engine/render/BitmapFont.h"
#include "engine/render/Texture2D.h"
#include "engine/runtime/Log.h"

namespace engine {

namespace {

// An empty variable counts as unset, so d has at least one character when back() reads it. The
// slash is added because callers append the file name directly.
std::string fontDirectory() {
    const char* dir = std::getenv("BLOCKGRIN_FONT_DIR");
    std::string d = dir && *dir ? dir : "/usr/share/fonts/truetype/dejavu";
    if (d.back() != '/') d += '/';
    return d;
}

/// A TrueType file for a font name: an existing .ttf/.otf file as it is, else a DejaVu face
/// chosen by words in the name.
std::string resolveFontFile(const std::string& name) {
    std::string lower;
    for (char c : name) lower += char(std::tolower(static_cast<unsigned char>(c)));
    // The size test keeps a bare ".ttf" from counting as a file name. The lookup below uses the
    // name as given, since paths can be case-sensitive; a file that is not found falls through to
    // the choice by words.
    bool isFile = lower.size() > 4 && (lower.ends_with(".ttf") || lower.ends_with(".otf"));
    if (isFile) {
        std::string path = FileUtils::instance().fullPathForFilename(name);
        if (!path.empty()) return path;
    }
    bool bold = lower.find("bold") != std::string::npos;
    const char* face = "DejaVuSans";
    // The order matters: mono is tested before serif, and a name with both "serif" and "sans"
    // stays with DejaVuSans. "Courier New Bold" gives DejaVuSansMono-Bold.ttf, "sans-serif" gives
    // DejaVuSans.ttf.
    if (lower.find("mono") != std::string::npos || lower.find("courier") != std::string::npos)
        face = "DejaVuSansMono";
    else if (lower.find("serif") != std::string::npos && lower.find("sans") == std::string::npos)
        face = "DejaVuSerif";
    else if (lower.find("times") != std::string::npos || lower.find("georgia") != std::string::npos)
        face = "DejaVuSerif";
    return fontDirectory() + face + (bold ? "-Bold.ttf" : ".ttf");
}

// Returns a font shared by every caller with the same path and size, so callers must not close it.
// The size is part of the key because a TTF_Font is opened at one size. A failed TTF_Init leaves
// `started` false, so the next call tries again.
TTF_Font* openFont(const std::string& path, int size) {
    static bool started = false;
    if (!started) {
        if (TTF_Init() != 0) {
            logLine("Label: the font renderer did not start: %s", TTF_GetError());
            return nullptr;
        }
        started = true;
    }
    // Open fonts stay open for the whole process (they are shared by every label); the cache is
    // never destroyed, so they stay reachable until exit.
    static auto& fonts = *new std::map<std::pair<std::string, int>, TTF_Font*>();
    auto key = std::make_pair(path, size);
    auto it = fonts.find(key);
    if (it != fonts.end()) return it->second;
    TTF_Font* font = TTF_OpenFont(path.c_str(), size);
    if (!font) logLine("Label: font \"%s\" does not open: %s", path.c_str(), TTF_GetError());
    fonts[key] = font;  // a failure is remembered too, so it is reported once
    return font;
}

// The face that draws what the label's own face lacks (Chinese above all): the first of these
// that opens. BLOCKGRIN_FALLBACK_FONT names another file.
TTF_Font* fallbackFont(int size) {
    // The path is settled on the first call and kept for the process, so later changes to the
    // environment have no effect and the missing-font line is logged once. A file named by the
    // variable is not probed here; openFont reports it if it does not open.
    static const std::string path = [] {
        const char* chosen = std::getenv("BLOCKGRIN_FALLBACK_FONT");
        if (chosen && *chosen) return std::string(chosen);
        for (const char* candidate : {"/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf",
                                      "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"}) {
            if (::access(candidate, R_OK) == 0) return std::string(candidate);
        }
        logLine("Label: no fallback font for Chinese text (install fonts-droid-fallback)");
        return std::string();
    }();
    return path.empty() ? nullptr : openFont(path, size);
}

// The face that draws one character: the label's own when it has the glyph, else the fallback
// when that has it, else the label's own (which then shows its missing-glyph box).
TTF_Font* faceFor(TTF_Font* own, TTF_Font* fallback, std::uint32_t cp) {
    // ASCII stays in the label's own face without a glyph lookup, so plain text is not split into
    // runs by the fallback.
    if (!fallback || cp < 0x80 || TTF_GlyphIsProvided32(own, cp)) return own;
    return TTF_GlyphIsProvided32(fallback, cp) ? fallback : own;
}

// Encodes the code points [from, to) for the SDL_ttf calls, which take UTF-8. The lead byte holds
// the top bits and each following byte six more: U+00E9 becomes 0xC3 0xA9, since 0xE9 >> 6 is 3
// and 0xE9 & 0x3F is 0x29.
std::string encodeUtf8(const std::vector<std::uint32_t>& cps, std::size_t from, std::size_t to) {
    std::string out;
    for (std::size_t i = from; i < to; ++i) {
        std::uint32_t c = cps[i];
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

/// Breaks code points into lines at '\n' and, when `maxWidth` > 0, at the last space before a
/// line grows wider than it (or before the character that overflows, for one long word).
/// `advance(i)` is the width character i adds after character i - 1 of the same line. The lines
/// go into `lines` as [from, to) ranges (emptied first; it keeps its room).
template <typename Advance>
void breakLinesInto(const std::vector<std::uint32_t>& cps, float maxWidth, Advance advance,
                    std::vector<std::pair<std::size_t, std::size_t>>& lines) {
    lines.clear();
    std::size_t start = 0;
    float width = 0;
    std::size_t lastSpace = std::string::npos;
    for (std::size_t i = 0; i < cps.size(); ++i) {
        if (cps[i] == '\n') {
            // The newline belongs to neither line. Two in a row give an empty range, which still
            // counts as a line and takes up its height.
            lines.push_back({start, i});
            start = i + 1;
            width = 0;
            lastSpace = std::string::npos;
            continue;
        }
        float add = advance(i, i == start);
        // A space never starts a wrap, so spaces at a line's end may pass the limit. Requiring i >
        // start leaves at least one character on each wrapped line, so a glyph wider than maxWidth
        // cannot stall the loop.
        if (maxWidth > 0 && width + add > maxWidth && i > start && cps[i] != ' ') {
            // With a limit of 50 and characters 10 wide, "aaa bbb" overflows at the second b (60).
            // The line becomes [0, 3), the space at 3 is dropped, and the next line starts at 4. A
            // space that is itself the line's first character is no use as a break, because the
            // line would be empty.
            if (lastSpace != std::string::npos && lastSpace > start) {
                lines.push_back({start, lastSpace});
                start = lastSpace + 1;
            } else {
                lines.push_back({start, i});
                start = i;
            }
            lastSpace = std::string::npos;
            width = 0;
            // The characters carried over are measured again from the new start, because the first
            // of them no longer has kerning against a predecessor.
            for (std::size_t k = start; k <= i; ++k) width += advance(k, k == start);
            continue;
        }
        if (cps[i] == ' ') lastSpace = i;
        width += add;
    }
    // The rest is pushed even when empty, so empty input yields one empty range and a final '\n'
    // adds an empty last line. Callers that want no lines for an empty text test for that
    // themselves.
    lines.push_back({start, cps.size()});
}

template <typename Advance>
std::vector<std::pair<std::size_t, std::size_t>> breakLines(const std::vector<std::uint32_t>& cps, float maxWidth,
                                                            Advance advance) {
    std::vector<std::pair<std::size_t, std::size_t>> lines;
    breakLinesInto(cps, maxWidth, advance, lines);
    return lines;
}

// Renders code points [from, to) as one RGBA line, each run of characters in the face that has
// their glyphs, the runs on one baseline. Null for an empty line.
SDL_Surface* renderLine(TTF_Font* own, TTF_Font* fallback, const std::vector<std::uint32_t>& cps, std::size_t from,
                        std::size_t to) {
    // A run keeps the ascent of its own face, because the two faces can place their baseline at
    // different heights.
    struct Run {
        SDL_Surface* surface;
        int ascent;
    };
    std::vector<Run> runs;
    int width = 0;
    for (std::size_t start = from; start < to;) {
        TTF_Font* face = faceFor(own, fallback, cps[start]);
        std::size_t end = start + 1;
        while (end < to && faceFor(own, fallback, cps[end]) == face) ++end;
        const std::string text = encodeUtf8(cps, start, end);
        // Drawn in white, so that the vertex colour set by updateColor() alone decides the tint
        // and a colour change needs no new rendering.
        SDL_Surface* drawn = TTF_RenderUTF8_Blended(face, text.c_str(), SDL_Color{255, 255, 255, 255});
        SDL_Surface* rgba = drawn ? SDL_ConvertSurfaceFormat(drawn, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
        if (drawn) SDL_FreeSurface(drawn);
        // A run that fails to render or convert is left out and adds no width; the rest of the
        // line is still drawn.
        if (rgba) {
            runs.push_back({rgba, TTF_FontAscent(face)});
            width += rgba->w;
        }
        start = end;
    }
    if (runs.empty()) return nullptr;
    const int ascent = TTF_FontAscent(own);
    const int height = TTF_FontHeight(own);
    // The line takes its height from the label's own face, so a fallback run does not change it.
    // The caller owns the returned surface and must free it.
    SDL_Surface* line = width > 0 ? SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32) : nullptr;
    int x0 = 0;
    for (const Run& run : runs) {
        if (line) {
            SDL_LockSurface(run.surface);
            // With an own ascent of 20 and a fallback ascent of 23, dy is -3: the run moves up
            // three rows and those rows are cut off by the range test below.
            const int dy = ascent - run.ascent;  // baselines meet
            for (int y = 0; y < run.surface->h; ++y) {
                const int ty = y + dy;
                if (ty < 0 || ty >= height) continue;
                // Rows are found through the pitch, as SDL may pad a row beyond its width times
                // four bytes.
                const auto* in = static_cast<const std::uint8_t*>(run.surface->pixels) + std::size_t(y) * std::size_t(run.surface->pitch);
                auto* out = static_cast<std::uint8_t*>(line->pixels) + std::size_t(ty) * std::size_t(line->pitch) + std::size_t(x0) * 4;
                std::copy(in, in + std::size_t(run.surface->w) * 4, out);
            }
            SDL_UnlockSurface(run.surface);
        }
        x0 += run.surface->w;
        // Run surfaces are freed here even when the line surface could not be created, which is
        // why the loop runs in that case too.
        SDL_FreeSurface(run.surface);
    }
    return line;
}

}  // namespace

Label* Label::create() {
    auto* label = new Label();
    label->init();
    label->autorelease();
    return label;
}

Label* Label::createWithBMFont(const std::string& fntFile, const std::string& text, TextHAlignment hAlignment,
                               float maxLineWidth, Vec2 imageOffset) {
    Label* label = create();
    // The fields are set directly rather than through setters, so the text is laid out once, by
    // setBMFontFilePath, with all settings in place.
    label->hAlignment_ = hAlignment;
    label->maxLineWidth_ = maxLineWidth;
    label->text_ = text;
    label->setBMFontFilePath(fntFile, imageOffset);
    return label;
}

Label* Label::createWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                                   Size dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
    Label* label = create();
    label->systemFont_ = fontName;
    label->systemFontSize_ = fontSize;
    label->dimensions_ = dimensions;
    label->hAlignment_ = hAlignment;
    label->vAlignment_ = vAlignment;
    label->setString(text);
    return label;
}

bool Label::init() {
    if (!Node::init()) return false;
    setAnchorPoint({0.5f, 0.5f});
    setCascadeOpacityEnabled(true);
    return true;
}

Label::~Label() {
    if (font_) font_->release();
}

bool Label::setBMFontFilePath(const std::string& fntFile, Vec2 imageOffset) {
    fntFile_ = fntFile;
    imageOffset_ = imageOffset;
    BitmapFont* font = BitmapFont::load(fntFile);
    // The new font is retained before the old one is released: loading the same file again may
    // return the same object, which the release could otherwise destroy.
    if (font) font->retain();
    if (font_) font_->release();
    font_ = font;
    layout();
    // After a failed load font_ is null while fntFile_ is still set, so the label becomes empty
    // with zero size and does not switch to system text.
    return font_ != nullptr;
}

void Label::setSystemFontName(const std::string& fontName) {
    systemFont_ = fontName;
    // A label with a bitmap font just stores the value, as its layout does not depend on it.
    if (!font_) layout();
}

void Label::setSystemFontSize(float fontSize) {
    systemFontSize_ = fontSize;
    if (!font_) layout();
}

void Label::setString(const std::string& text) {
    // The same text is laid out again when there is neither a bitmap font nor a texture, so text
    // whose earlier attempt produced nothing gets another try.
    if (text == text_ && (font_ || systemTexture_ || text.empty())) return;
    text_ = text;
    layout();
}

void Label::setAlignment(TextHAlignment h, TextVAlignment v) {
    hAlignment_ = h;
    vAlignment_ = v;
    layout();
}

void Label::setHorizontalAlignment(TextHAlignment h) {
    hAlignment_ = h;
    layout();
}

// Has a visible effect on system text alone; layoutBitmap() makes the content exactly as tall as
// its lines and does not read it.
void Label::setVerticalAlignment(TextVAlignment v) {
    vAlignment_ = v;
    layout();
}

void Label::setMaxLineWidth(float width) {
    // Zero means no wrapping, and negative widths are clamped to it. This limit applies to bitmap
    // fonts; system text wraps at the width given to setDimensions.
    maxLineWidth_ = std::max(0.0f, width);
    layout();
}

void Label::setDimensions(float width, float height) {
    // Zero on an axis lets system text size that axis to fit its content. Bitmap layout does not
    // read these dimensions.
    dimensions_ = Size(std::max(0.0f, width), std::max(0.0f, height));
    layout();
}

float Label::getLineHeight() const {
    if (font_) return font_->getLineHeight();
    return systemFontSize_;
}

Rect Label::getGlyphBox() const {
    if (quads_.empty()) return {};
    // The box starts as a point on the first quad, not at the origin, so that (0, 0) is not drawn
    // into the union. For system text the single quad spans the whole content box, blank margins
    // included.
    Rect box(quads_.front().bl.position, Size());
    for (const Quad& q : quads_) {
        const Vec2 a = q.bl.position, b = q.tr.position;
        box = box.unionWith(Rect(std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)));
    }
    return box;
}

void Label::layout() {
    // All results of the previous layout go first, because both paths append to these lists and
    // either may return without producing quads.
    quads_.clear();
    quadPages_.clear();
    lineWidths_.clear();
    lineCount_ = 0;
    systemTexture_.reset();
    if (font_) {
        layoutBitmap();
    } else if (fntFile_.empty() && systemFontSize_ > 0) {
        layoutSystem();
    } else {
        setContentSize(Size());
    }
    // Comes last because the quads are built with a default colour; every path relies on this call
    // for the displayed one.
    updateColor();
}

void Label::layoutBitmap() {
    // Scratch kept by the label, so a label whose text changes every frame allocates nothing;
    // room for a short text up front, so a counter gaining a digit does not allocate either.
    constexpr std::size_t kShortText = 16;
    if (codepoints_.capacity() < kShortText) {
        codepoints_.reserve(kShortText);
        quads_.reserve(kShortText);
        quadPages_.reserve(kShortText);
        worldQuads_.reserve(kShortText);
    }
    std::vector<std::uint32_t>& cps = codepoints_;
    decodeUtf8(text_, cps);
    std::uint32_t firstMissing = 0;
    int missing = 0;
    auto glyphOf = [&](std::uint32_t cp) { return font_->getGlyph(cp); };
    // Width of a space for fonts that have no glyph for it: with a line height of 40 it is 12.
    // Other characters without a glyph take no width.
    float spaceAdvance = font_->getLineHeight() * 0.3f;
    // Used for both breaking and measuring, so the two agree. Kerning counts towards the later
    // character of a pair and is left out at a line start.
    auto advance = [&](std::size_t i, bool lineStart) {
        const BitmapFont::Glyph* g = glyphOf(cps[i]);
        float kern = lineStart || i == 0 ? 0 : font_->getKerning(cps[i - 1], cps[i]);
        if (!g) return cps[i] == ' ' ? spaceAdvance : 0.0f;
        return g->xAdvance + kern;
    };
    std::vector<std::pair<std::size_t, std::size_t>>& lines = lineRanges_;
    breakLinesInto(cps, maxLineWidth_, advance, lines);
    lineCount_ = int(lines.size());
    for (auto [from, to] : lines) {
        float pen = 0, right = 0;
        for (std::size_t i = from; i < to; ++i) {
            const BitmapFont::Glyph* g = glyphOf(cps[i]);
            // Tracks where the glyph's picture ends, which can lie past its advance. An only glyph
            // with advance 10, offset 1 and width 12 gives pen 10 and right 13, so the line is 13
            // wide.
            if (g) right = std::max(right, pen + (i == from ? 0 : font_->getKerning(cps[i - 1], cps[i])) + g->xOffset + g->rect.size.width);
            pen += advance(i, i == from);
        }
        lineWidths_.push_back(std::max(pen, right));
    }
    float widest = lineWidths_.empty() ? 0 : *std::max_element(lineWidths_.begin(), lineWidths_.end());
    float lineHeight = font_->getLineHeight();
    float blockWidth = maxLineWidth_ > 0 ? std::max(maxLineWidth_, widest) : widest;
    float blockHeight = lineHeight * float(lineCount_);
    // The breaker returns one empty line for empty text, so height and count are set back to zero
    // here.
    if (text_.empty()) blockHeight = 0, lineCount_ = 0;
    setContentSize(Size(blockWidth, blockHeight));

    for (std::size_t line = 0; line < lines.size() && !text_.empty(); ++line) {
        auto [from, to] = lines[line];
        float lw = lineWidths_[line];
        // Centring rounds down to a whole unit to keep glyphs on even positions: a line of 151 in
        // a block of 200 starts at 24, not 24.5.
        float pen = hAlignment_ == TextHAlignment::Left     ? 0
                    : hAlignment_ == TextHAlignment::Center ? std::floor((blockWidth - lw) / 2)
                                                            : blockWidth - lw;
        // y points up, so the first line starts at the block's full height: two lines of 30 have
        // their tops at 60 and 30.
        float top = blockHeight - lineHeight * float(line);
        for (std::size_t i = from; i < to; ++i) {
            std::uint32_t cp = cps[i];
            const BitmapFont::Glyph* g = glyphOf(cp);
            if (!g) {
                if (cp != ' ') {
                    if (missing++ == 0) firstMissing = cp;
                }
                // Advances just as the measuring pass did, so the characters after a gap stay
                // within the measured line width.
                pen += advance(i, i == from);
                continue;
            }
            float kern = i == from ? 0 : font_->getKerning(cps[i - 1], cp);
            pen += kern;
            Texture2D* page = font_->getPageTexture(g->page);
            if (page && g->rect.size.width > 0 && g->rect.size.height > 0) {
                // Glyph offsets count right from the pen and down from the line's top, hence the
                // subtraction for y.
                float x0 = pen + g->xOffset, y1 = top - g->yOffset;
                float x1 = x0 + g->rect.size.width, y0 = y1 - g->rect.size.height;
                float tw = float(page->getPixelsWide()), th = float(page->getPixelsHigh());
                // imageOffset_ moves the glyph's rectangle within the page, for a font picture
                // packed inside a larger one. A glyph at x 64 with offset 128 on a page 512 wide
                // starts at u = 192 / 512 = 0.375. v grows downwards, so v0 belongs to the top
                // corners.
                float u0 = (g->rect.origin.x + imageOffset_.x) / tw, v0 = (g->rect.origin.y + imageOffset_.y) / th;
                float u1 = u0 + g->rect.size.width / tw, v1 = v0 + g->rect.size.height / th;
                Quad q;
                q.bl = {{x0, y0}, {}, {u0, v1}};
                q.br = {{x1, y0}, {}, {u1, v1}};
                q.tl = {{x0, y1}, {}, {u0, v0}};
                q.tr = {{x1, y1}, {}, {u1, v0}};
                quads_.push_back(q);
                quadPages_.push_back(g->page);
            }
            // Kerning was already added before the quad was placed, so the plain advance is enough
            // here.
            pen += g->xAdvance;
        }
    }
    if (missing > 0)
        logLine("Label: font \"%s\" has no glyph for U+%04X (%d character%s of \"%s\" not shown)", fntFile_.c_str(),
                firstMissing, missing, missing == 1 ? "" : "s", text_.c_str());
}

void Label::layoutSystem() {
    // The size is rounded to a whole number and kept at 1 or more, so 0.3 opens the font at 1.
    TTF_Font* font = openFont(resolveFontFile(systemFont_), std::max(1, int(std::lround(systemFontSize_))));
    if (!font) {
        // Without a font the label keeps its requested dimensions but has no quads, so nothing is
        // drawn.
        setContentSize(dimensions_);
        return;
    }
    TTF_Font* fallback = fallbackFont(std::max(1, int(std::lround(systemFontSize_))));
    std::vector<std::uint32_t> cps = decodeUtf8(text_);
    // Measures each character alone in the face that will draw it. The widths steer line breaking;
    // the final line width comes from the rendered surface.
    auto advance = [&](std::size_t i, bool) {
        int w = 0;
        std::string one = encodeUtf8(cps, i, i + 1);
        TTF_SizeUTF8(faceFor(font, fallback, cps[i]), one.c_str(), &w, nullptr);
        return float(w);
    };
    std::vector<std::pair<std::size_t, std::size_t>> lines;
    if (!text_.empty()) breakLinesInto(cps, dimensions_.width, advance, lines);
    int skip = TTF_FontLineSkip(font);
    std::vector<SDL_Surface*> rendered;
    int widest = 0;
    for (auto [from, to] : lines) {
        SDL_Surface* rgba = renderLine(font, fallback, cps, from, to);
        // Null is stored for an empty line too, so that the index in `rendered` remains the line
        // number used for the vertical position.
        rendered.push_back(rgba);
        int w = rgba ? rgba->w : 0;
        lineWidths_.push_back(float(w));
        widest = std::max(widest, w);
    }
    lineCount_ = int(lines.size());
    int textHeight = skip * lineCount_;
    int boxW = dimensions_.width > 0 ? int(std::ceil(dimensions_.width)) : widest;
    int boxH = dimensions_.height > 0 ? int(std::ceil(dimensions_.height)) : textHeight;
    setContentSize(Size(float(boxW), float(boxH)));
    if (boxW > 0 && boxH > 0 && widest > 0) {
        std::vector<std::uint8_t> pixels(std::size_t(boxW) * std::size_t(boxH) * 4, 0);
        // Rows count down from the top of the picture. Text taller than the box gives a negative
        // start when centred or at the bottom: a box of 50 and text of 80 centre at -15, and the
        // range tests below cut off what falls outside.
        int y0 = vAlignment_ == TextVAlignment::Top      ? 0
                 : vAlignment_ == TextVAlignment::Center ? (boxH - textHeight) / 2
                                                         : boxH - textHeight;
        for (std::size_t l = 0; l < rendered.size(); ++l) {
            SDL_Surface* s = rendered[l];
            if (!s) continue;
            int x0 = hAlignment_ == TextHAlignment::Left     ? 0
                     : hAlignment_ == TextHAlignment::Center ? (boxW - s->w) / 2
                                                             : boxW - s->w;
            SDL_LockSurface(s);
            for (int y = 0; y < s->h; ++y) {
                int ty = y0 + int(l) * skip + y;
                if (ty < 0 || ty >= boxH) continue;
                const auto* row = static_cast<const std::uint8_t*>(s->pixels) + std::size_t(y) * std::size_t(s->pitch);
                for (int x = 0; x < s->w; ++x) {
                    int tx = x0 + x;
                    if (tx < 0 || tx >= boxW) continue;
                    std::uint8_t* out = &pixels[(std::size_t(ty) * std::size_t(boxW) + std::size_t(tx)) * 4];
                    const std::uint8_t* in = row + std::size_t(x) * 4;
                    // Line surfaces can be taller than the line skip and overlap. Keeping the more
                    // opaque pixel stops the clear upper rows of one line from erasing the
                    // descenders of the line above.
                    if (in[3] > out[3]) std::copy(in, in + 4, out);
                }
            }
            SDL_UnlockSurface(s);
        }
        systemTexture_.reset(Texture2D::createWithData(pixels.data(), boxW, boxH, Texture2D::PixelFormat::RGBA8888));
        Quad q;
        float w = float(boxW), h = float(boxH);
        // One quad covers the whole box. The first pixel row is the top of the text, so v = 0 goes
        // to the upper corners.
        q.bl = {{0, 0}, {}, {0, 1}};
        q.br = {{w, 0}, {}, {1, 1}};
        q.tl = {{0, h}, {}, {0, 0}};
        q.tr = {{w, h}, {}, {1, 0}};
        quads_.push_back(q);
        // The page number is a filler that keeps the lists parallel; draw() uses systemTexture_
        // when there is no bitmap font.
        quadPages_.push_back(0);
    }
    for (SDL_Surface* s : rendered)
        if (s) SDL_FreeSurface(s);
}

void Label::updateColor() {
    // Rewrites the vertex colours in place, so a change of colour or opacity needs no new layout.
    Color4B c(getDisplayedColor(), getDisplayedOpacity());
    for (Quad& q : quads_) q.bl.color = q.br.color = q.tl.color = q.tr.color = c;
}

void Label::draw(Renderer* renderer, const AffineTransform& worldTransform, std::uint32_t) {
    if (!renderer || quads_.empty() || getDisplayedOpacity() == 0) return;
    worldQuads_.resize(quads_.size());
    for (std::size_t i = 0; i < quads_.size(); ++i) {
        // Works on a copy, so the label-space quads stay valid for the next draw under a different
        // transform.
        Quad q = quads_[i];
        q.bl.position = worldTransform.apply(q.bl.position);
        q.br.position = worldTransform.apply(q.br.position);
        q.tl.position = worldTransform.apply(q.tl.position);
        q.tr.position = worldTransform.apply(q.tr.position);
        worldQuads_[i] = q;
    }
    std::size_t start = 0;
    // Neighbouring quads on the same page go out in one call, and order is kept: pages 0, 0, 1, 0
    // make three calls.
    while (start < worldQuads_.size()) {
        std::size_t end = start + 1;
        while (end < worldQuads_.size() && quadPages_[end] == quadPages_[start]) ++end;
        Texture2D* texture = font_ ? font_->getPageTexture(quadPages_[start]) : systemTexture_.get();
        renderer->addQuads(getGlobalZOrder(), texture, blend_, &worldQuads_[start], end - start);
        start = end;
    }
}

}  // namespace engine
