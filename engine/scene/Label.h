#pragma once
// Text on screen, in a bitmap font (.fnt with its page pictures) or a system font (TrueType,
// rendered through SDL_ttf; font names that are no file map onto DejaVu). Text is UTF-8.
//
// Layout: lines break at '\n' and, with a maximum line width (bitmap fonts) or a dimension
// width (system fonts), between words; lines align left, centre or right within the widest line
// (or within that width). The content size is the laid-out block; the anchor is its middle.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/render/BlendFunc.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"

namespace engine {

class BitmapFont;
class Texture2D;

enum class TextHAlignment { Left, Center, Right };
enum class TextVAlignment { Top, Center, Bottom };

class Label : public Node {
public:
    /// An empty label without a font; autoreleased.
    static Label* create();
    /// A bitmap-font label. A font that does not load gives an empty label (one report line).
    /// `imageOffset` moves every glyph's rectangle within the page pictures (pixels).
    static Label* createWithBMFont(const std::string& fntFile, const std::string& text,
                                   TextHAlignment hAlignment = TextHAlignment::Left, float maxLineWidth = 0,
                                   Vec2 imageOffset = {});
    /// A system-font label of `fontSize` points. A zero `dimensions` fits the text.
    static Label* createWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                                       Size dimensions = {}, TextHAlignment hAlignment = TextHAlignment::Left,
                                       TextVAlignment vAlignment = TextVAlignment::Top);

    bool init() override;

    /// Uses a bitmap font; false (reported) when it does not load, and the label shows nothing.
    bool setBMFontFilePath(const std::string& fntFile, Vec2 imageOffset = {});
    const std::string& getBMFontFilePath() const { return fntFile_; }
    /// Uses a system font (a .ttf path, or a name mapped onto DejaVu) of `fontSize` points.
    void setSystemFontName(const std::string& fontName);
    const std::string& getSystemFontName() const { return systemFont_; }
    void setSystemFontSize(float fontSize);
    float getSystemFontSize() const { return systemFontSize_; }

    virtual void setString(const std::string& text);
    const std::string& getString() const { return text_; }

    void setAlignment(TextHAlignment h) { setHorizontalAlignment(h); }
    void setAlignment(TextHAlignment h, TextVAlignment v);
    void setHorizontalAlignment(TextHAlignment h);
    void setVerticalAlignment(TextVAlignment v);
    TextHAlignment getHorizontalAlignment() const { return hAlignment_; }
    TextVAlignment getVerticalAlignment() const { return vAlignment_; }
    /// Bitmap fonts: lines longer than this break between words (0 = no limit).
    void setMaxLineWidth(float width);
    float getMaxLineWidth() const { return maxLineWidth_; }
    /// System fonts: the box the text is laid out in (zero = fit the text).
    void setDimensions(float width, float height);
    Size getDimensions() const { return dimensions_; }

    /// Number of laid-out lines.
    int getStringNumLines() const { return lineCount_; }
    /// Width of each laid-out line (design units).
    const std::vector<float>& getLineWidths() const { return lineWidths_; }
    float getLineHeight() const;
    /// The smallest rectangle holding every drawn glyph, in content space: narrower than the
    /// content box, which also holds the line's room above and below the letters. A zero
    /// rectangle when nothing is drawn.
    Rect getGlyphBox() const;

    /// Premultiplied alpha by default.
    void setBlendFunc(const BlendFunc& blend) { blend_ = blend; }
    const BlendFunc& getBlendFunc() const { return blend_; }

    void draw(Renderer* renderer, const AffineTransform& worldTransform, std::uint32_t flags) override;

    ~Label() override;

protected:
    Label() = default;
    void updateColor() override;

private:
    void layout();
    void layoutBitmap();
    void layoutSystem();

    std::string text_;
    std::string fntFile_;
    BitmapFont* font_ = nullptr;  // retained
    Vec2 imageOffset_;
    std::string systemFont_ = "DejaVuSans";
    float systemFontSize_ = 0;
    RefPtr<Texture2D> systemTexture_;
    TextHAlignment hAlignment_ = TextHAlignment::Left;
    TextVAlignment vAlignment_ = TextVAlignment::Top;
    float maxLineWidth_ = 0;
    Size dimensions_;
    int lineCount_ = 0;
    std::vector<float> lineWidths_;
    std::vector<std::uint32_t> codepoints_;                      // layout scratch
    std::vector<std::pair<std::size_t, std::size_t>> lineRanges_;  // layout scratch
    BlendFunc blend_ = BlendFunc::premultiplied();

    std::vector<Quad> quads_;      // content space
    std::vector<int> quadPages_;
    std::vector<Quad> worldQuads_;
};

}  // namespace engine
