// The parts of the operating-system layer that are the same on every platform.

#include "zeb/zebos/ZebOs.h"

#include <cctype>

bool zeb_osIsWebURL(const std::string& url) {
    std::size_t schemeEnd = 0;
    for (const char* scheme : {"http://", "https://"}) {
        const std::string prefix(scheme);
        if (url.size() < prefix.size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < prefix.size() && same; ++i)
            same = std::tolower(static_cast<unsigned char>(url[i])) == prefix[i];
        if (same) schemeEnd = prefix.size();
    }
    if (schemeEnd == 0 || schemeEnd == url.size()) return false;
    // The host must come first: "http:///x" or "http://?x" name none.
    const char first = url[schemeEnd];
    if (first == '/' || first == '?' || first == '#' || first == '@' || first == ':') return false;
    for (const char c : url) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7F) return false;
    }
    return true;
}
