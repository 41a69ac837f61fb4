// settings_store_writer STORE: opens the settings store on STORE and writes it for ever, one
// version after another, flushing each. Before a flush it prints "start G", after the flush has
// returned "done G" (G is the version number), so a parent that kills it knows which versions it
// may find and which it must not lose. Starts from the version the store holds.
//
// Its first line says whether it holds the data folder: "copy first", or "copy second" when
// another writer does; a second copy checks that its flush is refused ("refused G") and then
// waits, writing nothing, until it is killed.
//
// The versions are those of tests/engine/support/StoreVersions.h.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/io/SettingsStore.h"
#include "../support/StoreVersions.h"

namespace {

bool say(const std::string& line) {
    const std::string text = line + "\n";
    return ::write(STDOUT_FILENO, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

bool report(const char* what, long version) { return say(std::string(what) + " " + std::to_string(version)); }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: settings_store_writer STORE\n");
        return 2;
    }
    engine::SettingsStore store(argv[1]);
    long version = store_versions::versionOf(store);
    if (version < 0) {
        std::fprintf(stderr, "settings_store_writer: '%s' holds no version this program wrote\n", argv[1]);
        return 3;
    }
    if (store.isSecondCopy()) {
        if (!say("copy second")) return 4;
        store_versions::write(store, version + 1);
        if (store.flush()) return 6;
        if (!report("refused", version + 1)) return 4;
        for (;;) ::pause();
    }
    if (!say("copy first")) return 4;
    for (;;) {
        ++version;
        store_versions::write(store, version);
        if (!report("start", version)) return 4;
        if (!store.flush()) return 5;
        if (!report("done", version)) return 4;
    }
}
