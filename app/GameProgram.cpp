/*
 * Parsed options reach the game through GameOptions::current() and the host through its
 * constructor, so readCommandLine has to come before run.
 */
#include "app/GameProgram.h"

#include <cstdio>

#include "engine/host/DesktopHost.h"
#include "game/app/AppDelegate.h"

GameProgram::GameProgram(std::string name) : table_(std::move(name)) {
    engine::HostOptions::declare(table_, host_);
    // The handler captures this, so the object must keep its address.
    table_.addSwitch("host", "--version", "print the program's name and version", [this] { version_ = true; });
    GameOptions::declare(table_, game_);
}

const char* GameProgram::version() { return BLOCKGRIN_VERSION; }

int GameProgram::readCommandLine(int argc, char** argv) {
    const int status = table_.readCommandLine(argc, argv, host_.help);
    GameOptions::current() = game_;
    // A wrong option beside --version still returns 2, because only a negative status gets here.
    if (status < 0 && version_) {
        std::printf("%s %s\n", table_.program().c_str(), version());
        return 0;
    }
    return status;
}

int GameProgram::run() {
    blockgrin_applyNetworkOptions();
    blockgrin_installApplication();
    engine::DesktopHost host(host_);
    return host.run();
}
