#include "app/GameProgram.h"

#include <cstdio>

#include "engine/host/DesktopHost.h"
#include "game/app/AppDelegate.h"

GameProgram::GameProgram(std::string name) : table_(std::move(name)) {
    engine::HostOptions::declare(table_, host_);
    GameOptions::declare(table_, game_);
}

int GameProgram::readCommandLine(int argc, char** argv) {
    const int status = table_.readCommandLine(argc, argv, host_.help);
    GameOptions::current() = game_;
    return status;
}

int GameProgram::run() {
    blockgrin_applyNetworkOptions();
    blockgrin_installApplication();
    engine::DesktopHost host(host_);
    return host.run();
}
