// The heartbeat reply on hostile bytes: the body parses into one entry per key, applying it
// never takes a promotion that lacks a field or opens anything but a web page, and the ad
// settings it leaves survive their own saved record.
#include <SDL2/SDL_log.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/io/SettingsStore.h"
#include "zeb/publish/ZebHeartBeat.h"
#include "zeb/zebos/ZebOs.h"
#include "zeb/zebos/desktop/ZebOsDesktop.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    zeb_osSetLogHook([](const std::string&) {});
    SDL_LogSetAllPriority(SDL_LOG_PRIORITY_CRITICAL);
    // A store whose folder cannot be made: saving the ad settings fails at once instead of
    // syncing a file for every input.
    engine::SettingsStore::instance().open("/proc/blockgrin-fuzz/settings.store");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string body(reinterpret_cast<const char*>(data), size);
    const ZebHttpMap reply = ZebHttpClientImpl::parseReply(body);
    if (reply.empty() || reply.size() > size + 1) std::abort();

    zeb_promoteList().clear();  // a halting reply leaves the list alone
    zeb_httpHeartBeatCompleted("heartbeat", "", true, 200, 0.0f, ZebHttpMap(), reply);
    const ZEB_AD_INFO::Record& record = ZEB_AD_INFO::getInstance()->record;
    const auto serverAd = reply.find("server_ad");
    if ((serverAd == reply.end() || serverAd->second != "true") && !zeb_promoteList().empty()) std::abort();
    for (const ZebManagerInfo& promotion : zeb_promoteList()) {
        if (promotion.appId.empty() || promotion.yesButton.empty() || promotion.noButton.empty() ||
            promotion.title.empty() || promotion.text.empty() || promotion.url.empty())
            std::abort();
        if (!zeb_osIsWebURL(promotion.url)) std::abort();
    }
    if (zeb_promoteList().size() > reply.size()) std::abort();

    const std::vector<std::uint8_t> saved = ZEB_AD_INFO::encode(record);
    ZEB_AD_INFO::Record again;
    if (saved.size() != ZEB_AD_INFO::kRecordSize ||
        !ZEB_AD_INFO::decode(saved.data(), static_cast<int>(saved.size()), again) ||
        ZEB_AD_INFO::encode(again) != saved)
        std::abort();
    return 0;
}
