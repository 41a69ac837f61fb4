// A hostile heartbeat reply: parsed and applied as the completion does. Whatever it says, every
// promotion taken is complete and opens a web page, and no more are taken than it carries.
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/io/SettingsStore.h"
#include "zeb/publish/ZebHeartBeat.h"
#include "zeb/zebos/ZebOs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool opened = [] {
        // A store in memory-backed storage: saving flushes it on every complete reply.
        struct stat info {};
        const bool shm = ::stat("/dev/shm", &info) == 0 && S_ISDIR(info.st_mode);
        engine::SettingsStore::instance().open(std::string(shm ? "/dev/shm" : "/tmp") + "/blockgrin-fuzz-heartbeat.store");
        return true;
    }();
    (void)opened;
    const std::string body(reinterpret_cast<const char*>(data), size);
    const ZebHttpMap reply = ZebHttpClientImpl::parseReply(body);
    zeb_httpHeartBeatCompleted("HEART_BEAT", "", true, 200, 0.0f, {}, reply);
    const std::vector<ZebManagerInfo>& promotions = zeb_promoteList();
    if (promotions.size() * 6 > reply.size()) std::abort();
    for (const ZebManagerInfo& promotion : promotions) {
        if (promotion.appId.empty() || promotion.yesButton.empty() || promotion.noButton.empty() ||
            promotion.title.empty() || promotion.text.empty() || !zeb_osIsWebURL(promotion.url))
            std::abort();
    }
    return 0;
}
