/*
 * Formats each report into a fixed buffer and passes it to the installed sink, or to stderr when
 * there is none.
 */
#include "engine/runtime/Log.h"

#include <cstdarg>
#include <cstdio>

namespace engine {

namespace {
std::function<void(const std::string&)>& sink() {
    static std::function<void(const std::string&)> instance;
    return instance;
}
}  // namespace

void logLine(const char* format, ...) {
    char buffer[1024];
    va_list args;
    va_start(args, format);
    // Longer reports are cut to 1023 characters plus the terminator.
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (sink()) {
        sink()(buffer);
        return;
    }
    std::fprintf(stderr, "engine: %s\n", buffer);
}

void setLogSink(std::function<void(const std::string& line)> newSink) { sink() = std::move(newSink); }

}  // namespace engine
