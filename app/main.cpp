// The desktop program. The host layer (window, input, options) grows here as the engine does.
#include <cstdio>

int main(int argc, char** argv) {
    (void)argc;
    (void)argv;
    std::puts("blockgrin: the engine runtime is built; the game window is not there yet.");
    return 0;
}
