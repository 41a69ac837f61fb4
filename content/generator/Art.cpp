/*
 * Draws the game's pictures as code: shapes given as distance functions are combined and filled
 * onto a Canvas, with y growing downwards. drawPiece takes a layout piece, picks a painter by its
 * kind and returns the canvas, while writePictures paints a fixed set of pictures and stores them
 * in the tree under fixed names. Both routes share the small helpers for stars, arcs, captions and
 * icons. Two placement rules are shared on purpose: captionArea serves button and
 * sharedCaptionSize, and iconPlace serves iconButton and soundOff, so a change to either moves
 * both users together. Painters keep no state between calls, and problems with a piece or an icon
 * name go to stderr while a canvas is still returned.
 */
#include "content/generator/Art.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace content {

namespace {

constexpr float kPi = 3.14159265358979f;
const Rgba kWhite{1, 1, 1, 1};
const Rgba kInk = Rgba::bytes(24, 24, 24);

// The eight colour tiles, in the order of their picture numbers.
// The colour mode's tiles. None is the red of a wrong tap (p3-05): the first is brown.
const char* const kTileColours[8] = {"#795548", "#FB8C00", "#FDD835", "#43A047",
                                     "#00ACC1", "#1E88E5", "#8E24AA", "#EC407A"};

// A negative distance means inside the shape, so a constant far below zero covers the whole
// canvas. backdrop uses it to lay its gradient over the full picture.
Sdf everything() { return {[](float, float) { return -1000.f; }}; }

// A regular star with `points` tips.
Sdf star(float cx, float cy, float outer, float inner, int points) {
    // The outline alternates tips and notches, so it has twice as many corners as tips. The first
    // angle is -90 degrees, which points up because y grows downwards; with 5 points the 10
    // corners follow 36 degrees apart.
    std::vector<float> xy;
    for (int i = 0; i < points * 2; ++i) {
        float r = i % 2 == 0 ? outer : inner;
        float a = -kPi / 2 + i * kPi / points;
        xy.push_back(cx + r * std::cos(a));
        xy.push_back(cy + r * std::sin(a));
    }
    return shape::polygon(xy);
}

// The part of a ring between two angles (radians, 0 = right, growing clockwise on screen).
Sdf arc(float cx, float cy, float r, float t, float from, float to) {
    // A pie slice cut out of a full ring. The slice's rim is made of 24 straight chords, which cut
    // inside the true circle, so its corners lie at 1.6 times the ring's reach to keep the chords
    // clear of the ring. The span must stay below a full turn, or the slice would overlap itself;
    // the widest one here is the retry icon's 324 degrees.
    std::vector<float> wedge{cx, cy};
    const int steps = 24;
    float reach = (r + t) * 1.6f;
    for (int i = 0; i <= steps; ++i) {
        float a = from + (to - from) * i / steps;
        wedge.push_back(cx + reach * std::cos(a));
        wedge.push_back(cy + reach * std::sin(a));
    }
    return shape::intersect(shape::ring(cx, cy, r, t), shape::polygon(wedge));
}

// Two circles and a triangle, all scaled by `size` and reaching about 0.53 of it to either side,
// 0.39 up and 0.45 down from the centre. With size 66 at (36, 34) that is roughly 1 to 71 across
// and 8 to 64 down, which just fills heartPicture's 72 x 64 canvas.
Sdf heart(float cx, float cy, float size) {
    float r = size * 0.27f;
    Sdf lobes = shape::unite(shape::circle(cx - r * 0.95f, cy - size * 0.12f, r),
                             shape::circle(cx + r * 0.95f, cy - size * 0.12f, r));
    Sdf tip = shape::polygon({cx - size * 0.49f, cy - size * 0.02f, cx + size * 0.49f, cy - size * 0.02f, cx,
                              cy + size * 0.45f});
    return shape::unite(lobes, tip);
}

// Splits at '|' and keeps empty parts: "a||b" gives "a", "" and "b", and an empty text gives one
// empty string, so callers get at least one paragraph.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> out;
    std::string line;
    for (char c : text) {
        if (c == '|') {
            out.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    out.push_back(line);
    return out;
}

// Word-wraps one paragraph for a font size.
std::vector<std::string> wrap(const std::string& paragraph, float width, const TextStyle& style) {
    // Greedy filling: a word joins the current line as long as the measured result fits. Runs of
    // blanks collapse to one, and an empty paragraph still yields one empty line, which keeps its
    // place in the layout.
    std::vector<std::string> lines;
    std::istringstream words(paragraph);
    std::string word, line;
    while (words >> word) {
        std::string candidate = line.empty() ? word : line + " " + word;
        int w = 0, h = 0;
        Canvas::measure(candidate, style, w, h);
        // A word too wide by itself stays on a line of its own, since words are not broken;
        // without the second test an empty line would be pushed ahead of it. The result can
        // therefore be wider than `width`, which is why helpText and drawWrapped measure the lines
        // again.
        if (w > width && !line.empty()) {
            lines.push_back(line);
            line = word;
        } else {
            line = candidate;
        }
    }
    lines.push_back(line);
    return lines;
}

// A rounded button body: colour with a darker lip at the bottom and a light rim.
void buttonBody(Canvas& c, float x, float y, float w, float h, Rgba color, float radius) {
    // The dark body spans y + 6 to y + h and the face y to y + h - 4, so 4 units of the dark one
    // show below as the lip. The order of the fills matters, as the face has to cover the rest.
    // The rim is the face minus a copy 3 units smaller on each side, whose corner radius is radius
    // - 3, so `radius` should not go below 3.
    float cx = x + w / 2, cy = y + h / 2;
    c.fill(shape::roundRect(cx, cy + 3, w / 2, h / 2 - 3, radius), color.darker(0.35f));
    c.fillVertical(shape::roundRect(cx, cy - 2, w / 2, h / 2 - 2, radius), color.lighter(0.12f), color, y, y + h);
    c.fill(shape::subtract(shape::roundRect(cx, cy - 2, w / 2, h / 2 - 2, radius),
                           shape::roundRect(cx, cy - 2, w / 2 - 3, h / 2 - 5, radius - 3)),
           kWhite.withAlpha(0.55f));
}

void caption(Canvas& c, const std::string& text, float cx, float cy, float maxWidth, int size, Rgba color) {
    TextStyle style;
    style.size = size;
    // The wanted size goes in through the style and is replaced by the one fitSize returns for
    // this width. The cast drops the fraction, so the text is never given more room than there is.
    style.size = Canvas::fitSize(text, static_cast<int>(maxWidth), style);
    style.color = color;
    int w = 0, h = 0;
    Canvas::measure(text, style, w, h);
    // Text is placed by its top edge, so half the measured height is taken off to centre it on
    // `cy`.
    c.outlinedText(text, cx, cy - h / 2.f, style, Rgba{0, 0, 0, 0.35f}, 2);
}

Canvas logo(const Piece& p) {
    Canvas c(p.width, p.height);
    std::string text = p.attr("text", "Blockgrin");
    int n = static_cast<int>(text.size());
    // An empty text would divide by zero here; with the floor of 1 the loop below simply draws no
    // tiles. Each byte of the text gets its own tile, so the text has to consist of single-byte
    // characters.
    float tileW = static_cast<float>(p.width) / std::max(n, 1);
    float tileH = p.height * 0.72f;
    for (int i = 0; i < n; ++i) {
        bool dark = i % 2 == 0;
        // Odd tiles are white and hang 10 units lower than the dark ones, which gives the row its
        // stagger.
        float cx = tileW * (i + 0.5f), cy = tileH / 2 + (i % 2 ? 10 : 0);
        c.fill(shape::roundRect(cx + 4, cy + 5, tileW / 2 - 3, tileH / 2 - 4, 8), Rgba{0, 0, 0, 0.3f});
        c.fill(shape::roundRect(cx, cy, tileW / 2 - 3, tileH / 2 - 4, 8), dark ? kInk : kWhite);
        if (!dark)
            c.fill(shape::subtract(shape::roundRect(cx, cy, tileW / 2 - 3, tileH / 2 - 4, 8),
                                   shape::roundRect(cx, cy, tileW / 2 - 6, tileH / 2 - 7, 5)),
                   kInk);
        TextStyle style;
        style.size = static_cast<int>(tileH * 0.55f);
        // Fitted to a wide "M" and not to the letter itself, so that the whole row shares one
        // size; fitted one by one, a narrow "i" could come out larger than its neighbours.
        style.size = Canvas::fitSize("M", static_cast<int>(tileW - 18), style);
        style.color = dark ? kWhite : kInk;
        int w = 0, h = 0;
        std::string letter(1, text[i]);
        Canvas::measure(letter, style, w, h);
        c.text(letter, cx, cy - h / 2.f, style);
    }
    // The grin under the tiles.
    float cx = p.width / 2.f, top = tileH + 4;
    // The angles lie evenly around straight down (0.5 pi), so the piece cut from the ring curves
    // like a smile. For a picture 200 high the tiles take 144, the circle's centre is at 38 with
    // radius 150, and the lowest point of the curve is at 188, still inside the picture.
    c.fill(arc(cx, top - p.height * 0.55f, p.height * 0.75f, 6, kPi * 0.36f, kPi * 0.64f), Rgba::hex("#E53935"));
    return c;
}

// A button's caption keeps this far from its icon and from the button's rim (the body is inset
// 2 from the picture's edge), on both sides alike.
constexpr float kCaptionMargin = 12;

// A button's icon: this far in from the picture's edge, a box of this share of its height.
constexpr float kButtonIconLeft = 18;
constexpr float kButtonIconShare = 0.44f;

// Where a button's caption is centred: between its icon and the rim, or between the rims
// without an icon.
struct CaptionArea {
    // The left end of the free span and its width, in picture units; the caption's centre is left
    // + width / 2.
    float left, width;
};
// For a 400 x 100 button the rim takes 14. With an icon the span starts at 18 + 44 + 12 = 74 and
// is 312 wide, so the caption centres at 230; without one it starts at 14, is 372 wide and centres
// at 200.
CaptionArea captionArea(const Piece& p) {
    const float rim = 2 + kCaptionMargin;
    if (p.attr("icon").empty()) return {rim, p.width - 2 * rim};
    const float left = kButtonIconLeft + p.height * kButtonIconShare + kCaptionMargin;
    return {left, p.width - rim - left};
}

Canvas button(const Piece& p) {
    Canvas c(p.width, p.height);
    Rgba color = Rgba::hex(p.attr("color", "#212121"));
    // The body is inset 2 at the top and the sides and ends 4 above the bottom edge. Its face thus
    // runs from 2 to height - 8, which is why the icon and the caption are centred a little above
    // the picture's middle.
    buttonBody(c, 2, 2, p.width - 4.f, p.height - 6.f, color, std::min(28.f, p.height * 0.3f));
    std::string icon = p.attr("icon");
    std::string text = p.attr("text");
    if (!icon.empty()) {
        float s = p.height * kButtonIconShare;
        drawIcon(c, icon, kButtonIconLeft + s / 2, p.height / 2.f - 2, s, kWhite);
    }
    const CaptionArea area = captionArea(p);
    // The default of 44 is repeated in sharedCaptionSize; if the two differ, the size worked out
    // there no longer matches what is drawn here.
    int size = std::atoi(p.attr("size", "44").c_str());
    caption(c, text, area.left + area.width / 2, p.height / 2.f - 2, area.width, size, kWhite);
    return c;
}

// Where an icon button's symbol sits: a box of this share of the button's height, centred at this
// share of its height from the top (a captioned button keeps its lower part for the caption).
struct IconPlace {
    float size, y;
};
// For a button 150 high the captioned symbol is 67.5 in size and centred at 60, so it ends near 94
// and leaves room for the caption centred at 117. Without a caption it grows to 82.5 and is
// centred at 73. soundOff relies on the captioned case to hit the same symbol.
IconPlace iconPlace(float height, bool captioned) {
    return captioned ? IconPlace{height * 0.45f, height * 0.40f} : IconPlace{height * 0.55f, height / 2.f - 2};
}

Canvas iconButton(const Piece& p) {
    Canvas c(p.width, p.height);
    Rgba color = Rgba::hex(p.attr("color", "#212121"));
    buttonBody(c, 2, 2, p.width - 4.f, p.height - 6.f, color, 26);
    std::string text = p.attr("text");
    const IconPlace icon = iconPlace(p.height, !text.empty());
    drawIcon(c, p.attr("icon"), p.width / 2.f, icon.y, icon.size, kWhite);
    if (!text.empty()) caption(c, text, p.width / 2.f, p.height * 0.78f, p.width - 20.f, 24, kWhite);
    return c;
}

Canvas banner(const Piece& p) {
    Canvas c(p.width, p.height);
    Rgba color = Rgba::hex(p.attr("color", "#212121"));
    // The 8 units taken off make room for the shadow: the body runs from 2 to h + 2 and the shadow
    // from 6 to h + 6, which is still 2 short of the bottom edge. A corner radius of h / 2 turns
    // both ends into half circles.
    float h = p.height - 8.f;
    c.fill(shape::roundRect(p.width / 2.f + 3, h / 2 + 6, p.width / 2.f - 6, h / 2, h / 2), Rgba{0, 0, 0, 0.35f});
    c.fillVertical(shape::roundRect(p.width / 2.f, h / 2 + 2, p.width / 2.f - 6, h / 2, h / 2),
                   color.lighter(0.15f), color.darker(0.1f), 0, h);
    c.fill(shape::subtract(shape::roundRect(p.width / 2.f, h / 2 + 2, p.width / 2.f - 6, h / 2, h / 2),
                           shape::roundRect(p.width / 2.f, h / 2 + 2, p.width / 2.f - 10, h / 2 - 4, h / 2 - 4)),
           kWhite.withAlpha(0.7f));
    int size = std::atoi(p.attr("size", "56").c_str());
    const float inset = h / 2 + 10;  // the round ends hold no text
    const std::string freeRight = p.attr("freeright");
    // Without `freeright` the text is centred on the whole banner, and the function returns before
    // it looks at `icon` or `coveredx`.
    if (freeRight.empty()) {
        caption(c, p.attr("text"), p.width / 2.f, h / 2 + 2, p.width - 2 * inset, size, kWhite);
        return c;
    }
    // A piece lies on the right end at times (the new-record badge): the text keeps to the part it
    // leaves free, and the symbol sits where the piece always covers it.
    const float textRight = std::min(std::strtof(freeRight.c_str(), nullptr) - 10, p.width - inset);
    // `freeright` is the x at which the free part ends, and 10 units of gap come off it. On a
    // banner 600 x 108, h is 100 and the inset 60; a `freeright` of 420 gives textRight 410, so
    // the text is centred at 235 in a width of 350. A value near the right edge is capped at 540
    // by the inset.
    caption(c, p.attr("text"), (inset + textRight) / 2, h / 2 + 2, textRight - inset, size, kWhite);
    const std::string icon = p.attr("icon");
    // `coveredx` is the symbol's centre. An icon needs it set, because an empty attribute reads as
    // 0 and would centre the symbol on the left edge.
    if (!icon.empty()) drawIcon(c, icon, std::strtof(p.attr("coveredx").c_str(), nullptr), h / 2 + 2, h * 0.5f, kWhite);
    return c;
}

// Every help card sets its body in one size and line pitch, so that the eleven pages read alike;
// a text that does not fit its card is an error, never a smaller font. At the smallest window
// (the portrait game region at half the design size) the body still shows 16 pixels high.
constexpr int kHelpBodySize = 30;
constexpr float kHelpLinePitch = 36;
constexpr float kHelpParagraphGap = 12;
constexpr float kHelpHead = 76;
constexpr float kHelpMargin = 20;
// The keys line at the foot of a card: a rule above it, a smaller size.
constexpr int kHelpKeysSize = 24;
constexpr float kHelpKeysHeight = 36;

// Lays the whole text out first and paints only once it is known to fit. When it does not, the
// wrapped lines go to stderr to help shorten the text, and an empty canvas of the piece's size is
// returned, so the caller still gets a picture of the right dimensions and the run goes on.
Canvas helpText(const Piece& p) {
    Canvas c(p.width, p.height);
    Rgba color = Rgba::hex(p.attr("color", "#212121"));
    TextStyle body;
    body.size = kHelpBodySize;
    body.bold = false;
    // With align 0 the x given to the canvas is the left end of the line; the centred texts in
    // this code pass the middle instead.
    body.align = 0;
    const float textWidth = p.width - 2 * kHelpMargin;
    // Each line with the top it is drawn at; a paragraph ("|") starts a third of a line lower.
    std::vector<std::pair<std::string, float>> lines;
    const float textTop = kHelpHead + 12;
    float y = textTop;
    for (const std::string& paragraph : splitLines(p.attr("text"))) {
        if (!lines.empty()) y += kHelpParagraphGap;
        for (const std::string& line : wrap(paragraph, textWidth, body)) {
            lines.emplace_back(line, y);
            y += kHelpLinePitch;
        }
    }
    const std::string keys = p.attr("keys");
    // The lowest y the body may reach. On a card 400 high that is 388, or 352 with a keys line,
    // which keeps the text just above the rule at 356.
    const float bottom = p.height - 12.f - (keys.empty() ? 0 : kHelpKeysHeight);
    int widest = 0;
    for (const auto& line : lines) {
        int w = 0, h = 0;
        Canvas::measure(line.first, body, w, h);
        // wrap leaves an overlong word unbroken, so the width has to be checked as well as the
        // height.
        widest = std::max(widest, w);
    }
    // After the loop, y is where the next line would start, so the last line must have its full
    // pitch above `bottom`. Two paragraphs of three lines start at 88 and end at 88 + 6 * 36 + 12
    // = 316, which fits the 352 of a 400 high card with keys.
    if (y > bottom || widest > textWidth) {
        std::fprintf(stderr,
                     "content: %s (line %d): the text runs %.0f units below the card's last line and is %d units "
                     "wide (at most %.0f); shorten it or make the card larger. It wraps as:\n",
                     p.name.c_str(), p.line, std::max(0.f, y - bottom), widest, textWidth);
        for (const auto& line : lines) std::fprintf(stderr, "content:   %s\n", line.first.c_str());
        return Canvas(p.width, p.height);
    }
    // A dark panel with the mode's colour as its heading.
    c.fill(shape::roundRect(p.width / 2.f, p.height / 2.f, p.width / 2.f - 2, p.height / 2.f - 2, 22),
           Rgba{0.06f, 0.06f, 0.08f, 0.90f});
    // The heading is a square-cornered band cut with the card's own outline, so its upper corners
    // follow the card's rounding while its lower edge stays straight.
    c.fill(shape::intersect(shape::roundRect(p.width / 2.f, p.height / 2.f, p.width / 2.f - 2, p.height / 2.f - 2, 22),
                            shape::roundRect(p.width / 2.f, kHelpHead / 2, p.width / 2.f, kHelpHead / 2, 0)),
           color);
    c.fill(shape::subtract(shape::roundRect(p.width / 2.f, p.height / 2.f, p.width / 2.f - 2, p.height / 2.f - 2, 22),
                           shape::roundRect(p.width / 2.f, p.height / 2.f, p.width / 2.f - 5, p.height / 2.f - 5, 19)),
           color.lighter(0.2f));
    drawIcon(c, p.attr("icon", "play"), 44, kHelpHead / 2, 42, kWhite);
    // The title is centred on the card, not on the space beside the icon. Taking off 180 leaves 90
    // at either end, and the icon ends at 44 + 21 = 65, so the two cannot meet.
    caption(c, p.attr("title"), p.width / 2.f, kHelpHead / 2, p.width - 180.f, 46, kWhite);
    for (const auto& [line, top] : lines) c.text(line, kHelpMargin, top, body);
    if (!keys.empty()) {
        // The mode's keys on the last line, under a rule, in the mode's colour.
        const float rule = p.height - 8.f - kHelpKeysHeight;
        c.fill(shape::roundRect(p.width / 2.f, rule, p.width / 2.f - kHelpMargin, 1, 0), color.withAlpha(0.6f));
        TextStyle small;
        small.size = kHelpKeysSize;
        small.bold = true;
        small.color = color.lighter(0.45f);
        const std::string line = "Keys: " + keys;
        int w = 0, h = 0;
        Canvas::measure(line, small, w, h);
        // The keys line is neither wrapped nor shrunk. One that is too wide drops the panel
        // already painted and returns an empty canvas, just as a body that does not fit does.
        if (w > textWidth) {
            std::fprintf(stderr, "content: %s (line %d): the keys line is %d units wide (at most %.0f)\n", p.name.c_str(),
                         p.line, w, textWidth);
            return Canvas(p.width, p.height);
        }
        c.text(line, p.width / 2.f, rule + (kHelpKeysHeight - h) / 2 + 2, small);
    }
    return c;
}

Canvas badge(const Piece& p) {
    Canvas c(p.width, p.height);
    Rgba color = Rgba::hex(p.attr("color", "#43A047"));
    // The disc takes 60 percent of the shorter side and the text goes below it. In a 300 x 300
    // picture r is 90, the centre lies at 96, the disc covers 6 to 186 and the text starts at 194.
    float r = std::min(p.width, p.height) * 0.30f;
    float cx = p.width / 2.f, cy = r + 6;
    std::string icon = p.attr("icon", "star");
    c.fill(shape::circle(cx + 3, cy + 5, r), Rgba{0, 0, 0, 0.35f});
    c.fill(shape::circle(cx, cy, r), color);
    c.fill(shape::ring(cx, cy, r - 6, 3), kWhite.withAlpha(0.8f));
    drawIcon(c, icon, cx, cy, r * 1.15f, kWhite);
    float textTop = cy + r + 8;
    TextStyle style;
    // The text is placed by its top edge here and not centred through caption, so its upper edge
    // keeps the same distance from the disc whatever size fitSize returns.
    style.size = std::atoi(p.attr("size", "64").c_str());
    std::string text = p.attr("text");
    style.size = Canvas::fitSize(text, p.width - 12, style);
    style.color = color.lighter(0.25f);
    c.outlinedText(text, cx, textTop, style, Rgba{0, 0, 0, 0.85f}, 4);
    return c;
}

Canvas label(const Piece& p) {
    Canvas c(p.width, p.height);
    Rgba color = Rgba::hex(p.attr("color", "#FFD54F"));
    c.fill(shape::roundRect(p.width / 2.f, p.height / 2.f, p.width / 2.f - 2, p.height / 2.f - 2, p.height / 2.f - 2),
           Rgba{0, 0, 0, 0.45f});
    float s = p.height * 0.55f;
    std::string icon = p.attr("icon");
    float left = 14;
    if (!icon.empty()) {
        drawIcon(c, icon, 14 + s / 2 + 6, p.height / 2.f, s, color);
        // The icon covers 20 to 20 + s, so the text begins 8 units after it. For a label 240 x 60,
        // s is 33, the text starts at 61, has a width of 165 and is centred at 143.5.
        left = 28 + s;
    }
    caption(c, p.attr("text"), left + (p.width - left - 14) / 2, p.height / 2.f, p.width - left - 14, 44, color);
    return c;
}

Canvas stamp(const Piece& p) {
    Canvas c(p.width, p.height);
    Rgba color = Rgba::hex(p.attr("color", "#FFC107"));
    float cx = p.width / 2.f, cy = p.height / 2.f;
    float outer = std::min(p.width, p.height) / 2.f - 4;
    // A burst behind a ribbon that carries the text.
    c.fill(star(cx, cy, outer, outer * 0.78f, 16), color);
    // The lighter burst is 8 units shorter at both tips and notches, so the first one stays
    // visible around it as a border.
    c.fill(star(cx, cy, outer - 8, outer * 0.78f - 8, 16), color.lighter(0.35f));
    float rh = p.height * 0.34f;
    c.fill(shape::roundRect(cx, cy, p.width / 2.f - 2, rh / 2, 8), Rgba::hex("#C62828"));
    c.fill(shape::subtract(shape::roundRect(cx, cy, p.width / 2.f - 2, rh / 2, 8),
                           shape::roundRect(cx, cy, p.width / 2.f - 6, rh / 2 - 4, 6)),
           kWhite.withAlpha(0.8f));
    caption(c, p.attr("text", "New record!"), cx, cy, p.width - 24.f, 40, kWhite);
    return c;
}

Canvas lane(const Piece& p) {
    // Drawn with additive blending over a black field: bright means white lane.
    Canvas c(p.width, p.height, Rgba::bytes(232, 232, 232));
    // roundRect takes a centre and half extents, so 1.5 and 1.5 cover x from 0 to 3: a grey line
    // along the full height, repeated at the right edge.
    c.fill(shape::roundRect(1.5f, p.height / 2.f, 1.5f, p.height / 2.f, 0), Rgba::bytes(150, 150, 150));
    c.fill(shape::roundRect(p.width - 1.5f, p.height / 2.f, 1.5f, p.height / 2.f, 0), Rgba::bytes(150, 150, 150));
    for (int i = 0; i < 4; ++i) {
        // The marks sit at 1/8, 3/8, 5/8 and 7/8 of the height. The half gap at either end keeps
        // their spacing even when lanes are stacked.
        float y = p.height * (i + 0.5f) / 4;
        c.fill(shape::segment(p.width * 0.35f, y, p.width * 0.65f, y, 2), Rgba::bytes(205, 205, 205));
    }
    return c;
}

// An unknown kind does not end the run: it is reported with the piece's name and layout line, and
// a magenta field of the piece's size makes it stand out in the game.
Canvas missing(const Piece& p) {
    std::fprintf(stderr, "content: %s (line %d) has an unknown kind '%s'\n", p.name.c_str(), p.line, p.kind.c_str());
    return Canvas(p.width, p.height, Rgba::hex("#FF00FF"));
}

}  // namespace

// `s` is the side of the box around (cx, cy). Shapes are given in shares of its half, h, so an
// icon scales with its box, while strokes are based on t, which never drops below 2 so that small
// icons keep visible lines. An empty name draws nothing; an unknown one is reported and shown as a
// magenta disc.
void drawIcon(Canvas& c, const std::string& icon, float cx, float cy, float s, Rgba color) {
    float h = s / 2, t = std::max(2.f, s * 0.07f);
    if (icon == "play") {
        c.fill(shape::polygon({cx - h * 0.55f, cy - h * 0.75f, cx + h * 0.8f, cy, cx - h * 0.55f, cy + h * 0.75f}), color);
    } else if (icon == "help") {
        c.fill(shape::ring(cx, cy, h * 0.9f, t), color);
        TextStyle style;
        style.size = static_cast<int>(s * 0.62f);
        style.color = color;
        int w = 0, th = 0;
        Canvas::measure("?", style, w, th);
        c.text("?", cx, cy - th / 2.f, style);
    } else if (icon == "sound") {
        c.fill(shape::polygon({cx - h * 0.85f, cy - h * 0.28f, cx - h * 0.45f, cy - h * 0.28f, cx + h * 0.05f,
                               cy - h * 0.75f, cx + h * 0.05f, cy + h * 0.75f, cx - h * 0.45f, cy + h * 0.28f,
                               cx - h * 0.85f, cy + h * 0.28f}),
               color);
        c.fill(arc(cx - h * 0.05f, cy, h * 0.45f, t * 0.8f, -kPi * 0.3f, kPi * 0.3f), color);
        c.fill(arc(cx - h * 0.05f, cy, h * 0.8f, t * 0.8f, -kPi * 0.3f, kPi * 0.3f), color);
    } else if (icon == "share") {
        float r = h * 0.22f;
        float ax = cx + h * 0.55f, ay = cy - h * 0.6f, bx = cx - h * 0.55f, by = cy, dx = cx + h * 0.55f, dy = cy + h * 0.6f;
        c.fill(shape::segment(ax, ay, bx, by, t * 0.8f), color);
        c.fill(shape::segment(dx, dy, bx, by, t * 0.8f), color);
        for (auto [x, y] : {std::pair{ax, ay}, std::pair{bx, by}, std::pair{dx, dy}}) c.fill(shape::circle(x, y, r), color);
    } else if (icon == "more") {
        float q = h * 0.42f;
        for (int i = 0; i < 4; ++i) {
            float x = cx + (i % 2 ? q : -q) * 1.1f, y = cy + (i / 2 ? q : -q) * 1.1f;
            c.fill(shape::roundRect(x, y, q * 0.8f, q * 0.8f, q * 0.25f), color);
        }
    } else if (icon == "back") {
        c.fill(shape::segment(cx - h * 0.7f, cy, cx + h * 0.7f, cy, t * 1.2f), color);
        c.fill(shape::polygon({cx - h * 0.9f, cy, cx - h * 0.15f, cy - h * 0.65f, cx - h * 0.15f, cy + h * 0.65f}), color);
    } else if (icon == "retry") {
        // The arc runs from -63 to 261 degrees and leaves a gap of 36 at the top. The arrowhead's
        // place is worked out from the same radius and start angle, so these values have to change
        // together.
        c.fill(arc(cx, cy, h * 0.65f, t * 1.2f, -kPi * 0.35f, kPi * 1.45f), color);
        float ax = cx + h * 0.65f * std::cos(-kPi * 0.35f), ay = cy + h * 0.65f * std::sin(-kPi * 0.35f);
        c.fill(shape::polygon({ax - h * 0.35f, ay - h * 0.05f, ax + h * 0.35f, ay - h * 0.05f, ax, ay + h * 0.4f}), color);
    } else if (icon == "modes") {
        for (int i = -1; i <= 1; ++i) {
            float y = cy + i * h * 0.55f;
            c.fill(shape::circle(cx - h * 0.7f, y, t * 1.3f), color);
            c.fill(shape::segment(cx - h * 0.35f, y, cx + h * 0.8f, y, t * 1.1f), color);
        }
    } else if (icon == "star") {
        // A five-pointed star reaches its full radius upwards but only about 0.81 of it downwards;
        // the small shift down evens that out in the box.
        c.fill(star(cx, cy + h * 0.05f, h * 0.95f, h * 0.42f, 5), color);
    } else if (icon == "cross") {
        c.fill(shape::segment(cx - h * 0.55f, cy - h * 0.55f, cx + h * 0.55f, cy + h * 0.55f, t * 1.6f), color);
        c.fill(shape::segment(cx + h * 0.55f, cy - h * 0.55f, cx - h * 0.55f, cy + h * 0.55f, t * 1.6f), color);
    } else if (icon == "check") {
        c.fill(shape::segment(cx - h * 0.6f, cy, cx - h * 0.15f, cy + h * 0.45f, t * 1.5f), color);
        c.fill(shape::segment(cx - h * 0.15f, cy + h * 0.45f, cx + h * 0.65f, cy - h * 0.5f, t * 1.5f), color);
    } else if (icon == "up" || icon == "down") {
        float dir = icon == "up" ? -1.f : 1.f;
        for (int i = 0; i < 2; ++i) {
            // `dir` mirrors both the place of a chevron and its point. For "up" the arms start at
            // 0.45 h above and 0.15 h below the centre, and each rises by another 0.5 h to its
            // tip.
            float y = cy + dir * (h * 0.45f - i * h * 0.6f);
            c.fill(shape::segment(cx - h * 0.6f, y, cx, y + dir * h * 0.5f, t * 1.3f), color);
            c.fill(shape::segment(cx + h * 0.6f, y, cx, y + dir * h * 0.5f, t * 1.3f), color);
        }
    } else if (icon == "heart") {
        c.fill(heart(cx, cy, s), color);
    } else if (icon == "clock") {
        c.fill(shape::ring(cx, cy, h * 0.85f, t), color);
        c.fill(shape::segment(cx, cy, cx, cy - h * 0.55f, t), color);
        c.fill(shape::segment(cx, cy, cx + h * 0.4f, cy, t), color);
    } else if (icon == "wave") {
        std::vector<float> pts;
        for (int i = 0; i <= 16; ++i) {
            float x = cx - h * 0.9f + i * h * 1.8f / 16;
            pts.push_back(x);
            // Sixteen steps of pi / 4 make two full periods across 1.8 h. The minus sign lets the
            // first swing go up, as y grows downwards.
            pts.push_back(cy - h * 0.4f * std::sin(i * kPi / 4));
        }
        // `pts` holds x and y in turn, so each segment uses four values and the next starts two
        // further on; 34 values give 16 segments. Adding to i avoids subtracting from the unsigned
        // size.
        for (size_t i = 0; i + 3 < pts.size(); i += 2) c.fill(shape::segment(pts[i], pts[i + 1], pts[i + 2], pts[i + 3], t), color);
    } else if (icon == "levels") {
        for (int i = 0; i < 3; ++i) {
            // The bars are 0.5, 0.95 and 1.4 h high. Each centre is set half a bar above cy + 0.8
            // h, so they share one base line.
            float bh = h * (0.5f + 0.45f * i);
            float x = cx - h * 0.6f + i * h * 0.6f;
            c.fill(shape::roundRect(x, cy + h * 0.8f - bh / 2, h * 0.22f, bh / 2, 2), color);
        }
    } else if (icon == "duel") {
        c.fill(shape::polygon({cx - h * 0.8f, cy - h * 0.1f, cx - h * 0.1f, cy - h * 0.8f, cx - h * 0.1f, cy - h * 0.1f}), color);
        c.fill(shape::polygon({cx + h * 0.8f, cy + h * 0.1f, cx + h * 0.1f, cy + h * 0.8f, cx + h * 0.1f, cy + h * 0.1f}), color);
    } else if (icon == "flip") {
        c.fill(shape::segment(cx - h * 0.3f, cy - h * 0.7f, cx - h * 0.3f, cy + h * 0.7f, t), color);
        c.fill(shape::polygon({cx - h * 0.75f, cy + h * 0.2f, cx + h * 0.15f, cy + h * 0.2f, cx - h * 0.3f, cy + h * 0.85f}), color);
        c.fill(shape::segment(cx + h * 0.35f, cy + h * 0.7f, cx + h * 0.35f, cy - h * 0.7f, t), color);
        c.fill(shape::polygon({cx - h * 0.1f, cy - h * 0.2f, cx + h * 0.8f, cy - h * 0.2f, cx + h * 0.35f, cy - h * 0.85f}), color);
    } else if (icon == "moon") {
        c.fill(shape::subtract(shape::circle(cx, cy, h * 0.8f), shape::circle(cx + h * 0.4f, cy - h * 0.3f, h * 0.7f)), color);
    } else if (icon == "palette") {
        // Takes the first, third, fifth and seventh tile colours. The `color` argument, its alpha
        // included, has no effect on this icon.
        for (int i = 0; i < 4; ++i) {
            float a = i * kPi / 2 + kPi / 4;
            c.fill(shape::circle(cx + h * 0.45f * std::cos(a), cy + h * 0.45f * std::sin(a), h * 0.3f),
                   Rgba::hex(kTileColours[i * 2]).lighter(0.2f));
        }
    } else if (icon == "run") {
        c.fill(shape::roundRect(cx, cy + h * 0.2f, h * 0.3f, h * 0.5f, 3), color);
        c.fill(shape::segment(cx - h * 0.7f, cy - h * 0.7f, cx - h * 0.7f, cy + h * 0.8f, t * 0.7f), color);
        c.fill(shape::segment(cx + h * 0.7f, cy - h * 0.7f, cx + h * 0.7f, cy + h * 0.8f, t * 0.7f), color);
        // The alpha is scaled rather than set, so the faded tile stays fainter than the rest even
        // when the icon's own colour is translucent.
        c.fill(shape::roundRect(cx, cy - h * 0.6f, h * 0.3f, h * 0.15f, 2), color.withAlpha(color.a * 0.6f));
    } else if (icon == "ice") {
        for (int i = 0; i < 3; ++i) {
            float a = i * kPi / 3;
            c.fill(shape::segment(cx - h * 0.85f * std::cos(a), cy - h * 0.85f * std::sin(a), cx + h * 0.85f * std::cos(a),
                                  cy + h * 0.85f * std::sin(a), t * 0.8f),
                   color);
        }
    } else if (icon == "flag") {
        c.fill(shape::segment(cx - h * 0.55f, cy - h * 0.8f, cx - h * 0.55f, cy + h * 0.85f, t), color);
        // Squares of 0.4 h fill the 1.2 h by 0.8 h cloth exactly, and those with an even i + j are
        // painted: three of the six.
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 2; ++j)
                if ((i + j) % 2 == 0)
                    c.fill(shape::roundRect(cx - h * 0.35f + i * h * 0.4f, cy - h * 0.6f + j * h * 0.4f, h * 0.2f, h * 0.2f, 0), color);
        c.fill(shape::subtract(shape::roundRect(cx + h * 0.05f, cy - h * 0.4f, h * 0.6f, h * 0.4f, 0),
                               shape::roundRect(cx + h * 0.05f, cy - h * 0.4f, h * 0.6f - t * 0.6f, h * 0.4f - t * 0.6f, 0)),
               color);
    } else if (icon == "trophy") {
        // A cup on a stem and a foot, with a handle on either side.
        c.fill(shape::polygon({cx - h * 0.6f, cy - h * 0.75f, cx + h * 0.6f, cy - h * 0.75f, cx + h * 0.42f, cy - h * 0.05f,
                               cx + h * 0.12f, cy + h * 0.15f, cx - h * 0.12f, cy + h * 0.15f, cx - h * 0.42f, cy - h * 0.05f}),
               color);
        c.fill(arc(cx - h * 0.6f, cy - h * 0.45f, h * 0.25f, t, kPi * 0.5f, kPi * 1.5f), color);
        c.fill(arc(cx + h * 0.6f, cy - h * 0.45f, h * 0.25f, t, -kPi * 0.5f, kPi * 0.5f), color);
        c.fill(shape::roundRect(cx, cy + h * 0.38f, h * 0.1f, h * 0.25f, 1), color);
        c.fill(shape::roundRect(cx, cy + h * 0.72f, h * 0.45f, h * 0.12f, 2), color);
    } else if (!icon.empty()) {
        std::fprintf(stderr, "content: unknown icon '%s'\n", icon.c_str());
        c.fill(shape::circle(cx, cy, h), Rgba::hex("#FF00FF"));
    }
}

int drawWrapped(Canvas& c, const std::string& text, float x, float y, float width, float height, TextStyle style,
                float lineSpacing) {
    // Tries the wanted size first and goes down one step at a time until the lines fit in both
    // directions. At size 10 the text is drawn even if it still does not fit. `style` is a copy,
    // so the caller learns the size used from the return value.
    for (; style.size >= 10; --style.size) {
        std::vector<std::string> lines;
        for (const std::string& paragraph : splitLines(text))
            for (const std::string& line : wrap(paragraph, width, style)) lines.push_back(line);
        int lw = 0, lh = 0;
        // "Ag" has both a tall letter and one that hangs below the line, so the line step depends
        // on the size alone and not on the letters of the text.
        Canvas::measure("Ag", style, lw, lh);
        float step = lh * lineSpacing;
        bool fits = lines.size() * step <= height;
        for (const std::string& line : lines) {
            int w = 0, h = 0;
            Canvas::measure(line, style, w, h);
            fits = fits && w <= width;
        }
        // Wrapping depends on the size, so the next pass builds the lines anew. Five lines with a
        // step of 36 need 180; in a height of 150 the loop moves on to the next smaller size.
        if (!fits && style.size > 10) continue;
        float ly = y;
        for (const std::string& line : lines) {
            // `align` is a share of the width: 0 anchors the lines at the left edge, 0.5 at the
            // middle and 1 at the right edge.
            c.text(line, x + style.align * width, ly, style);
            ly += step;
        }
        return style.size;
    }
    // Reached when the wanted size is already below 10: the loop does not run, nothing is drawn
    // and the size comes back unchanged.
    return style.size;
}

// The kind "icon" means a whole button with a symbol on it; the bare symbols come from drawIcon,
// which the painters call themselves.
Canvas drawPiece(const Piece& p) {
    if (p.kind == "logo") return logo(p);
    if (p.kind == "button") return button(p);
    if (p.kind == "icon") return iconButton(p);
    if (p.kind == "banner") return banner(p);
    if (p.kind == "help") return helpText(p);
    if (p.kind == "badge") return badge(p);
    if (p.kind == "label") return label(p);
    if (p.kind == "stamp") return stamp(p);
    if (p.kind == "lane") return lane(p);
    return missing(p);
}

// ---- standalone pictures

namespace {

// The canvas starts out in the border colour and a square-cornered rectangle covers all but
// `borderWidth` on each side, so the border needs no drawing of its own.
Canvas tile(Rgba fill, Rgba border, float borderWidth = 2) {
    Canvas c(192, 320, border);
    c.fill(shape::roundRect(96, 160, 96 - borderWidth, 160 - borderWidth, 0), fill);
    return c;
}

Canvas speedTile(bool faster) {
    Rgba color = Rgba::hex(faster ? "#FB8C00" : "#1E88E5");
    Canvas c = tile(color, color.darker(0.3f));
    c.fill(shape::roundRect(96, 160, 84, 148, 14), color.lighter(0.12f));
    drawIcon(c, faster ? "up" : "down", 96, 130, 110, kWhite);
    TextStyle style;
    style.size = 34;
    style.color = kWhite;
    c.outlinedText(faster ? "FAST" : "SLOW", 96, 226, style, Rgba{0, 0, 0, 0.35f}, 2);
    return c;
}

Canvas iceOverlay() {
    Canvas c(192, 320);
    c.fill(shape::roundRect(96, 160, 90, 154, 10), Rgba::bytes(170, 225, 255, 140));
    c.fill(shape::subtract(shape::roundRect(96, 160, 90, 154, 10), shape::roundRect(96, 160, 80, 144, 6)),
           Rgba::bytes(235, 250, 255, 220));
    // Cracks and frost.
    const float cracks[][4] = {{40, 60, 96, 150}, {96, 150, 150, 90},  {96, 150, 70, 250}, {70, 250, 120, 290},
                               {150, 90, 170, 40}, {96, 150, 160, 210}, {40, 60, 20, 30}};
    for (auto& k : cracks) c.fill(shape::segment(k[0], k[1], k[2], k[3], 2.2f), Rgba::bytes(255, 255, 255, 230));
    // Six frost dots step 27 units to the right from x = 30. Their heights cycle through 300, 288
    // and 276 while the radii alternate between 4 and 6, and the unequal cycles make the row look
    // irregular.
    for (int i = 0; i < 6; ++i) c.fill(shape::circle(30.f + i * 27, 300 - (i % 3) * 12.f, 4 + i % 2 * 2.f), Rgba::bytes(255, 255, 255, 200));
    return c;
}

Canvas bar(Rgba left, Rgba right, float alpha = 1) {
    Canvas c(720, 16);
    // The mix runs from 0 at the left edge to 1 at the right, and rows above y = 5 are lightened
    // as a shine. `alpha` is applied last, so it holds for the shine too.
    c.fillWith(shape::roundRect(360, 8, 360, 8, 0), [&](float x, float y) {
        Rgba col = left.mix(right, x / 720.f);
        if (y < 5) col = col.lighter(0.3f);
        return col.withAlpha(alpha);
    });
    return c;
}

Canvas backdrop(Rgba top, Rgba bottom, int seed) {
    Canvas c(720, 1280);
    c.fillVertical(everything(), top, bottom, 0, 1280);
    // Faint falling tiles.
    unsigned state = 2463534242u + static_cast<unsigned>(seed) * 7919u;
    // A small xorshift generator instead of the library's random functions, so that a seed yields
    // the same picture on every run. It returns 0 up to 0.9999. The state must not be zero, as it
    // would then stay zero; the seeds 1 to 6 used here avoid that.
    auto next = [&]() {
        state ^= state << 13, state ^= state >> 17, state ^= state << 5;
        return (state % 10000) / 10000.f;
    };
    for (int i = 0; i < 26; ++i) {
        // Each tile takes four numbers in a fixed order: x, y, size, then alpha below. One more or
        // one fewer call would move every tile after it. Sizes run from 40 to 130 and alphas from
        // 0.04 to 0.09.
        float x = next() * 720, y = next() * 1280, s = 40 + next() * 90;
        c.fill(shape::roundRect(x, y, s * 0.45f, s * 0.75f, 8), kWhite.withAlpha(0.04f + next() * 0.05f));
    }
    return c;
}

Canvas ringPicture(bool spinner) {
    Canvas c(128, 128);
    if (!spinner) {
        c.fill(shape::ring(64, 64, 52, 5), Rgba::bytes(255, 255, 255, 235));
        c.fill(shape::ring(64, 64, 44, 2), Rgba::bytes(255, 255, 255, 110));
        return c;
    }
    for (int i = 0; i < 3; ++i) {
        // The arcs start 120 degrees apart and are 81 long, leaving gaps of 39, so the picture
        // looks the same after each third of a turn.
        float from = i * 2 * kPi / 3;
        c.fill(arc(64, 64, 48, 6, from, from + kPi * 0.45f), Rgba::bytes(255, 255, 255, 240));
    }
    return c;
}

Canvas sparkTexture() {
    Canvas c(32, 32);
    c.fillWith(shape::circle(16, 16, 15), [](float x, float y) {
        float d = std::hypot(x - 16, y - 16) / 15.f;
        // The glow fades from the centre: halfway out the alpha is 0.5 to the power 1.6, about
        // 0.33. The floor at 0 matters at the rim, where a distance above 1 would hand pow a
        // negative base and give no number.
        return kWhite.withAlpha(std::pow(std::max(0.f, 1 - d), 1.6f));
    });
    return c;
}

Canvas shardTexture() {
    Canvas c(32, 32);
    c.fill(shape::polygon({16, 1, 27, 16, 16, 31, 5, 16}), Rgba::bytes(255, 255, 255, 200));
    c.fill(shape::polygon({16, 6, 21, 16, 16, 26, 11, 16}), kWhite);
    return c;
}

// `half` 0 gives the whole heart, 1 the left part and any other value the right one. Both parts
// are cut along the same jagged line, so side by side they join without a gap.
Canvas heartPicture(int half) {
    Canvas c(72, 64);
    Sdf h = heart(36, 34, 66);
    Sdf inner = heart(36, 33, 54);
    if (half != 0) {
        // A jagged crack splits the heart down the middle.
        std::vector<float> cut{36, -2, 30, 14, 40, 26, 31, 40, 39, 52, 35, 70};
        std::vector<float> side;
        if (half == 1) side = {-10, -2, 36, -2};
        else side = {82, -2, 36, -2};
        std::vector<float> poly = side;
        // Starts at the second point of the crack, because `side` already ends with the first one.
        // The outline then closes along the outer side at x = -10 or 82, 10 units beyond the
        // canvas, so it trims nothing but the crack.
        for (size_t i = 2; i < cut.size(); ++i) poly.push_back(cut[i]);
        poly.push_back(half == 1 ? -10 : 82);
        poly.push_back(70);
        Sdf keep = shape::polygon(poly);
        h = shape::intersect(h, keep);
        inner = shape::intersect(inner, keep);
    }
    c.fill(h, Rgba::hex("#B71C1C"));
    c.fill(inner, Rgba::hex("#F44336"));
    // The shine spans x from 17 to 31, wholly left of the crack. The cut `inner` therefore keeps
    // it on the left part and removes it from the right one.
    c.fill(shape::intersect(shape::circle(24, 22, 7), inner), Rgba::bytes(255, 255, 255, 150));
    return c;
}

Canvas sideStrip() {
    Canvas c(48, 1270, Rgba::bytes(70, 70, 80));
    for (int i = 0; i < 10; ++i) {
        // Ten blocks of 127 make up the 1270, each centred in its own section, so the pattern also
        // continues evenly across the ends when strips follow one another.
        float y = 63.5f + i * 127;
        c.fill(shape::roundRect(24, y, 16, 40, 6), Rgba::bytes(150, 150, 165));
    }
    c.fill(shape::roundRect(46, 635, 2, 635, 0), Rgba::bytes(200, 200, 210));
    return c;
}

Canvas obstacle() {
    Canvas c(160, 160, Rgba::hex("#B71C1C"));
    // The lighter field spans x from 8 to 152 and the full height, so the dark base remains as an
    // edge at the left and right but not at the top and bottom.
    c.fill(shape::roundRect(80, 80, 72, 80, 0), Rgba::hex("#E53935"));
    for (int i = 0; i < 3; ++i) c.fill(shape::roundRect(40.f + i * 40, 80, 5, 80, 0), Rgba::hex("#EF5350"));
    return c;
}

Canvas speedSign() {
    Canvas c(460, 170);
    Rgba color = Rgba::hex("#FB8C00");
    c.fill(shape::roundRect(230, 85, 226, 80, 40), Rgba{0, 0, 0, 0.45f});
    c.fill(shape::roundRect(230, 85, 222, 76, 38), color);
    // Chevrons near the ends, the words between them with room on both sides.
    drawIcon(c, "up", 62, 85, 72, kWhite);
    // The chevrons cover 26 to 98 and 362 to 434. The words may use 120 to 340, which leaves 22
    // units clear on either side.
    drawIcon(c, "up", 398, 85, 72, kWhite);
    caption(c, "SPEED UP!", 230, 85, 220, 50, kWhite);
    return c;
}

// The sound-off mark, laid over the captioned sound button of this size: a slash across its
// symbol only, clear of the caption below it.
Canvas soundOff(int width, int height) {
    Canvas c(width, height);
    const IconPlace icon = iconPlace(float(height), true);
    // For a button 150 high the symbol is 67.5 in size, so the slash reaches about 28 from its
    // centre at 60 and ends near 88. The wider white line goes down first to leave a light edge
    // around the red.
    const float cx = width / 2.f, reach = icon.size * 0.42f;
    const float x0 = cx - reach, y0 = icon.y + reach, x1 = cx + reach, y1 = icon.y - reach;
    c.fill(shape::segment(x0, y0, x1, y1, 10), kWhite);
    c.fill(shape::segment(x0, y0, x1, y1, 6), Rgba::hex("#E53935"));
    return c;
}

}  // namespace

// The largest common size is the smallest of the fitted ones: 44, 38 and 41 give 38. Zero stands
// for no button seen yet, so an empty list returns 0.
int sharedCaptionSize(const std::vector<const Piece*>& buttons) {
    int shared = 0;
    for (const Piece* p : buttons) {
        TextStyle style;
        style.size = std::atoi(p->attr("size", "44").c_str());
        const int fitted = Canvas::fitSize(p->attr("text"), static_cast<int>(captionArea(*p).width), style);
        shared = shared == 0 ? fitted : std::min(shared, fitted);
    }
    return shared;
}

// Pictures are written one after another without checking each write; the tree's state at the end
// decides the result.
bool writePictures(Tree& tree, const Layout& layout) {
    Rgba grey = Rgba::bytes(196, 196, 196);
    tree.writePicture("p1-01.png", Canvas(768, 1280, Rgba::bytes(240, 240, 240)));
    tree.writePicture("p9-01.png", Canvas(768, 1280, Rgba::bytes(30, 30, 36)));
    // The sound-off mark covers the sound button (p1-10.png1) and is made at its size.
    const Piece* sound = layout.find("p1-10.png1");
    // Without the button in the layout the mark falls back to 150 x 150, so the picture exists
    // either way.
    tree.writePicture("p1-11.png", sound ? soundOff(sound->width, sound->height) : soundOff(150, 150));

    tree.writePicture("p3-02.png", tile(kWhite, grey, 1.5f));
    tree.writePicture("p3-03.png", tile(kInk, Rgba::bytes(70, 70, 70), 1.5f));
    {
        // The tap mark is blended as premultiplied alpha, so it is stored that way.
        Canvas mark(192, 320);
        mark.fill(shape::roundRect(96, 160, 96, 160, 0), Rgba::bytes(210, 210, 210, 150));
        mark.fill(shape::subtract(shape::roundRect(96, 160, 96, 160, 0), shape::roundRect(96, 160, 84, 148, 10)),
                  Rgba::bytes(255, 255, 255, 90));
        tree.writePicture("p3-04.png", mark, true);
    }
    Rgba red = Rgba::hex("#E53935");
    tree.writePicture("p3-05.png", tile(red, red.darker(0.3f), 3));
    tree.writePicture("p3-06.png", speedTile(true));
    tree.writePicture("p3-07.png", speedTile(false));
    tree.writePicture("p3-08.png", iceOverlay());
    tree.writePicture("p3-09.png", obstacle());

    char name[32];
    for (int i = 0; i < 8; ++i) {
        Rgba color = Rgba::hex(kTileColours[i]);
        // File numbers start at 1, so i = 0 writes p4-01.png and p4-01-01.png. The bars further
        // down end in -00, which keeps their names apart from the strips made here.
        std::snprintf(name, sizeof name, "p4-%02d.png", i + 1);
        Canvas t = tile(color, kWhite, 3);
        t.fill(shape::roundRect(96, 160, 70, 130, 16), color.lighter(0.1f));
        tree.writePicture(name, t);
        std::snprintf(name, sizeof name, "p4-%02d-01.png", i + 1);
        Canvas b(720, 120, color);
        // The strip's light upper edge covers y from 0 to 20 and its dark lower edge 108 to 120,
        // with the plain colour between them.
        b.fill(shape::roundRect(360, 10, 360, 10, 0), color.lighter(0.3f));
        b.fill(shape::roundRect(360, 114, 360, 6, 0), color.darker(0.25f));
        tree.writePicture(name, b);
    }
    tree.writePicture("p4-09.png", tile(Rgba::bytes(72, 72, 72), Rgba::bytes(100, 100, 100), 1.5f));
    tree.writePicture("p4-01-00.png", bar(Rgba::hex("#FF7043"), Rgba::hex("#E53935")));
    tree.writePicture("p4-02-00.png", bar(Rgba::hex("#9CCC65"), Rgba::hex("#43A047")));
    tree.writePicture("p4-03-00.png", bar(Rgba::hex("#FFF59D"), Rgba::hex("#FFEE58"), 0.9f));
    tree.writePicture("p4-04-00.png", bar(Rgba::bytes(0, 0, 0), Rgba::bytes(30, 30, 30), 0.5f));

    tree.writePicture("p10-01.png", heartPicture(0));
    tree.writePicture("p10-01-01.png", heartPicture(1));
    tree.writePicture("p10-01-02.png", heartPicture(2));

    tree.writePicture("p6-01.png", sideStrip());
    const char* backdrops[6][2] = {{"#1A237E", "#3949AB"}, {"#4A148C", "#7B1FA2"}, {"#004D40", "#00897B"},
                                   {"#7F0000", "#C62828"}, {"#1B5E20", "#43A047"}, {"#263238", "#546E7A"}};
    for (int i = 0; i < 6; ++i) {
        std::snprintf(name, sizeof name, "p7-%02d.png", i + 1);
        // The number in the name doubles as the seed, so each backdrop scatters its tiles
        // differently and keeps its pattern from run to run.
        tree.writePicture(name, backdrop(Rgba::hex(backdrops[i][0]), Rgba::hex(backdrops[i][1]), i + 1));
    }
    tree.writePicture("p8-10-01.png", speedSign());
    tree.writePicture("circle_01.png", ringPicture(false));
    tree.writePicture("circle_02.png", ringPicture(true));
    tree.writePicture("particle/spark.png", sparkTexture());
    tree.writePicture("particle/shard.png", shardTexture());
    return tree.ok();
}

}  // namespace content
