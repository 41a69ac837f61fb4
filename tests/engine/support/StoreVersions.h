#pragma once
// Numbered versions of a settings store's contents, each different from the one before in its
// keys, its values and its size, so that a store that mixes two versions or lost part of one
// cannot pass for either. Shared by the crash test and the writer it kills.

#include <cstdlib>
#include <string>

#include "engine/io/SettingsStore.h"

namespace store_versions {

constexpr int kMostKeys = 7;

/// Every value of version `version` (version 0 is the empty store).
inline engine::SettingsStore::Values contents(long version) {
    engine::SettingsStore::Values values;
    if (version == 0) return values;
    values["version"] = std::to_string(version);
    values["odd"] = version % 2 ? "true" : "false";
    const int keys = 1 + static_cast<int>(version % kMostKeys);
    for (int k = 0; k < keys; ++k) {
        const auto length = static_cast<std::size_t>((version * 37 + k * 1021) % 6000);
        std::string value = std::to_string(version) + "/" + std::to_string(k) + ":";
        value.append(length, static_cast<char>('a' + (version + k) % 26));
        values["k" + std::to_string(k)] = value;
    }
    return values;
}

/// Replaces the store's values (in memory) with those of `version`.
inline void write(engine::SettingsStore& store, long version) {
    for (int k = 0; k < kMostKeys; ++k) store.removeKey("k" + std::to_string(k));
    for (const auto& [key, value] : contents(version)) store.setStringForKey(key, value);
}

/// The version the store claims to hold (0 when it is empty), or -1 when it holds no version.
inline long versionOf(engine::SettingsStore& store) {
    if (!store.hasKey("version")) return store.hasKey("k0") ? -1 : 0;
    char* end = nullptr;
    const std::string text = store.getStringForKey("version");
    const long version = std::strtol(text.c_str(), &end, 10);
    return version > 0 && *end == '\0' ? version : -1;
}

}  // namespace store_versions
