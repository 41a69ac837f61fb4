// settings_store_copy STORE KEY VALUE: one copy of the game on a settings store. Opens the store,
// sets KEY to VALUE and flushes, and prints what it found, one line each:
//   "copy first" or "copy second"    whether another copy held the data folder
//   "flush saved" or "flush refused"
//   "notice TEXT"                     every notice the store raised
//   "ready"
// then holds the store (and its lock) until its standard input ends.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "engine/io/SettingsStore.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: settings_store_copy STORE KEY VALUE\n");
        return 2;
    }
    engine::SettingsStore store(argv[1]);
    std::printf("copy %s\n", store.isSecondCopy() ? "second" : "first");
    store.setStringForKey(argv[2], argv[3]);
    std::printf("flush %s\n", store.flush() ? "saved" : "refused");
    for (const auto& notice : store.takeNotices()) std::printf("notice %s\n", notice.text.c_str());
    std::printf("ready\n");
    std::fflush(stdout);
    char byte;
    while (::read(STDIN_FILENO, &byte, 1) > 0) {
    }
    return 0;
}
