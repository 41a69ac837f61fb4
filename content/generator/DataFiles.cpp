/*
 * Produces two data files held wholly in memory and hands them to the Tree to write. The
 * configuration goes from fixed text through the cipher, or stays plain when the cipher yields
 * nothing. The resource list is a snapshot of the tree's paths at the moment of the call, so files
 * written later do not appear in it.
 */
#include "content/generator/DataFiles.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>

#if BLOCKGRIN_HAVE_ZEB_CIPHER
#include "zeb/platform/ZebData.h"
#endif

namespace content {

std::string configurationText() {
    return "; Blockgrin configuration\n"
           "app_name=Blockgrin\n"
           "version=0.1\n"
           "\n"
           "[screen]\n"
           "design_width=720\n"
           "design_height=1280\n"
           "\n"
           "[game]\n"
           "race_tiles=60\n"
           "timed_seconds=30\n"
           "lives=6\n"
           "parkour_finish_m=10000\n"
           "\n"
           "[sound]\n"
           "music=music/sbgmusic.mp3\n"
           "click=music/menu.wav\n";
}

std::vector<std::uint8_t> protectConfiguration(const std::string& text) {
#if BLOCKGRIN_HAVE_ZEB_CIPHER
    return zeb_cipherEncryptC(text.data(), text.size());
#else
    (void)text;
    return {};
#endif
}

bool writeConfiguration(Tree& tree) {
    std::string text = configurationText();
    std::vector<std::uint8_t> bytes = protectConfiguration(text);
    // An empty result is the only sign that no cipher was compiled in; the plain text then takes
    // its place and the write still goes ahead.
    if (bytes.empty()) {
        std::fprintf(stderr, "content: no cipher in this build; zeb.ini is written unprotected\n");
        bytes.assign(text.begin(), text.end());
    }
    return tree.write("zeb.ini", bytes);
}

bool writeResourceList(Tree& tree) {
    std::vector<std::string> paths = tree.paths();
    std::sort(paths.begin(), paths.end());
    std::string list;
    for (const std::string& p : paths) list += p + "\n";
    // compressBound gives the worst-case size, so the buffer cannot be too small. compress2 then
    // overwrites size with the length really used, which the resize below needs to cut off the
    // unused tail.
    uLongf size = compressBound(static_cast<uLong>(list.size()));
    std::vector<std::uint8_t> packed(size);
    if (compress2(packed.data(), &size, reinterpret_cast<const Bytef*>(list.data()), static_cast<uLong>(list.size()),
                  Z_BEST_COMPRESSION) != Z_OK) {
        std::fprintf(stderr, "content: cannot compress the resource list\n");
        return false;
    }
    packed.resize(size);
    return tree.write("zebfiles.dat", packed);
}

}  // namespace content
