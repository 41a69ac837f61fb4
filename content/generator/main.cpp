// blockgrin-content: writes every resource the game loads into one folder.
//
//   blockgrin-content --out DIR --layout FILE --fonts DIR [--contact-sheet DIR] [--stamp FILE]
//                     [--icons DIR --app-id ID]
//
// The output is the same, byte for byte, on every run: no time stamps, fixed seeds.

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "content/generator/Art.h"
#include "content/generator/Audio.h"
#include "content/generator/BitmapFonts.h"
#include "content/generator/ContactSheet.h"
#include "content/generator/DataFiles.h"
#include "content/generator/Icons.h"
#include "content/generator/Layout.h"
#include "content/generator/Particles.h"
#include "content/generator/Sheets.h"
#include "content/generator/Tree.h"

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: blockgrin-content --out DIR --layout FILE --fonts DIR [--contact-sheet DIR] [--stamp FILE]\n"
                 "                         [--icons DIR --app-id ID]\n");
    return 2;
}

int run(int argc, char** argv) {
    std::string out, layoutPath, fonts, contact, stamp, icons, appId;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (i + 1 >= argc) return usage();
        std::string value = argv[++i];
        if (arg == "--out") out = value;
        else if (arg == "--layout") layoutPath = value;
        else if (arg == "--fonts") fonts = value;
        else if (arg == "--contact-sheet") contact = value;
        else if (arg == "--stamp") stamp = value;
        else if (arg == "--icons") icons = value;
        else if (arg == "--app-id") appId = value;
        else return usage();
    }
    if (out.empty() || layoutPath.empty() || fonts.empty() || icons.empty() != appId.empty()) return usage();

    content::Layout layout;
    if (!layout.load(layoutPath)) return 1;
    if (!content::Fonts::setFolder(fonts)) return 1;

    content::Tree tree;
    if (!tree.open(out)) return 1;
    bool ok = content::writePictures(tree, layout);
    std::vector<content::PackedFrame> frames;
    ok = content::writeSheets(tree, layout, frames) && ok;
    for (int size : {32, 64, 128}) ok = content::writeBitmapFont(tree, size) && ok;
    ok = content::writeParticles(tree) && ok;
    ok = content::writeSounds(tree) && ok;
    ok = content::writeConfiguration(tree) && ok;
    // The resource list goes last and only over a whole tree: a run that failed leaves none, so
    // the game never starts on half-written content.
    if (ok) ok = content::writeResourceList(tree);
    if (ok && !icons.empty()) ok = content::writeIcons(icons, appId);
    if (ok && !contact.empty()) ok = content::writeContactSheets(contact, tree, layout, frames);
    if (!ok) {
        std::fprintf(stderr, "content: generation failed\n");
        return 1;
    }
    if (!stamp.empty()) {
        std::ofstream s(stamp, std::ios::trunc);
        s << tree.paths().size() << " files\n";
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (TTF_Init() != 0) {
        std::fprintf(stderr, "content: cannot start SDL_ttf: %s\n", TTF_GetError());
        return 1;
    }
    IMG_Init(IMG_INIT_PNG);
    int rc = run(argc, argv);
    content::Fonts::closeAll();
    IMG_Quit();
    TTF_Quit();
    return rc;
}
