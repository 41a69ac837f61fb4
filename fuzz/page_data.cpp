// The records loaded from a damaged settings store: whatever text lies under "data", the records
// load as exactly the stored 1208 bytes or as the defaults, every result reads as text, and a new
// result changes its own mode's table only, and only as the ranking allows.
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/io/SettingsStore.h"
#include "game/records/PageData.h"
#include "zeb/platform/ZebData.h"

namespace {

bool isDefaults(const PageRecord& record) {
    if (record.music_on != 1 || record.sound_on != 1 || record.title_lock != 1) return false;
    for (const auto& table : record.best_tables)
        for (const saveXdata& entry : table)
            if (entry.value != 0 || entry.time != 0.0f) return false;
    // Fixed pictures for the first six modes, the six numbers in some order for the others.
    int seen = 0;
    for (int i = 0; i < 12; ++i) {
        const int face = record.face_index[i];
        if (i < 6 ? face != i + 1 : face < 1 || face > 6) return false;
        if (i >= 6) seen |= 1 << face;
    }
    return seen == 0x7e;
}

// Enters `result` and checks that nothing but the mode's own table changed, and that a new record
// is what it claims to be.
void insertAndCheck(PageData& data, const saveXdata& result, game_mode mode) {
    const PageRecord before = data.record();
    const bool isNew = data.insert(result, mode);
    const saveXdata* table = data.getBest(mode);
    const auto tableStart = reinterpret_cast<const char*>(table) - reinterpret_cast<const char*>(&data.record());
    const auto tableEnd = tableStart + static_cast<std::ptrdiff_t>(sizeof(saveXdata) * kPageDataTableSize);
    const auto* old = reinterpret_cast<const char*>(&before);
    const auto* now = reinterpret_cast<const char*>(&data.record());
    if (std::memcmp(old, now, static_cast<std::size_t>(tableStart)) != 0) std::abort();
    if (std::memcmp(old + tableEnd, now + tableEnd, sizeof(PageRecord) - static_cast<std::size_t>(tableEnd)) != 0)
        std::abort();
    if (mode == gm_demo || mode == gm_duel) {
        if (isNew || std::memcmp(old, now, sizeof(PageRecord)) != 0) std::abort();
        return;
    }
    if (isNew && (table[0].value != result.value || std::fabs(table[0].time - result.time) >= 0.002f)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char pattern[] = "/tmp/blockgrin-fuzz-records-XXXXXX";
    if (!::mkdtemp(pattern)) std::abort();
    // Nothing here flushes; the folder only keeps the store away from any real one.
    engine::SettingsStore::instance().open(std::string(pattern) + "/settings.store");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    engine::SettingsStore::instance().setStringForKey(PageData::kSaveKey, text);
    PageData::destroyInstance();
    PageData& records = *PageData::getInstance();

    const ZebBytes stored = zeb_base64DecodePlain(text);
    if (stored.size() == sizeof(PageRecord)) {
        if (std::memcmp(stored.data(), &records.record(), sizeof(PageRecord)) != 0) std::abort();
    } else if (!isDefaults(records.record())) {
        std::abort();
    }

    for (int m = gm_demo; m <= gm_ice + 1; ++m) {
        const auto mode = static_cast<game_mode>(m);
        const saveXdata* table = records.getBest(mode);
        for (int i = 0; i < kPageDataTableSize; ++i)
            if (saveXdata::autoToString(table[i], mode).size() > 32) std::abort();
    }
    for (int m = gm_demo; m <= gm_ice; ++m) {
        const auto mode = static_cast<game_mode>(m);
        const saveXdata best = records.getBest(mode)[0];
        insertAndCheck(records, best, mode);  // a tie with the best
        insertAndCheck(records, saveXdata{12.5f, 30}, mode);
    }

    // What was entered is saved and loads back byte for byte.
    const PageRecord entered = records.record();
    zeb_dataSave(PageData::kSaveKey, &entered, static_cast<int>(sizeof(PageRecord)));
    PageData::destroyInstance();
    if (std::memcmp(&PageData::getInstance()->record(), &entered, sizeof(PageRecord)) != 0) std::abort();
    return 0;
}
