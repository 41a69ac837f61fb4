#pragma once
// What a sample program's main does: reads the host's options (the usage line names `program`),
// then shows the scene that `start` makes in the desktop host, in a window or headless.

#include <functional>

#include "engine/host/DesktopHost.h"
#include "engine/host/HostOptions.h"
#include "engine/host/OptionTable.h"

/// The program's exit status: 0 or 2 after --help or a wrong option, else the host's.
inline int runSampleProgram(const char* program, int argc, char** argv, std::function<void()> start) {
    engine::HostOptions options;
    engine::OptionTable table(program);
    engine::HostOptions::declare(table, options);
    if (const int status = table.readCommandLine(argc, argv, options.help); status >= 0) return status;
    engine::DesktopHost host(options);
    host.setStartScene(std::move(start));
    return host.run();
}
