#pragma once
// The layout description: which pieces each sheet holds, how each piece looks and where it sits
// on the design canvas. See content/layout.txt for the syntax.

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace content {

/// One piece: a picture that is packed into a sheet and keeps its place on the canvas.
struct Piece {
    std::string name;       ///< the png1 name, e.g. "p1-08.png1"
    std::string frame;      ///< the frame key in the sheet: the name without the final "1"
    std::string kind;       ///< how it is drawn (logo, button, icon, banner, help, badge, ...)
    int width = 0, height = 0;  ///< the drawn size in design units
    float fx = 0.5f, fy = 0.5f; ///< the centre as fractions of the visible screen
    std::map<std::string, std::string> attrs;  ///< text, color, icon, ...
    int line = 0;           ///< where it was described
    std::string attr(const std::string& key, const std::string& fallback = "") const;
};

struct Sheet {
    std::string plist;      ///< resource path of the sheet, e.g. "sheets/title.plist"
    std::vector<Piece> pieces;
};

/// A page of the game as the contact sheet shows it: pieces in place over a background colour.
struct PagePreview {
    std::string name;
    std::string background;  ///< a colour "#RRGGBB" or a picture name of the tree
    std::vector<std::string> pieces;
};

struct Layout {
    int canvasWidth = 720, canvasHeight = 1280;
    float gateX = 0, gateY = 160, gateWidth = 720, gateHeight = 960;
    std::vector<Sheet> sheets;
    std::vector<PagePreview> pages;
    std::FILE* messages = stderr;  ///< where load and parse report what is wrong

    /// Reads a layout file; false with messages naming the line on any error.
    bool load(const std::string& path);
    /// Parses layout text; `source` names it in messages.
    bool parse(const std::string& text, const std::string& source);
    const Piece* find(const std::string& name) const;

    /// The visible widths of the supported shapes, from the tallest (9:21) to the widest (3:4 and
    /// every shape wider than the design, which all show its whole width).
    float narrowestWidth() const { return canvasHeight * 9.f / 21.f; }
    float widestWidth() const { return float(canvasWidth); }
    /// How `over` (a piece lying on `under`'s right end) covers `under`, in `under`'s own units
    /// from its left edge, over every supported shape: `freeRight` is where the part it never
    /// covers ends, `coveredCentre` the middle of what it always covers (where a symbol hides
    /// under it at every shape). `freeRight` is `under`'s width when `over` lies elsewhere.
    struct Cover {
        float freeRight, coveredCentre;
    };
    Cover coverOf(const Piece& under, const Piece& over) const;

    /// Canvas position (y up, origin bottom-left) of a point at screen fractions.
    float canvasX(float fx) const { return gateX + fx * gateWidth; }
    float canvasY(float fy) const { return gateY + fy * gateHeight; }
};

}  // namespace content
