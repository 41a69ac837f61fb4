// blockgrin-soak: the game, in process and with all of the shipped program's options, driven
// through every mode by the soak driver for the given time; the exit status is its verdict.
#include "app/GameProgram.h"
#include "tools/soak/SoakDriver.h"

int main(int argc, char** argv) {
    GameProgram program("blockgrin-soak");
    SoakDriver::Settings soak;
    SoakDriver::declare(program.options(), soak);
    if (const int status = program.readCommandLine(argc, argv); status >= 0) return status;
    SoakDriver driver(soak);
    return driver.conclude(program.run());
}
