#pragma once
// The mark of code that expects the framework to be started (zeb_init in zeb/ZebInit.h). The page
// scene and the audio player call it when they are made; it has no effect. It sits apart from
// ZebInit.h so that the scene wrappers, which start-up builds on, need not include start-up.

inline void zeb_InitedAssert() {}
