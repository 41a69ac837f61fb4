/*
 * Reads a line-based description of canvas, gate, sheets, pieces and pages into a Layout, then
 * answers questions about the pieces. load hands the file's text to parse, which joins continued
 * lines, splits them into words and picks a branch by the first word. A mistake is reported and
 * parsing goes on, so one run lists many of them; the result is false if there was one, and the
 * lists may then be incomplete. parse adds to the object's lists without emptying them, so give
 * each text a fresh Layout.
 */
#include "content/generator/Layout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <fstream>
#include <set>
#include <sstream>

namespace content {

// The fallback stands in only for an absent key; "key=" stores an empty value, and that is what
// comes back.
std::string Piece::attr(const std::string& key, const std::string& fallback) const {
    auto it = attrs.find(key);
    return it == attrs.end() ? fallback : it->second;
}

namespace {

// Splits a line into words; double quotes keep spaces inside one word (the quotes are dropped).
bool splitWords(const std::string& line, std::vector<std::string>& words) {
    words.clear();
    std::string word;
    // `any` records that a word has begun even if it has no characters, so "" still yields an
    // empty word.
    bool inQuotes = false, any = false;
    std::size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (c == '"') {
            inQuotes = !inQuotes;
            any = true;
            ++i;
        } else if (!inQuotes && (c == ' ' || c == '\t')) {
            if (any) words.push_back(std::move(word));
            // The string may have just been moved from; clearing it gives the next word a known
            // empty start.
            word.clear();
            any = false;
            ++i;
        } else {
            // The run of characters up to the next quote (or, outside quotes, the next blank)
            // joins the word at once.
            std::size_t end = line.find_first_of(inQuotes ? "\"" : "\" \t", i);
            if (end == std::string::npos) end = line.size();
            word.append(line, i, end - i);
            any = true;
            i = end;
        }
    }
    if (any) words.push_back(std::move(word));
    return !inQuotes;
}

// A finite number and nothing after it ("nan" and "inf" are no place or size).
bool parseNumber(const std::string& text, float& out) {
    char* end = nullptr;
    out = std::strtof(text.c_str(), &end);
    // For empty text strtof stops at the terminator as well, hence the separate test. "12px" fails
    // because the end pointer rests on the p. `out` is overwritten even on failure.
    return !text.empty() && end && *end == '\0' && std::isfinite(out);
}

// A whole size from 1 to `most`, truncated from a number (checked before it is converted).
bool wholeSize(float value, int most, int& out) {
    // With most = 4096, 4096.9 passes and becomes 4096, while 4097 and 0.5 are refused. The range
    // is tested first because converting a float that does not fit an int is undefined.
    if (!(value >= 1.0f && value < static_cast<float>(most) + 1.0f)) return false;
    out = static_cast<int>(value);
    return true;
}

// Splits at the first x: "120x80" gives 120 and 80. Both numbers must parse before either size is
// stored.
bool parseSize(const std::string& text, int& w, int& h) {
    size_t x = text.find('x');
    if (x == std::string::npos) return false;
    float fw = 0, fh = 0;
    if (!parseNumber(text.substr(0, x), fw) || !parseNumber(text.substr(x + 1), fh)) return false;
    return wholeSize(fw, 4096, w) && wholeSize(fh, 4096, h);
}

}  // namespace

bool Layout::load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(messages, "content: cannot read the layout %s\n", path.c_str());
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    return parse(text.str(), path);
}

bool Layout::parse(const std::string& text, const std::string& source) {
    std::istringstream in(text);
    std::string raw, line;
    int number = 0, startLine = 0;
    bool ok = true;
    std::set<std::string> names;
    std::vector<std::string> words;
    // Only reports and marks the failure; the caller must still skip the line with continue. The
    // line number given is the one where a continued line began.
    auto fail = [&](const std::string& why) {
        std::fprintf(messages, "%s:%d: %s\n", source.c_str(), startLine, why.c_str());
        ok = false;
    };
    while (std::getline(in, raw)) {
        ++number;
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        if (line.empty()) startLine = number;
        if (!raw.empty() && raw.back() == '\\') {  // continues on the next line
            raw.pop_back();
            // The space keeps the last word here apart from the first word of the next line.
            // Joining comes before the comment test, so a comment ending in a backslash takes in
            // the next line too.
            line += raw + " ";
            continue;
        }
        line += raw;
        std::string current;
        // The swap also leaves `line` empty, ready for the next entry.
        current.swap(line);
        // Whole-line comments only, so colours like #RRGGBB need no escaping.
        size_t first = current.find_first_not_of(" \t");
        if (first == std::string::npos || current[first] == '#') continue;
        if (!splitWords(current, words)) {
            fail("unclosed quote");
            continue;
        }
        if (words.empty()) continue;
        // This refers into `words`, so the branches below may move out the later words but not the
        // first.
        const std::string& head = words[0];
        if (head == "canvas") {
            float w = 0, h = 0;
            if (words.size() != 3 || !parseNumber(words[1], w) || !parseNumber(words[2], h) ||
                !wholeSize(w, 65536, canvasWidth) || !wholeSize(h, 65536, canvasHeight)) {
                fail("canvas needs a width and a height from 1 to 65536");
                continue;
            }
        } else if (head == "gate") {
            // The gate's size must be positive because positions are divided by it when pieces are
            // mapped to the screen.
            if (words.size() != 5 || !parseNumber(words[1], gateX) || !parseNumber(words[2], gateY) ||
                !parseNumber(words[3], gateWidth) || !parseNumber(words[4], gateHeight) || gateWidth <= 0 ||
                gateHeight <= 0) {
                fail("gate needs x, y, width and height");
                continue;
            }
        } else if (head == "sheet") {
            // Seven characters are the ending's six plus at least one of a name; the length test
            // also keeps the substr start from wrapping below zero.
            if (words.size() != 2 || words[1].size() < 7 || words[1].substr(words[1].size() - 6) != ".plist") {
                fail("sheet needs one name ending in .plist");
                continue;
            }
            // This sheet takes the pieces that follow, up to the next sheet line.
            sheets.push_back({std::move(words[1]), {}});
        } else if (head == "page") {
            if (words.size() < 3) {
                fail("page needs a name, a background and pieces");
                continue;
            }
            pages.push_back({std::move(words[1]), std::move(words[2]),
                             {std::make_move_iterator(words.begin() + 3), std::make_move_iterator(words.end())}});
        } else if (head.size() > 5 && head.substr(head.size() - 5) == ".png1") {
            if (sheets.empty()) {
                fail("a piece before the first sheet");
                continue;
            }
            Piece p;
            p.name = head;
            // The frame is the name without its final 1: "p6-02.png1" becomes "p6-02.png".
            p.frame = head.substr(0, head.size() - 1);
            p.line = startLine;
            // The word count is tested first, so the indexes after it exist.
            if (words.size() < 5 || !parseSize(words[2], p.width, p.height) || !parseNumber(words[3], p.fx) ||
                !parseNumber(words[4], p.fy)) {
                fail("a piece is: NAME KIND WIDTHxHEIGHT X Y [key=value ...]");
                continue;
            }
            p.kind = words[1];
            for (size_t i = 5; i < words.size(); ++i) {
                // The first = splits the word, so a value may contain more of them. A bad
                // attribute fails the parse but the rest are still checked, and a repeated key
                // keeps its last value.
                size_t eq = words[i].find('=');
                if (eq == std::string::npos || eq == 0) {
                    fail("expected key=value, found '" + words[i] + "'");
                    continue;
                }
                p.attrs[words[i].substr(0, eq)] = words[i].substr(eq + 1);
            }
            // Names are unique across all sheets, not just within one, which lets find stop at its
            // first match. The first description stays and the repeat is dropped.
            if (!names.insert(p.name).second) {
                fail("piece " + p.name + " is described twice");
                continue;
            }
            sheets.back().pieces.push_back(std::move(p));
        } else {
            fail("unknown line '" + head + "'");
        }
    }
    // Text still waiting here means the input ended during a continuation.
    if (!line.empty()) fail("the last line ends in \\ but nothing follows");
    // Pages are checked after the last line so that they may name pieces described further down. A
    // piece rejected above counts as unknown here as well.
    for (const PagePreview& page : pages)
        for (const std::string& name : page.pieces)
            if (names.count(name) == 0) {  // every piece taken is in `names`
                std::fprintf(messages, "%s: page %s names an unknown piece %s\n", source.c_str(), page.name.c_str(),
                             name.c_str());
                ok = false;
            }
    return ok;
}

// The pointer leads into the sheet's own list, so adding pieces or sheets later can invalidate it.
// Null when no piece has the name.
const Piece* Layout::find(const std::string& name) const {
    for (const Sheet& s : sheets)
        for (const Piece& p : s.pieces)
            if (p.name == name) return &p;
    return nullptr;
}

Layout::Cover Layout::coverOf(const Piece& under, const Piece& over) const {
    // Both centres follow the screen's width; the offset between them grows with it.
    auto leftEdge = [&](float width) {
        // How far the left edge of `over` lies from that of `under`: the distance between centres
        // plus half the difference in widths. A 100 wide piece at 0.6 over a 400 wide one at 0.5
        // gives 70 + 150 = 220 on a 700 wide screen and 240 on a 900 wide one.
        return (over.fx - under.fx) * width + (under.width - over.width) / 2.f;
    };
    // The edge moves linearly with the width, so the two extreme widths bound every width between
    // them. min and max are needed because it moves left when over.fx is the smaller.
    const float narrow = leftEdge(narrowestWidth()), wide = leftEdge(widestWidth());
    // The part of `under` left uncovered at every width, 220 in that example. The clamp gives 0
    // when `over` starts further left and the full width when it starts past the right edge.
    const float freeRight = std::clamp(std::min(narrow, wide), 0.f, float(under.width));
    // The strip covered at every width runs from the rightmost left edge to the leftmost right
    // edge: 240 to 320 in the example, so its middle, 280, is returned.
    const float coveredLeft = std::max(narrow, wide), coveredRight = std::min(narrow, wide) + over.width;
    return {freeRight, (coveredLeft + coveredRight) / 2.f};
}

}  // namespace content
