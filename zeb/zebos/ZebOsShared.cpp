// The parts of the operating-system layer that are the same on every platform.

#include "zeb/zebos/ZebOs.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <ctime>
#include <vector>

#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/SceneRunner.h"

// Checks web links, splits the platform clock's time into calendar fields and reads back the drawn
// frame, resting on zeb_osNowSec and the engine's renderer. The half-size capture goes through the
// full-size one and then through zeb_osHalveRgba, so a missing renderer or frame comes out of both
// captures as null. Nothing is kept between calls.
bool zeb_osIsWebURL(const std::string& url) {
    std::size_t schemeEnd = 0;
    for (const char* scheme : {"http://", "https://"}) {
        const std::string prefix(scheme);
        // Shorter texts are skipped so that url[i] below stays in range.
        if (url.size() < prefix.size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < prefix.size() && same; ++i)
            same = std::tolower(static_cast<unsigned char>(url[i])) == prefix[i];
        // At most one scheme can match, as the two differ at index 4 (':' against 's').
        if (same) schemeEnd = prefix.size();
    }
    if (schemeEnd == 0 || schemeEnd == url.size()) return false;
    // The host must come first: "http:///x" or "http://?x" name none.
    const char first = url[schemeEnd];
    if (first == '/' || first == '?' || first == '#' || first == '@' || first == ':') return false;
    for (const char c : url) {
        // Where char is signed, bytes from 0x80 up would be negative without this cast and be
        // refused as control characters.
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7F) return false;
    }
    return true;
}

ZebDateTime zeb_osGetDateTime(bool utc) {
    const ZebOsTime now = zeb_osNowTime();
    const auto seconds = static_cast<std::time_t>(now.seconds);
    std::tm parts{};
    if (utc) {
        gmtime_r(&seconds, &parts);
    } else {
        localtime_r(&seconds, &parts);
    }
    ZebDateTime result;
    result.year = parts.tm_year + 1900;
    result.month = parts.tm_mon + 1;
    result.day = parts.tm_mday;
    result.hour = parts.tm_hour;
    result.minute = parts.tm_min;
    result.second = parts.tm_sec;
    result.millisecond = now.microseconds / 1000;
    result.timezoneMinutesWest = utc ? 0 : static_cast<int>(-parts.tm_gmtoff / 60);
    result.epochSec = now.asSeconds();
    result.utc = utc;
    return result;
}

void zeb_osHalveRgba(const unsigned char* rgba, int width, int height, unsigned char* out) {
    const int halfWidth = width / 2;
    const int halfHeight = height / 2;
    // The stride covers the full width, so an odd last column is stepped over: width 5 gives 2
    // output pixels but 20 bytes per row.
    const std::size_t stride = static_cast<std::size_t>(width) * 4;
    for (int y = 0; y < halfHeight; ++y) {
        const unsigned char* top = rgba + static_cast<std::size_t>(2 * y) * stride;
        const unsigned char* bottom = top + stride;
        for (int x = 0; x < halfWidth; ++x) {
            for (int c = 0; c < 4; ++c) {
                const std::size_t left = static_cast<std::size_t>(8 * x + c);
                // Four bytes of 255 plus 2 make 1022, and 1022 / 4 is 255, so the result fits a
                // byte.
                const unsigned sum = top[left] + top[left + 4] + bottom[left] + bottom[left + 4] + 2u;
                *out++ = static_cast<unsigned char>(sum / 4);
            }
        }
    }
}

engine::Image* zeb_osCaptureScreen() {
    engine::Renderer* renderer = engine::SceneRunner::instance().getRenderer();
    return renderer != nullptr ? renderer->captureFrame() : nullptr;
}

engine::Image* zeb_osCaptureHalfScreen() {
    engine::Image* frame = zeb_osCaptureScreen();
    // A side below 2 pixels would halve to 0 and leave an empty picture.
    if (frame == nullptr || frame->getWidth() < 2 || frame->getHeight() < 2) return nullptr;
    const int width = frame->getWidth() / 2;
    const int height = frame->getHeight() / 2;
    std::vector<unsigned char> half(static_cast<std::size_t>(width) * height * 4);
    zeb_osHalveRgba(frame->getData(), frame->getWidth(), frame->getHeight(), half.data());
    engine::Image* image = engine::Image::create();
    if (!image->initWithRawData(half.data(), half.size(), width, height, 8, true)) return nullptr;
    return image;
}
