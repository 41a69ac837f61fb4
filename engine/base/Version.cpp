/*
 * Supplies the engine's name and version text, both built from one macro.
 */
#include "engine/base/Version.h"

namespace engine {

#define BLOCKGRIN_ENGINE_NAME "Blockgrin Engine"

const char* engineName() { return BLOCKGRIN_ENGINE_NAME; }

const char* engineVersion() { return BLOCKGRIN_ENGINE_NAME " 3.4 zeb V3.406"; }

}  // namespace engine
