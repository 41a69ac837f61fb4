// The INI escape decoder on hostile text, and the escape round trip.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "zeb/publish/ZebNet.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    (void)zeb_netIniDecode(text);
    (void)zeb_netIniNeedEncode(text, true);
    const std::string escaped = zeb_netIniEncode(text);
    if (escaped.find_first_of("\r\n=") != std::string::npos) std::abort();
    if (zeb_netIniDecode(escaped) != text) std::abort();
    return 0;
}
