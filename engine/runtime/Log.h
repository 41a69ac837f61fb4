#pragma once
// One-line reports of the engine's runtime: bad input, refused calls, lifecycle notes. Every line
// goes to stderr with the prefix "engine: "; a test can install a sink to read them instead.

#include <functional>
#include <string>

namespace engine {

/// Writes one report line (printf-style format; a trailing newline is added).
void logLine(const char* format, ...) __attribute__((format(printf, 1, 2)));

/// Sends every report line to `sink` instead of stderr; an empty function restores stderr.
void setLogSink(std::function<void(const std::string& line)> sink);

}  // namespace engine
