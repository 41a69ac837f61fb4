// Sprite-sheet descriptions from outside: taking their records and frames must never crash and
// every position must map to the screen without undefined arithmetic, whatever the bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Ref.h"
#include "engine/io/PlistReader.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"
#include "zeb/ZebScreen.h"
#include "zeb/platform/ZebSheet.h"

namespace {

engine::Texture2D* sheetTexture() {
    static engine::RefPtr<engine::Texture2D> texture = [] {
        const std::uint8_t pixels[4 * 4 * 4] = {};
        return engine::RefPtr<engine::Texture2D>(engine::Texture2D::createWithData(pixels, 4, 4));
    }();
    return texture.get();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::PlistValue top;
    if (!engine::PlistReader::parse(std::string_view(reinterpret_cast<const char*>(data), size), top)) return 0;
    zeb_gateResetRecordsForTests();
    engine::SpriteFrameCache::instance().removeSpriteFrames();

    zeb_gateTakePlistRecords(top, "fuzz.plist", nullptr);
    zeb_gateTakePlistRecords(top, "fuzz.plist", sheetTexture());
    for (const auto& [name, entry] : top["frames"].asDictionary()) {
        (void)entry;
        for (const std::string& picture : {name, name + "1"}) {
            (void)zeb_gateGetPlistForPng1(picture);
            const engine::Vec2 position = zeb_positionOfPng1InPack(picture);
            (void)zeb_gateMapPackToScreen(position, engine::Vec2(0, 160), engine::Size(720, 960), engine::Vec2(0, 0),
                                          engine::Size(720, 1280));
        }
    }
    engine::AutoreleasePool::instance().drain();  // what the frame loop would do
    return 0;
}
