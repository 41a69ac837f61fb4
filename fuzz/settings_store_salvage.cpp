// The settings store's record parser and salvage, past its checksums. Mutated store files almost
// never keep their CRCs right, so the bytes are taken as a store whose checks are set right
// first (every record whose lengths fit, and the file's own check when the records end just
// before it); the raw bytes are salvaged too. Then:
//   - whatever decodes writes back as exactly the same bytes, and salvages to the same values,
//     with a header that counts them all;
//   - every cut of a file that decodes keeps every record before the cut, with its value;
//   - a store started on the bytes (reading only) holds what the salvage gave back.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <zlib.h>

#include "engine/io/SettingsStore.h"

namespace {

using engine::SettingsStore;

constexpr char kHeader[] = "blockgrin-settings 2\n";
constexpr std::size_t kHeaderSize = sizeof kHeader - 1;

std::uint32_t u32At(const std::string& bytes, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<std::uint8_t>(bytes[at + static_cast<std::size_t>(i)]);
    return v;
}

void putU32At(std::string& bytes, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xff);
}

std::uint32_t crcOf(const std::string& bytes, std::size_t at, std::size_t length) {
    return static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(bytes.data() + at), static_cast<uInt>(length)));
}

// Sets every check of the bytes right as far as the records' lengths fit. Returns where each
// record ends (offsets), in order.
std::string withChecksSet(std::string bytes, std::vector<std::size_t>& recordEnds) {
    if (bytes.size() < kHeaderSize + 4 || bytes.compare(0, kHeaderSize, kHeader) != 0) return bytes;
    std::size_t at = kHeaderSize + 4;
    while (at + 16 <= bytes.size()) {
        const std::uint64_t total = 16ull + u32At(bytes, at) + u32At(bytes, at + 4);
        if (total > bytes.size() - at) break;
        putU32At(bytes, at + 8, crcOf(bytes, at, 8));
        putU32At(bytes, at + static_cast<std::size_t>(total) - 4, crcOf(bytes, at, static_cast<std::size_t>(total) - 4));
        at += static_cast<std::size_t>(total);
        recordEnds.push_back(at);
    }
    if (at + 4 == bytes.size()) putU32At(bytes, at, crcOf(bytes, 0, at));
    return bytes;
}

const std::uint8_t* bytesOf(const std::string& text) { return reinterpret_cast<const std::uint8_t*>(text.data()); }

std::string storePath;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char pattern[] = "/tmp/blockgrin-fuzz-salvage-XXXXXX";
    if (!::mkdtemp(pattern)) std::abort();
    storePath = std::string(pattern) + "/settings.store";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string raw(reinterpret_cast<const char*>(data), size);
    SettingsStore::Values values;
    SettingsStore::salvage(bytesOf(raw), raw.size(), values);

    std::vector<std::size_t> recordEnds;
    const std::string fixed = withChecksSet(raw, recordEnds);
    SettingsStore::Values decoded, salvaged;
    const std::size_t claimed = SettingsStore::salvage(bytesOf(fixed), fixed.size(), salvaged);
    const bool currentFormat = fixed.size() >= kHeaderSize && fixed.compare(0, kHeaderSize, kHeader) == 0;
    if (SettingsStore::decode(bytesOf(fixed), fixed.size(), decoded) && currentFormat) {
        if (SettingsStore::encode(decoded) != fixed) std::abort();
        if (salvaged != decoded || claimed != decoded.size()) std::abort();
        // Every cut keeps the records that end before it.
        for (std::size_t cut : {fixed.size() / 2, fixed.size() - 1, fixed.size() - 5}) {
            if (cut > fixed.size()) continue;
            SettingsStore::Values kept;
            SettingsStore::salvage(bytesOf(fixed), cut, kept);
            auto record = decoded.begin();
            for (std::size_t end : recordEnds) {
                if (end > cut) break;
                auto found = kept.find(record->first);
                if (found == kept.end() || found->second != record->second) std::abort();
                ++record;
            }
        }
    } else if (currentFormat && !decoded.empty()) {
        std::abort();
    }

    // The store's own start on the fixed bytes, reading only: no backup lies beside it, so it
    // holds what decodes or else what the salvage gives back.
    {
        FILE* file = std::fopen(storePath.c_str(), "wb");
        if (!file) std::abort();
        std::fwrite(fixed.data(), 1, fixed.size(), file);
        std::fclose(file);
    }
    SettingsStore store(storePath);
    store.setSavingEnabled(false);
    const SettingsStore::Values& expected = decoded.empty() && !salvaged.empty() ? salvaged : decoded;
    for (const auto& [key, value] : expected)
        if (store.getStringForKey(key, value + "x") != value) std::abort();
    return 0;
}
