#pragma once
// A net message text (header + body) as a server would send it: scrambled, with its trailer, in
// base64. Written from the wire format, independently of zeb_netEncode, for the codec's tests and
// its fuzz target.

#include <cstdint>
#include <string>

#include "zeb/ZebConfig.h"
#include "zeb/platform/ZebData.h"
#include "zeb/publish/ZebNet.h"

namespace test_net {

inline std::string wrap(std::string text) {
    const std::uint32_t h = zeb_netHashString(text.data(), static_cast<int>(text.size()));
    const unsigned char shift[3] = {static_cast<unsigned char>(h >> ZebConfig::kNetShiftBitA),
                                    static_cast<unsigned char>(h >> ZebConfig::kNetShiftBitB),
                                    static_cast<unsigned char>(h >> ZebConfig::kNetShiftBitC)};
    for (std::size_t i = 0; i < text.size() && i < ZebConfig::kNetScrambledCount; ++i) {
        text[i] = static_cast<char>(static_cast<unsigned char>(text[i]) + shift[i % 3]);
    }
    const std::uint32_t trailer = zeb_netSwitchInt(h, static_cast<std::uint32_t>(text.size() + 4), true);
    for (int i = 0; i < 4; ++i) text += static_cast<char>(trailer >> (8 * i));
    return zeb_netBase64Encode(text.data(), static_cast<int>(text.size()));
}

}  // namespace test_net
