// settings_store_writer STORE: opens the settings store on STORE and writes it for ever, one
// version after another, flushing each. Before a flush it prints "start G", after the flush has
// returned "done G" (G is the version number), so a parent that kills it knows which versions it
// may find and which it must not lose. Starts from the version the store holds.
//
// The versions are those of tests/engine/support/StoreVersions.h.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstdlib>
#include <string>

#include "engine/io/SettingsStore.h"
#include "../support/StoreVersions.h"

namespace {

bool report(const char* what, long version) {
    char line[64];
    const int length = std::snprintf(line, sizeof line, "%s %ld\n", what, version);
    return ::write(STDOUT_FILENO, line, static_cast<std::size_t>(length)) == length;
}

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
    for (;;) {
        ++version;
        store_versions::write(store, version);
        if (!report("start", version)) return 4;
        if (!store.flush()) return 5;
        if (!report("done", version)) return 4;
    }
}
