// Plain, scrambled and strict base64 decoders on hostile text, and the encoders' round trips.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "zeb/platform/ZebData.h"
#include "zeb/publish/ZebNet.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    // The low-level decoder reads a C string: exactly the buffer it asked for must suffice.
    std::string out(static_cast<std::size_t>(zeb_base64_decode_len(text.c_str())), '\0');
    const int written = zeb_base64_decode(reinterpret_cast<unsigned char*>(out.data()), text.c_str());
    if (written < 0 || static_cast<std::size_t>(written) > out.size()) std::abort();

    (void)zeb_base64Decode(text);
    (void)zeb_base64DecodeV2String(text);
    (void)zeb_base64DecodePlain(text);
    (void)zeb_netBase64Decode(data, static_cast<int>(size));

    if (zeb_base64DecodeV2String(zeb_base64EncodeV2String(text)) != text) std::abort();
    if (zeb_base64DecodePlain(zeb_base64EncodePlain(data, size)) != ZebBytes(data, data + size)) std::abort();
    const std::string strict = zeb_netBase64Encode(data, static_cast<int>(size));
    if (zeb_netBase64Decode(strict.data(), static_cast<int>(strict.size())) != text) std::abort();
    return 0;
}
