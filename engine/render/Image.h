#pragma once
// Pixels in memory: decoded from a PNG or JPEG file (or its bytes), or wrapped from raw RGBA, and
// saved as PNG or JPEG. Always 8 bits per channel, 4 channels, rows top first.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

class Image : public Ref {
public:
    /// An empty image; autoreleased.
    static Image* create();

    /// Decodes a picture file found through FileUtils. False (reported) when it is missing or
    /// cannot be decoded; the image stays empty.
    bool initWithImageFile(const std::string& name);
    /// Decodes picture bytes (PNG, JPEG, ...). False (reported) on damaged data.
    bool initWithImageData(const std::uint8_t* data, std::size_t size);
    /// Takes `width` x `height` pixels. `bitsPerComponent` must be 8. With 3 components per
    /// pixel (`hasAlpha` false) the data is RGB and alpha becomes 255. False on a size mismatch.
    bool initWithRawData(const std::uint8_t* data, std::size_t size, int width, int height,
                         int bitsPerComponent = 8, bool hasAlpha = true);

    const std::uint8_t* getData() const { return pixels_.data(); }
    std::uint8_t* getData() { return pixels_.data(); }
    std::size_t getDataLen() const { return pixels_.size(); }
    int getWidth() const { return width_; }
    int getHeight() const { return height_; }
    bool isEmpty() const { return pixels_.empty(); }
    /// Whether any pixel is less than fully opaque.
    bool hasTransparency() const;
    /// The pixel at (x, y), rows from the top: RGBA packed as r | g << 8 | b << 16 | a << 24.
    std::uint32_t pixelAt(int x, int y) const;

    /// Writes the image to `path`: JPEG for a ".jpg"/".jpeg" name (quality 90, no alpha), else
    /// PNG. False (reported) when the image is empty or the file cannot be written.
    bool saveToFile(const std::string& path) const;

private:
    Image() = default;
    bool decode(const std::uint8_t* data, std::size_t size, const char* what);
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> pixels_;
};

}  // namespace engine
