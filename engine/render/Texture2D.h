#pragma once
// A picture ready for drawing. The pixels are converted to the texture's pixel format and back
// to 8 bits per channel, with the colour premultiplied by alpha (so additive and premultiplied
// blending add nothing where the picture is transparent), and uploaded to a renderer the first
// time it draws the texture, so textures can be made before any window exists and survive a
// change of renderer. A texture made from pixels keeps them in memory; one loaded from a file
// (with a path) lets go of them once uploaded and decodes the file again when another renderer
// draws it. One pixel is one design unit of content size.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

struct SDL_Texture;

namespace engine {

class Image;
class Renderer;

class Texture2D : public Ref {
public:
    /// Pixel formats. Every format is drawn from 8-bit channels; a format with fewer bits keeps
    /// only as many bits of each channel as it has (RGBA4444 keeps the top 4 of every channel)
    /// and counts its own size in memory.
    enum class PixelFormat { Default, RGBA8888, RGB888, RGBA4444, RGB5A1, RGB565, A8, I8, AI88 };

    /// The format new textures get when none is asked for. RGBA8888 at start.
    static void setDefaultPixelFormat(PixelFormat format);
    static PixelFormat getDefaultPixelFormat();
    /// Bits of memory one pixel of `format` takes.
    static int bitsPerPixelOf(PixelFormat format);

    /// What the textures alive now hold: how many there are, the bytes of decoded pixels they
    /// keep in memory (4 per pixel) and the bytes of their uploads to a renderer (4 per pixel).
    struct Tally {
        std::uint64_t count = 0;
        std::uint64_t pixelBytes = 0;
        std::uint64_t uploadedBytes = 0;
    };
    static Tally tally();

    /// A texture of the image's pixels; null (reported) when the image is empty. Autoreleased.
    static Texture2D* createWithImage(Image* image, PixelFormat format = PixelFormat::Default);
    /// A texture of `width` x `height` RGBA pixels (4 bytes each, rows top first).
    static Texture2D* createWithData(const std::uint8_t* rgba, int width, int height,
                                     PixelFormat format = PixelFormat::Default);

    bool initWithImage(Image* image, PixelFormat format = PixelFormat::Default);
    bool initWithData(const std::uint8_t* rgba, int width, int height, PixelFormat format = PixelFormat::Default);

    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }
    /// The size in design units (equal to pixels).
    Size getContentSize() const { return Size(float(width_), float(height_)); }
    PixelFormat getPixelFormat() const { return format_; }
    int getBitsPerPixel() const { return bitsPerPixelOf(format_); }
    /// Bytes this texture takes in its format: width x height x bits per pixel / 8.
    std::uint64_t getMemoryBytes() const;
    /// Always true: the colour of every pixel is multiplied by its alpha.
    bool hasPremultipliedAlpha() const { return true; }
    /// The pixels as drawn (RGBA premultiplied, 8 bits per channel, rows top first); empty for a
    /// texture with a path once it is uploaded.
    const std::vector<std::uint8_t>& getPixels() const { return pixels_; }

    /// The file the texture was loaded from ("" for textures made from pixels); its pixels are
    /// decoded from it again when they are needed after an upload.
    const std::string& getPath() const { return path_; }
    void setPath(std::string path) { path_ = std::move(path); }

    /// Smooth (linear) or pixelated (nearest) sampling. Smooth at start.
    void setAntiAlias(bool smooth);
    bool isAntiAlias() const { return smooth_; }

    ~Texture2D() override;

    /// The upload of this texture to `renderer` (made on first use); null when SDL refuses.
    SDL_Texture* handleFor(Renderer& renderer);

private:
    Texture2D();
    void dropUpload();
    // The pixels of the texture's file, decoded again; false (reported once) when it is gone,
    // damaged or of another size now.
    bool decodeAgain();
    // Replaces the decoded pixels, keeping the tally.
    void takePixels(std::vector<std::uint8_t> pixels);

    int width_ = 0;
    int height_ = 0;
    PixelFormat format_ = PixelFormat::RGBA8888;
    std::vector<std::uint8_t> pixels_;
    std::string path_;
    bool smooth_ = true;
    bool decodeFailed_ = false;
    SDL_Texture* handle_ = nullptr;
    std::uint64_t rendererId_ = 0;
};

}  // namespace engine
