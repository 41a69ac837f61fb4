/*
 * Decodes picture files or bytes into one tightly packed RGBA buffer, copies raw RGB or RGBA data
 * into the same form, and writes it back out as PNG or JPEG. File loading reads the bytes and
 * hands them to the same decoder as in-memory data. The width, height and buffer are replaced
 * together only after the checks have passed, so a refused input leaves the previous contents as
 * they were.
 */
#include "engine/render/Image.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cctype>

#include "engine/io/FileUtils.h"
#include "engine/runtime/Log.h"

namespace engine {

namespace {
// Decoding and saving both call this, so whichever happens first starts the codecs; later calls
// return at once.
void startCodecs() {
    static bool started = false;
    if (started) return;
    started = true;
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
}

// `suffix` must be given in lower case, because only the characters of `text` are lowered. The
// cast matters since tolower is undefined for negative char values.
bool endsWithNoCase(const std::string& text, const char* suffix) {
    std::size_t n = std::char_traits<char>::length(suffix);
    if (text.size() < n) return false;
    for (std::size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(text[text.size() - n + i])) != suffix[i]) return false;
    return true;
}

/// Wraps the pixels in a surface that SDL_image can write (no copy).
SDL_Surface* surfaceOf(const std::vector<std::uint8_t>& pixels, int w, int h) {
    // SDL takes a non-const pointer, hence the cast. The surface only borrows the buffer, so
    // `pixels` must stay alive and unchanged in size until the surface is freed.
    return SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(pixels.data()), w, h, 32, w * 4,
                                              SDL_PIXELFORMAT_RGBA32);
}
}  // namespace

Image* Image::create() {
    auto* image = new Image();
    image->autorelease();
    return image;
}

bool Image::initWithImageFile(const std::string& name) {
    std::string path = FileUtils::instance().fullPathForFilename(name);
    if (path.empty()) {
        logLine("Image: picture \"%s\" not found", name.c_str());
        return false;
    }
    ByteBuffer data = FileUtils::instance().getDataFromFile(path);
    if (data.empty()) {
        logLine("Image: picture \"%s\" is empty or unreadable", name.c_str());
        return false;
    }
    return decode(data.data(), data.size(), name.c_str());
}

bool Image::initWithImageData(const std::uint8_t* data, std::size_t size) {
    return decode(data, size, "(picture data)");
}

bool Image::decode(const std::uint8_t* data, std::size_t size, const char* what) {
    startCodecs();
    // SDL takes the size as an int, so anything beyond the largest int is refused before the cast.
    if (!data || size == 0 || size > 0x7fffffff) {
        logLine("Image: picture \"%s\" has no data", what);
        return false;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(data, int(size));
    // The 1 makes SDL_image close the reader, whether decoding succeeds or not, so it must not be
    // closed again here.
    SDL_Surface* loaded = rw ? IMG_Load_RW(rw, 1) : nullptr;
    if (!loaded) {
        logLine("Image: picture \"%s\" could not be decoded (%s)", what, IMG_GetError());
        return false;
    }
    // Brings palette, grey or RGB pictures to one layout, with the bytes in the order R, G, B, A
    // on either endianness.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) {
        logLine("Image: picture conversion failed (%s)", SDL_GetError());
        return false;
    }
    width_ = rgba->w;
    height_ = rgba->h;
    pixels_.resize(std::size_t(width_) * std::size_t(height_) * 4);
    SDL_LockSurface(rgba);
    for (int y = 0; y < height_; ++y) {
        // SDL may pad its rows, so `pitch` can exceed width × 4. Copying row by row drops the
        // padding that one single copy would carry into the buffer.
        const auto* row = static_cast<const std::uint8_t*>(rgba->pixels) + std::size_t(y) * std::size_t(rgba->pitch);
        std::copy(row, row + std::size_t(width_) * 4, pixels_.begin() + std::ptrdiff_t(std::size_t(y) * width_ * 4));
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return true;
}

bool Image::initWithRawData(const std::uint8_t* data, std::size_t size, int width, int height, int bitsPerComponent,
                            bool hasAlpha) {
    if (!data || width <= 0 || height <= 0 || bitsPerComponent != 8) {
        logLine("Image: raw data of %d x %d pixels (%d bits) refused", width, height, bitsPerComponent);
        return false;
    }
    std::size_t components = hasAlpha ? 4 : 3;
    std::size_t count = std::size_t(width) * std::size_t(height);
    // Only too little data is refused; bytes past the last pixel are ignored. For 2 x 2 pixels at
    // least 12 bytes are needed without alpha and 16 with it.
    if (size < count * components) {
        logLine("Image: raw data of %zu bytes is too short for %d x %d pixels", size, width, height);
        return false;
    }
    width_ = width;
    height_ = height;
    if (hasAlpha) {
        pixels_.assign(data, data + count * 4);
        return true;
    }
    pixels_.resize(count * 4);
    // Spreads 3 bytes to 4: pixel 1 reads bytes 3 to 5 and writes bytes 4 to 7, the last being the
    // opaque alpha.
    for (std::size_t i = 0; i < count; ++i) {
        pixels_[i * 4] = data[i * 3];
        pixels_[i * 4 + 1] = data[i * 3 + 1];
        pixels_[i * 4 + 2] = data[i * 3 + 2];
        pixels_[i * 4 + 3] = 255;
    }
    return true;
}

bool Image::hasTransparency() const {
    // Starts at the first alpha byte and steps a whole pixel at a time. An empty image reports
    // false.
    for (std::size_t i = 3; i < pixels_.size(); i += 4)
        if (pixels_[i] != 255) return true;
    return false;
}

std::uint32_t Image::pixelAt(int x, int y) const {
    // Outside the image the result is 0, which equals a fully transparent black pixel, so callers
    // cannot tell the two apart.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    const std::uint8_t* p = pixels_.data() + (std::size_t(y) * width_ + x) * 4;
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

bool Image::saveToFile(const std::string& path) const {
    startCodecs();
    if (pixels_.empty()) {
        logLine("Image: nothing to save to \"%s\"", path.c_str());
        return false;
    }
    SDL_Surface* surface = surfaceOf(pixels_, width_, height_);
    if (!surface) {
        logLine("Image: cannot save \"%s\": %s", path.c_str(), SDL_GetError());
        return false;
    }
    int rc;
    // The name alone picks the format; a name with another ending, or none, is written as PNG.
    if (endsWithNoCase(path, ".jpg") || endsWithNoCase(path, ".jpeg")) {
        rc = IMG_SaveJPG(surface, path.c_str(), 90);
    } else {
        rc = IMG_SavePNG(surface, path.c_str());
    }
    SDL_FreeSurface(surface);
    if (rc != 0) {
        logLine("Image: writing \"%s\" failed: %s", path.c_str(), IMG_GetError());
        return false;
    }
    return true;
}

}  // namespace engine
