/*
 * Converts RGBA pixels to what will be drawn, keeps them in memory and uploads them to a renderer
 * on demand. The init methods fill pixels_, and handleFor later creates the SDL texture, first
 * calling decodeAgain if the pixels were let go. A texture has one upload at a time, tied to a
 * renderer by its id. The file-wide liveTally is kept in step by the constructor, the destructor,
 * takePixels, handleFor and dropUpload, so pixels_ and handle_ should change only through these.
 */
#include "engine/render/Texture2D.h"

#include <SDL.h>

#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/Log.h"

namespace engine {

namespace {
Texture2D::PixelFormat defaultFormat = Texture2D::PixelFormat::RGBA8888;
Texture2D::Tally liveTally;

/// Keeps the top `bits` bits of an 8-bit channel and spreads them back over 0..255.
std::uint8_t quantize(std::uint8_t v, int bits) {
    int levels = (1 << bits) - 1;
    // Rounds to the nearest level, then scales back. With 4 bits there are 15 steps: 100 becomes
    // (1500 + 127) / 255 = 6, and then (1530 + 7) / 15 = 102. 0 and 255 come back unchanged.
    int q = (v * levels + 127) / 255;
    return std::uint8_t((q * 255 + levels / 2) / levels);
}

/// The pixels as drawn: `rgba` reduced to the bits of `format` and premultiplied by alpha.
std::vector<std::uint8_t> drawnPixels(const std::uint8_t* rgba, int width, int height, Texture2D::PixelFormat format) {
    using PixelFormat = Texture2D::PixelFormat;
    std::vector<std::uint8_t> pixels(rgba, rgba + std::size_t(width) * std::size_t(height) * 4);
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        std::uint8_t& r = pixels[i];
        std::uint8_t& g = pixels[i + 1];
        std::uint8_t& b = pixels[i + 2];
        std::uint8_t& a = pixels[i + 3];
        switch (format) {
            case PixelFormat::RGBA4444:
                r = quantize(r, 4), g = quantize(g, 4), b = quantize(b, 4), a = quantize(a, 4);
                break;
            case PixelFormat::RGB5A1:
                // One bit of alpha leaves only on or off: 128 and above become opaque, while 127
                // and below become 0, which the premultiplication below turns into all-zero
                // pixels.
                r = quantize(r, 5), g = quantize(g, 5), b = quantize(b, 5), a = a >= 128 ? 255 : 0;
                break;
            case PixelFormat::RGB565:
                r = quantize(r, 5), g = quantize(g, 6), b = quantize(b, 5), a = 255;
                break;
            case PixelFormat::RGB888: a = 255; break;
            case PixelFormat::A8: r = g = b = 255; break;
            // The weights add up to 256, so the shift by 8 maps white to exactly 255. The sum is
            // taken before any of the three channels is overwritten.
            case PixelFormat::I8: r = g = b = std::uint8_t((r * 77 + g * 150 + b * 29) >> 8), a = 255; break;
            case PixelFormat::AI88: r = g = b = std::uint8_t((r * 77 + g * 150 + b * 29) >> 8); break;
            default: break;
        }
        // Runs after the format step, so the colour is scaled by the reduced alpha. Adding 127
        // rounds to nearest: 200 at alpha 128 gives 25727 / 255 = 100. Opaque pixels would not
        // change and are skipped.
        if (a != 255) {
            r = std::uint8_t((r * a + 127) / 255);
            g = std::uint8_t((g * a + 127) / 255);
            b = std::uint8_t((b * a + 127) / 255);
        }
    }
    return pixels;
}
}  // namespace

void Texture2D::setDefaultPixelFormat(PixelFormat format) {
    // Default is never stored as the default itself; bitsPerPixelOf(Default) looks up
    // defaultFormat and would otherwise call itself without end.
    defaultFormat = format == PixelFormat::Default ? PixelFormat::RGBA8888 : format;
}

Texture2D::PixelFormat Texture2D::getDefaultPixelFormat() { return defaultFormat; }

Texture2D::Tally Texture2D::tally() { return liveTally; }

Texture2D::Texture2D() { ++liveTally.count; }

void Texture2D::takePixels(std::vector<std::uint8_t> pixels) {
    // The old size must be subtracted before the move replaces the vector. Passing an empty vector
    // releases the pixels.
    liveTally.pixelBytes -= pixels_.size();
    pixels_ = std::move(pixels);
    liveTally.pixelBytes += pixels_.size();
}

int Texture2D::bitsPerPixelOf(PixelFormat format) {
    switch (format) {
        case PixelFormat::Default: return bitsPerPixelOf(defaultFormat);
        case PixelFormat::RGBA8888: return 32;
        case PixelFormat::RGB888: return 24;
        case PixelFormat::RGBA4444:
        case PixelFormat::RGB5A1:
        case PixelFormat::RGB565:
        case PixelFormat::AI88: return 16;
        case PixelFormat::A8:
        case PixelFormat::I8: return 8;
    }
    return 32;
}

Texture2D* Texture2D::createWithImage(Image* image, PixelFormat format) {
    auto* texture = new Texture2D();
    // autorelease comes only after a successful init, so a failed texture can be deleted directly
    // here; its destructor takes it out of the tally again.
    if (!texture->initWithImage(image, format)) {
        delete texture;
        return nullptr;
    }
    texture->autorelease();
    return texture;
}

Texture2D* Texture2D::createWithData(const std::uint8_t* rgba, int width, int height, PixelFormat format) {
    auto* texture = new Texture2D();
    if (!texture->initWithData(rgba, width, height, format)) {
        delete texture;
        return nullptr;
    }
    texture->autorelease();
    return texture;
}

bool Texture2D::initWithImage(Image* image, PixelFormat format) {
    if (!image || image->isEmpty()) {
        logLine("Texture2D: no pixels to make a texture of");
        return false;
    }
    return initWithData(image->getData(), image->getWidth(), image->getHeight(), format);
}

bool Texture2D::initWithData(const std::uint8_t* rgba, int width, int height, PixelFormat format) {
    if (!rgba || width <= 0 || height <= 0 || width > 16384 || height > 16384) {
        logLine("Texture2D: refused a texture of %d x %d pixels", width, height);
        return false;
    }
    // Resolved now, so a later change of the default format does not alter this texture's format
    // or its reported size.
    if (format == PixelFormat::Default) format = defaultFormat;
    // Must come before width_ and height_ change, because dropUpload works out the bytes to take
    // off the tally from the old size.
    dropUpload();
    decodeFailed_ = false;
    width_ = width;
    height_ = height;
    format_ = format;
    takePixels(drawnPixels(rgba, width, height, format));
    return true;
}

// Counts the size in the texture's format, not the bytes really held: 100 x 50 pixels in RGBA4444
// give 10000, while pixels_ takes 20000.
std::uint64_t Texture2D::getMemoryBytes() const {
    return std::uint64_t(width_) * std::uint64_t(height_) * std::uint64_t(getBitsPerPixel()) / 8;
}

void Texture2D::setAntiAlias(bool smooth) {
    smooth_ = smooth;
    // Without a live upload only the flag is stored; handleFor applies it to the next one.
    if (handle_ && Renderer::isAlive(rendererId_))
        SDL_SetTextureScaleMode(handle_, smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
}

SDL_Texture* Texture2D::handleFor(Renderer& renderer) {
    // Another renderer does not get a second upload: the old one is dropped first, and a texture
    // from a file then has to decode its picture again.
    if (handle_ && rendererId_ == renderer.getId()) return handle_;
    dropUpload();
    if (pixels_.empty() && !decodeAgain()) return nullptr;
    handle_ = SDL_CreateTexture(renderer.getSDLRenderer(), SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, width_, height_);
    if (!handle_) {
        logLine("Texture2D: upload of %d x %d pixels failed: %s", width_, height_, SDL_GetError());
        return nullptr;
    }
    SDL_UpdateTexture(handle_, nullptr, pixels_.data(), width_ * 4);
    SDL_SetTextureScaleMode(handle_, smooth_ ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    rendererId_ = renderer.getId();
    liveTally.uploadedBytes += std::uint64_t(width_) * std::uint64_t(height_) * 4;
    // A picture from a file is decoded again should another renderer want it: the renderer
    // holds its pixels now.
    if (!path_.empty()) takePixels({});
    return handle_;
}

bool Texture2D::decodeAgain() {
    // decodeFailed_ keeps a broken file from being read and reported at every draw. Only a
    // successful initWithData clears it.
    if (path_.empty() || decodeFailed_) return false;
    RefPtr<Image> image(Image::create());
    if (!image->initWithImageFile(path_)) {
        decodeFailed_ = true;  // reported by the image, once
        return false;
    }
    // A changed size is refused because frame rectangles and the upload tally rest on the old one,
    // and drawnPixels would read width_ x height_ pixels from an image of another size.
    if (image->getWidth() != width_ || image->getHeight() != height_) {
        logLine("Texture2D: \"%s\" is %d x %d pixels now, not %d x %d; not drawn", path_.c_str(), image->getWidth(),
                image->getHeight(), width_, height_);
        decodeFailed_ = true;
        return false;
    }
    takePixels(drawnPixels(image->getData(), width_, height_, format_));
    return true;
}

void Texture2D::dropUpload() {
    // A renderer that is gone took its textures with it.
    if (handle_ && Renderer::isAlive(rendererId_)) SDL_DestroyTexture(handle_);
    // The tally goes down even when the renderer is already gone, since its textures went with it.
    if (handle_) liveTally.uploadedBytes -= std::uint64_t(width_) * std::uint64_t(height_) * 4;
    handle_ = nullptr;
    rendererId_ = 0;
}

Texture2D::~Texture2D() {
    dropUpload();
    takePixels({});
    --liveTally.count;
}

}  // namespace engine
