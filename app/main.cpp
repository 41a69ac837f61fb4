// The desktop program: reads its options, then runs the game in a window, or headless.
#include "app/GameProgram.h"

int main(int argc, char** argv) {
    GameProgram program("blockgrin");
    if (const int status = program.readCommandLine(argc, argv); status >= 0) return status;
    return program.run();
}
