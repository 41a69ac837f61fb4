// Loading a settings store file from arbitrary bytes: never crashes, and whatever loads writes
// back as exactly the same bytes (the format has one encoding per set of values); a file of the
// first format writes back in the current one, which loads as the same values.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/io/SettingsStore.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::SettingsStore::Values values;
    if (!engine::SettingsStore::decode(data, size, values)) {
        if (!values.empty()) std::abort();
        return 0;
    }
    const std::string again = engine::SettingsStore::encode(values);
    static constexpr char kFirstFormat[] = "blockgrin-settings 1\n";
    if (size >= sizeof kFirstFormat - 1 && std::memcmp(data, kFirstFormat, sizeof kFirstFormat - 1) == 0) {
        engine::SettingsStore::Values reread;
        if (!engine::SettingsStore::decode(reinterpret_cast<const std::uint8_t*>(again.data()), again.size(), reread) ||
            reread != values)
            std::abort();
        return 0;
    }
    if (again.size() != size || std::memcmp(again.data(), data, size) != 0) std::abort();
    return 0;
}
