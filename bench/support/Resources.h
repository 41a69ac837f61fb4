#pragma once
// Points a benchmark program at the resources its build generated (build/res beside build/bench),
// unless BLOCKGRIN_RESOURCE_DIR names a folder already, so it runs from any working folder.

#include <unistd.h>

#include <cstdlib>
#include <string>

namespace bench {

inline void findResources() {
    if (const char* dir = std::getenv("BLOCKGRIN_RESOURCE_DIR"); dir && *dir) return;
    char path[4096];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return;
    path[n] = '\0';
    const std::string exe(path);
    ::setenv("BLOCKGRIN_RESOURCE_DIR", (exe.substr(0, exe.rfind('/')) + "/../res").c_str(), 1);
}

}  // namespace bench
