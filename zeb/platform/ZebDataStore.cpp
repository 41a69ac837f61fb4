// Saved records: byte records kept in the engine's settings store as base64 text, and the
// store's notices shown to the player. Apart from the rest of ZebData, which build tools link alone.

#include <cstring>
#include <string>

#include "engine/io/SettingsStore.h"
#include "zeb/platform/ZebData.h"
#include "zeb/platform/ZebText.h"

// ---- Saved records ------------------------------------------------------------------------------

void zeb_dataSave(const char* key, const void* data, int length) {
    if (key == nullptr) return;
    std::string text;
    if (length >= 1 && data != nullptr) {
        text = zeb_base64EncodePlain(data, static_cast<std::size_t>(length));
    }
    engine::SettingsStore::instance().setStringForKey(key, text);
}

namespace {

// Decodes a record's text into the buffer as zeb_dataLoad describes.
int loadRecordText(const std::string& text, unsigned char* out, int capacity) {
    if (text.empty()) {
        if (capacity >= 1) out[0] = 0;
        return 0;
    }
    const ZebBytes bytes = zeb_base64DecodePlain(text);
    if (bytes.size() > static_cast<std::size_t>(capacity)) return 0;
    if (!bytes.empty()) std::memcpy(out, bytes.data(), bytes.size());
    if (bytes.size() < static_cast<std::size_t>(capacity)) out[bytes.size()] = 0;
    return static_cast<int>(bytes.size());
}

}  // namespace

int zeb_dataLoad(const char* key, void* buffer, int capacity) {
    if (key == nullptr || buffer == nullptr || capacity < 0) return 0;
    const std::string text = engine::SettingsStore::instance().getStringForKey(key);
    zeb_dataShowNotices();
    return loadRecordText(text, static_cast<unsigned char*>(buffer), capacity);
}

int zeb_dataLoadBackup(const char* key, void* buffer, int capacity) {
    if (key == nullptr || buffer == nullptr || capacity < 0) return 0;
    std::string text;
    engine::SettingsStore::instance().getBackupStringForKey(key, text);
    return loadRecordText(text, static_cast<unsigned char*>(buffer), capacity);
}

bool zeb_dataIsStored(const char* key) {
    return key != nullptr && !engine::SettingsStore::instance().getStringForKey(key).empty();
}

std::string zeb_dataKeepAside(const char* key) {
    if (key == nullptr) return "";
    const std::string aside = engine::SettingsStore::instance().keepValueAside(key);
    zeb_dataShowNotices();
    return aside;
}

bool zeb_dataFlush() {
    const bool saved = engine::SettingsStore::instance().flush();
    zeb_dataShowNotices();
    return saved;
}

void zeb_dataShowNotices() {
    for (const auto& notice : engine::SettingsStore::instance().takeNotices())
        zeb_msgBoxUTF8(notice.title.c_str(), "%s", notice.text.c_str());
}

