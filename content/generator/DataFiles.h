#pragma once
// The configuration file and the resource list.

#include <cstdint>
#include <string>
#include <vector>

#include "content/generator/Tree.h"

namespace content {

/// The plain text of "zeb.ini".
std::string configurationText();

/// The configuration as shipped: protected with the framework's "zeb!" cipher. Empty when this
/// build has no cipher to protect it with.
std::vector<std::uint8_t> protectConfiguration(const std::string& text);

/// Writes "zeb.ini".
bool writeConfiguration(Tree& tree);

/// Writes "zebfiles.dat": every path written so far (sorted, one per line, LF), compressed
/// with zlib.
bool writeResourceList(Tree& tree);

}  // namespace content
