#include "content/generator/BitmapFonts.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <sstream>
#include <vector>

namespace content {

namespace {

// The offsets lead from the pen position and the top of the line to the trimmed picture; x and y
// are its place on the page. A space has an empty picture and only an advance.
struct Glyph {
    int id = 0;
    Canvas picture;
    int xoffset = 0, yoffset = 0, xadvance = 0;
    int x = 0, y = 0;
};

// The dark rim around every glyph, in pixels of the font's page. The small fonts are shown small
// (a HUD counter is 20 pixels high on a phone) in any colour over white and black tiles alike, so
// their rim is twice as thick for their size as the large font's.
int outlineFor(int lineHeight) { return lineHeight <= 64 ? std::max(2, lineHeight / 12) : std::max(1, lineHeight / 24); }

// The glyph as drawn: outline in black, the letter in white on top, trimmed to its ink.
bool renderGlyph(TTF_Font* font, int id, int outline, Glyph& g) {
    g.id = id;
    int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
    if (TTF_GlyphMetrics32(font, static_cast<Uint32>(id), &minx, &maxx, &miny, &maxy, &advance) != 0) return false;
    g.xadvance = advance + outline;
    if (id == ' ') return true;
    // A single byte is valid UTF-8 only below 128, which the ids 32 to 126 respect.
    char text[2] = {static_cast<char>(id), 0};
    TTF_SetFontOutline(font, outline);
    SDL_Surface* back = TTF_RenderUTF8_Blended(font, text, SDL_Color{255, 255, 255, 255});
    // The font object is shared through the Fonts cache, so the outline has to go back to 0 for
    // the front letter and for later users.
    TTF_SetFontOutline(font, 0);
    SDL_Surface* front = TTF_RenderUTF8_Blended(font, text, SDL_Color{255, 255, 255, 255});
    if (!back || !front) {
        if (back) SDL_FreeSurface(back);
        if (front) SDL_FreeSurface(front);
        return false;
    }
    // The outlined surface is `outline` larger on every side; the plain one sits inside it.
    Canvas cell(back->w, back->h);
    cell.blitSurface(back, 0, 0, Rgba{0.05f, 0.05f, 0.05f, 0.9f});
    cell.blitSurface(front, outline, outline, Rgba{1, 1, 1, 1});
    SDL_FreeSurface(back);
    SDL_FreeSurface(front);
    int bx = 0, by = 0, bw = 0, bh = 0;
    cell.opaqueBounds(bx, by, bw, bh);
    if (bw == 0) return true;
    g.picture = cell.crop(bx, by, bw, bh);
    // The plain text surface starts at the pen position, its top at the line's top.
    g.xoffset = bx - outline;
    // The vertical offset keeps the outline, unlike the horizontal one. The line's top is thus the
    // outlined cell's top, which matches the base written as ascent plus outline.
    g.yoffset = by;
    return true;
}

}  // namespace

bool writeBitmapFont(Tree& tree, int lineHeight) {
    int outline = outlineFor(lineHeight);
    // The largest point size whose line (with the outline) fits the line height.
    int size = lineHeight;
    TTF_Font* font = nullptr;
    // Tries sizes downward from the line height. For 48 pixels the outline is 2, so the font
    // itself may be at most 44 high. The line height must be above 4, or no font is opened.
    for (; size > 4; --size) {
        font = Fonts::get(size, true);
        if (!font) return false;
        if (TTF_FontHeight(font) + 2 * outline <= lineHeight) break;
    }
    std::vector<Glyph> glyphs;
    for (int id = 32; id < 127; ++id) {
        Glyph g;
        if (!renderGlyph(font, id, outline, g)) {
            std::fprintf(stderr, "content: no glyph %d in the font\n", id);
            return false;
        }
        glyphs.push_back(std::move(g));
    }
    // Pack rows into a power-of-two page.
    int width = 256;
    int height = 0;
    // Tries page widths 256, 512, 1024 and 2048 until the rows are no taller than the page is
    // wide. Each try overwrites the positions of the one before.
    for (; width <= 2048; width *= 2) {
        int x = 1, y = 1, row = 0;
        for (Glyph& g : glyphs) {
            // One empty pixel around each glyph keeps neighbours from bleeding in when the page is
            // drawn scaled.
            if (x + g.picture.width() + 1 > width) {
                x = 1;
                y += row + 1;
                row = 0;
            }
            g.x = x, g.y = y;
            x += g.picture.width() + 1;
            row = std::max(row, g.picture.height());
        }
        height = y + row + 1;
        if (height <= width) break;
    }
    // The height is rounded up separately, so a page 256 wide with 100 used rows becomes 128 high.
    int pageHeight = 1;
    while (pageHeight < height) pageHeight *= 2;
    Canvas page(width, pageHeight);
    for (const Glyph& g : glyphs)
        if (!g.picture.empty()) page.draw(g.picture, static_cast<float>(g.x), static_cast<float>(g.y));

    std::string base = "e-" + std::to_string(lineHeight);
    std::ostringstream fnt;
    fnt << "info face=\"DejaVu Sans\" size=" << lineHeight << " bold=1 italic=0 charset=\"\" unicode=1 stretchH=100"
        << " smooth=1 aa=1 padding=0,0,0,0 spacing=1,1 outline=" << outline << "\n";
    fnt << "common lineHeight=" << lineHeight << " base=" << TTF_FontAscent(font) + outline << " scaleW=" << width
        << " scaleH=" << pageHeight << " pages=1 packed=0 alphaChnl=0 redChnl=0 greenChnl=0 blueChnl=0\n";
    fnt << "page id=0 file=\"" << base << ".png\"\n";
    fnt << "chars count=" << glyphs.size() << "\n";
    for (const Glyph& g : glyphs) {
        fnt << "char id=" << g.id << " x=" << g.x << " y=" << g.y << " width=" << g.picture.width()
            << " height=" << g.picture.height() << " xoffset=" << g.xoffset << " yoffset=" << g.yoffset
            << " xadvance=" << g.xadvance << " page=0 chnl=15\n";
    }
    fnt << "kernings count=0\n";
    // Both files are attempted even if the picture fails, and success needs both.
    bool ok = tree.writePicture("fonts/" + base + ".png", page);
    return tree.write("fonts/" + base + ".fnt", fnt.str()) && ok;
}

int drawWithBitmapFont(Canvas& canvas, const std::string& fntText, const Canvas& page, const std::string& text,
                       float x, float y, Rgba color) {
    struct Char {
        int x, y, w, h, xo, yo, adv;
    };
    std::map<int, Char> chars;
    std::istringstream lines(fntText);
    std::string line;
    while (std::getline(lines, line)) {
        // The space after the word matters: it skips the line that starts with "chars count".
        if (line.rfind("char ", 0) != 0) continue;
        Char c{};
        int id = 0;
        std::sscanf(line.c_str(), "char id=%d x=%d y=%d width=%d height=%d xoffset=%d yoffset=%d xadvance=%d", &id, &c.x,
                    &c.y, &c.w, &c.h, &c.xo, &c.yo, &c.adv);
        chars[id] = c;
    }
    float pen = x;
    for (char ch : text) {
        // The cast keeps bytes above 127 from turning into negative ids. A character missing from
        // the font is skipped without moving the pen.
        auto it = chars.find(static_cast<unsigned char>(ch));
        if (it == chars.end()) continue;
        const Char& c = it->second;
        if (c.w > 0) {
            Canvas glyph = page.crop(c.x, c.y, c.w, c.h);
            Canvas tinted(c.w, c.h);
            tinted.fillWith({[](float, float) { return -1.f; }}, [&](float gx, float gy) {
                // fillWith passes pixel centres, so 3.5 truncates to column 3.
                const float* p = glyph.pixel(static_cast<int>(gx), static_cast<int>(gy));
                float a = p[3];
                if (a <= 0) return Rgba{0, 0, 0, 0};
                // Page pixels are premultiplied while fillWith expects plain colour, so alpha is
                // divided out first. Multiplying by the tint colours the white letters and leaves
                // the dark outline nearly unchanged.
                return Rgba{p[0] / a * color.r, p[1] / a * color.g, p[2] / a * color.b, a};
            });
            canvas.draw(tinted, pen + c.xo, y + c.yo);
        }
        pen += c.adv;
    }
    // The width is the sum of the advances, not the extent of the ink.
    return static_cast<int>(pen - x);
}

}  // namespace content
