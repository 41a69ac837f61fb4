// The URL decoder on hostile text, and the URL round trip.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "zeb/publish/ZebNet.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string decoded = zeb_netUrlDecode(data, static_cast<int>(size));
    // A result of "!error!" is exempt from the length limit because its seven characters can
    // outnumber a short input's bytes; any other result must not outgrow what was decoded.
    if (decoded != "!error!" && decoded.size() > size) std::abort();
    const std::string url = zeb_netUrlEncode(data, static_cast<int>(size));
    if (zeb_netUrlDecode(url.data(), static_cast<int>(url.size())) != std::string(reinterpret_cast<const char*>(data), size)) {
        std::abort();
    }
    return 0;
}
