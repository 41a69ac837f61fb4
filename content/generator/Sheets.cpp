/*
 * Turns the layout's pieces into one texture and one property list per sheet. For each sheet,
 * writeSheets draws a copy of every piece with its shared caption size and cover values filled in,
 * trims it to its visible pixels, works out its canvas place, and then packs, composes and writes.
 * Each frame rectangle is set in two steps: its size at trimming, its position by pack, so
 * composing and the property list must come after packing. Errors clear the result but do not end
 * the loop, so one run reports the problems of all sheets.
 */
#include "content/generator/Sheets.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "content/generator/Art.h"

namespace content {

namespace {

// Pixels kept free between neighbouring frames and at the texture's edges, so filtered sampling at
// a frame's border does not pick up the next picture.
constexpr int kPadding = 2;
constexpr int kMaxTexture = 2048;

// Offsets are whole or half pixels, so one decimal loses nothing: 12 gives "12" and -3.5 gives
// "-3.5".
std::string number(float v) {
    char buf[32];
    if (v == std::floor(v)) std::snprintf(buf, sizeof buf, "%d", static_cast<int>(v));
    else std::snprintf(buf, sizeof buf, "%.1f", v);
    return buf;
}

// Works in one pass over the input, so the ampersand of an inserted entity is not escaped again.
// Quotes stay as they are because the results go only into element text, not into attributes.
std::string xmlEscape(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else out += c;
    }
    return out;
}

// The piece pointer refers into the layout, which must outlive the item; the frame is the record
// that ends up in the property list.
struct Item {
    const Piece* piece;
    Canvas trimmed;
    PackedFrame frame;
};

// Shelf packing, tallest first; returns the texture height, or 0 when it does not fit.
int pack(std::vector<Item*>& items, int width) {
    // Equal heights are ordered by name, so the packing does not depend on how the sort treats
    // ties. Only the pointers move; the items keep their layout order.
    std::sort(items.begin(), items.end(), [](const Item* a, const Item* b) {
        if (a->frame.h != b->frame.h) return a->frame.h > b->frame.h;
        return a->piece->name < b->piece->name;
    });
    // In a texture 256 wide, pieces of 100x50, 100x40 and 100x30 go to x 2 and 104; the third
    // would reach 206 + 100 + 2 = 308, so it opens a shelf at y 2 + 50 + 2 = 54.
    int x = kPadding, y = kPadding, shelf = 0;
    for (Item* item : items) {
        if (item->frame.w + 2 * kPadding > width) return 0;
        if (x + item->frame.w + kPadding > width) {
            x = kPadding;
            y += shelf + kPadding;
            shelf = 0;
        }
        item->frame.x = x, item->frame.y = y;
        x += item->frame.w + kPadding;
        shelf = std::max(shelf, item->frame.h);
    }
    int height = y + shelf + kPadding;
    // Rounds up to a multiple of 4: in the example above, 54 + 30 + 2 = 86 becomes 88.
    height = (height + 3) / 4 * 4;
    return height <= kMaxTexture ? height : 0;
}

}  // namespace

std::string sheetPlist(const std::vector<PackedFrame>& frames, const std::string& textureName, int textureW,
                       int textureH) {
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n<dict>\n    <key>frames</key>\n    <dict>\n";
    std::vector<const PackedFrame*> sorted;
    for (const PackedFrame& f : frames) sorted.push_back(&f);
    // Sorting by frame key makes the text independent of the order in which the frames were
    // passed.
    std::sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) { return a->frame < b->frame; });
    for (const PackedFrame* f : sorted) {
        out += "        <key>" + xmlEscape(f->frame) + "</key>\n        <dict>\n";
        out += "            <key>frame</key>\n            <string>{{" + std::to_string(f->x) + "," + std::to_string(f->y) +
               "},{" + std::to_string(f->w) + "," + std::to_string(f->h) + "}}</string>\n";
        out += "            <key>offset</key>\n            <string>{" + number(f->offsetX) + "," + number(f->offsetY) +
               "}</string>\n";
        out += "            <key>rotated</key>\n            <false/>\n";
        out += "            <key>sourceColorRect</key>\n            <string>{{" + std::to_string(f->canvasLeft) + "," +
               std::to_string(f->canvasTop) + "},{" + std::to_string(f->w) + "," + std::to_string(f->h) +
               "}}</string>\n";
        out += "            <key>sourceSize</key>\n            <string>{" + std::to_string(f->sourceW) + "," +
               std::to_string(f->sourceH) + "}</string>\n";
        out += "        </dict>\n";
    }
    out += "    </dict>\n    <key>metadata</key>\n    <dict>\n";
    out += "        <key>format</key>\n        <integer>2</integer>\n";
    out += "        <key>realTextureFileName</key>\n        <string>" + xmlEscape(textureName) + "</string>\n";
    out += "        <key>size</key>\n        <string>{" + std::to_string(textureW) + "," + std::to_string(textureH) +
           "}</string>\n";
    out += "        <key>textureFileName</key>\n        <string>" + xmlEscape(textureName) + "</string>\n";
    out += "    </dict>\n</dict>\n</plist>\n";
    return out;
}

// Buttons that name one "captions" group share one caption size.
std::map<std::string, int> captionGroupSizes(const Layout& layout) {
    // Groups are gathered over all sheets, so buttons on different sheets can share a size.
    std::map<std::string, std::vector<const Piece*>> groups;
    for (const Sheet& sheet : layout.sheets)
        for (const Piece& piece : sheet.pieces)
            if (!piece.attr("captions").empty()) groups[piece.attr("captions")].push_back(&piece);
    std::map<std::string, int> sizes;
    for (const auto& [group, buttons] : groups) sizes[group] = sharedCaptionSize(buttons);
    return sizes;
}

// A piece with "clear=NAME" keeps its text out of what the piece NAME, lying on it, covers at
// any supported shape: the drawing gets the free part's end ("freeright") and the middle of the
// part always covered ("coveredx"), both in the piece's units from its left edge.
bool resolveCover(const Layout& layout, Piece& piece) {
    const std::string name = piece.attr("clear");
    if (name.empty()) return true;
    const Piece* over = layout.find(name);
    if (!over) {
        std::fprintf(stderr, "content: %s (line %d): clear=%s names no piece\n", piece.name.c_str(), piece.line,
                     name.c_str());
        return false;
    }
    const Layout::Cover cover = layout.coverOf(piece, *over);
    piece.attrs["freeright"] = std::to_string(cover.freeRight);
    piece.attrs["coveredx"] = std::to_string(cover.coveredCentre);
    return true;
}

bool writeSheets(Tree& tree, const Layout& layout, std::vector<PackedFrame>& frames) {
    bool ok = true;
    const std::map<std::string, int> captionSizes = captionGroupSizes(layout);
    for (const Sheet& sheet : layout.sheets) {
        std::vector<Item> items;
        items.reserve(sheet.pieces.size());
        for (const Piece& piece : sheet.pieces) {
            Piece shown = piece;
            // A piece without a group looks up the empty name, which is never a key in the map,
            // and so keeps its own size.
            if (auto group = captionSizes.find(piece.attr("captions")); group != captionSizes.end())
                shown.attrs["size"] = std::to_string(group->second);
            // Works on the copy, since the layout is const. After a failure the piece is still
            // drawn and packed.
            if (!resolveCover(layout, shown)) ok = false;
            Canvas drawn = drawPiece(shown);
            tree.keepPiece(piece.name, drawn);
            int tx = 0, ty = 0, tw = 0, th = 0;
            drawn.opaqueBounds(tx, ty, tw, th);
            if (tw == 0) {
                std::fprintf(stderr, "content: %s draws nothing\n", piece.name.c_str());
                ok = false;
                continue;
            }
            Item item{&piece, drawn.crop(tx, ty, tw, th), {}};
            PackedFrame& f = item.frame;
            f.piece = piece.name;
            f.frame = piece.frame;
            f.w = tw, f.h = th;
            f.sourceW = layout.canvasWidth, f.sourceH = layout.canvasHeight;
            // The drawn box's top-left on the canvas (y down), then the trimmed part inside it.
            int left = static_cast<int>(std::lround(layout.canvasX(piece.fx) - piece.width / 2.f));
            int top = static_cast<int>(std::lround(layout.canvasHeight - layout.canvasY(piece.fy) - piece.height / 2.f));
            f.canvasLeft = left + tx;
            f.canvasTop = top + ty;
            f.offsetX = f.canvasLeft + tw / 2.f - layout.canvasWidth / 2.f;
            // The subtraction is the other way round than for X because canvasTop counts downwards
            // while the offset counts upwards.
            f.offsetY = layout.canvasHeight / 2.f - (f.canvasTop + th / 2.f);
            items.push_back(std::move(item));
        }
        std::vector<Item*> order;
        // Pointers are taken only once the vector is complete, as growing it could move the items.
        for (Item& item : items) order.push_back(&item);
        int width = 256, height = 0;
        // Takes the first doubled width whose packing is no taller than wide. At 2048 any non-zero
        // height passes, so leaving the loop without a break means height is 0.
        for (; width <= kMaxTexture; width *= 2) {
            height = pack(order, width);
            if (height > 0 && height <= width) break;
        }
        if (height == 0) {
            std::fprintf(stderr, "content: the pieces of %s do not fit one texture\n", sheet.plist.c_str());
            ok = false;
            continue;
        }
        Canvas texture(width, height);
        std::vector<PackedFrame> sheetFrames;
        for (Item& item : items) {
            texture.draw(item.trimmed, static_cast<float>(item.frame.x), static_cast<float>(item.frame.y));
            sheetFrames.push_back(item.frame);
            frames.push_back(item.frame);
        }
        // Relies on the sheet path ending in ".plist", six characters: "sheets/title.plist" gives
        // "sheets/title".
        std::string base = sheet.plist.substr(0, sheet.plist.size() - 6);
        std::string texturePath = base + ".png";
        // The property list names the texture without its folder; a path without a slash is kept
        // whole, since npos + 1 is 0.
        std::string textureName = texturePath.substr(texturePath.find_last_of('/') + 1);
        // The write stands before "&& ok", so it runs even after an earlier failure.
        ok = tree.writePicture(texturePath, texture) && ok;
        ok = tree.write(sheet.plist, sheetPlist(sheetFrames, textureName, width, height)) && ok;
    }
    return ok;
}

}  // namespace content
