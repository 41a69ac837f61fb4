#pragma once
// What the programs that run the game share (the shipped `blockgrin` and the soak run): one
// option table holding the host's and the game's options, read once, and the game started in
// the desktop host with those options.

#include <string>

#include "engine/host/HostOptions.h"
#include "engine/host/OptionTable.h"
#include "game/app/GameOptions.h"

class GameProgram {
public:
    /// A table for the program `name` (its usage line) with the groups "host" and "game"; a
    /// program adds its own groups before it calls readCommandLine.
    explicit GameProgram(std::string name);
    GameProgram(const GameProgram&) = delete;
    GameProgram& operator=(const GameProgram&) = delete;

    engine::OptionTable& options() { return table_; }
    const engine::HostOptions& host() const { return host_; }

    /// The program's version ("0.1"), from the build.
    static const char* version();

    /// Reads argv through the table. Returns -1 to go on; else the exit status: 0 after --help
    /// (the usage on standard output) or --version ("NAME VERSION" on standard output), 2 after a wrong option (the message and the usage on
    /// standard error). The game's options become GameOptions::current().
    int readCommandLine(int argc, char** argv);

    /// Registers the application and the network options, then runs the game in the desktop host
    /// until the window closes, the runner ends or the frame count is reached; the host's status.
    int run();

private:
    engine::HostOptions host_;
    GameOptions game_;
    bool version_ = false;
    engine::OptionTable table_;
};
