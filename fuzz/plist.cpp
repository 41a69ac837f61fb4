// Property-list text from outside (sheets, particle descriptions): parsing must never crash,
// whatever the bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/io/PlistReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The view borrows the fuzzer's buffer, which has no closing zero byte, so the parser has to
    // stop at the given length.
    std::string_view text(reinterpret_cast<const char*>(data), size);
    engine::PlistValue value;
    std::string error;
    if (engine::PlistReader::parse(text, value, &error)) {
        // Entries are read as text, number, rectangle and point whatever they hold, so each
        // conversion also meets values of another kind.
        for (const auto& [key, entry] : value.asDictionary()) {
            (void)entry.asString();
            (void)entry.asInt();
            (void)engine::rectFromString(entry.asString());
            (void)engine::pointFromString(entry.asString());
        }
    }
    (void)engine::rectFromString(text);
    (void)engine::sizeFromString(text);
    return 0;
}
