#pragma once
// The engine's name and version text. A framework built against this engine compares the text
// with the one it was made for at start-up and refuses to run on any other build.

namespace engine {

/// The engine's name: "Blockgrin Engine".
const char* engineName();
/// The version text of this build: the engine's name followed by " 3.4 zeb V3.406" (the engine
/// release, then the framework release it carries the changes for).
const char* engineVersion();

}  // namespace engine
