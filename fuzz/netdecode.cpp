// The net codec's decoder on hostile messages. The first byte picks what the rest is:
//   0: the wire form itself;
//   1: a message text, scrambled and wrapped correctly, so the header and body checks are reached;
//   2: as 1, with the text checksum fixed up too, so the length field and zlib body are reached.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/support/NetWire.h"
#include "zeb/ZebConfig.h"
#include "zeb/platform/ZebData.h"
#include "zeb/publish/ZebNet.h"

namespace {

using test_net::wrap;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const int mode = data[0] % 3;
    std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    std::string wire = rest;
    if (mode >= 1) {
        if (mode == 2 && rest.size() >= 10) {
            char crc[16];
            std::snprintf(crc, sizeof crc, "0x%08X",
                          zeb_crc32(rest.data() + 10, static_cast<unsigned>(rest.size() - 10)));
            std::memcpy(rest.data(), crc, 10);
        }
        wire = wrap(rest);
    }
    const std::string result = zeb_netDecode(wire.data(), static_cast<int>(wire.size()));
    // A payload that decodes must survive its own round trip.
    if (result.compare(0, 2, "00") != 0) {
        const std::string again = zeb_netEncode(result.data(), static_cast<int>(result.size()));
        if (zeb_netDecode(again.data(), static_cast<int>(again.size())) != result) std::abort();
    }
    return 0;
}
