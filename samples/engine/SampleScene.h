#pragma once
// The engine's sample: one scene that shows every display node at work (sprites from files,
// frames and texture rectangles, flips, tint, opacity and blending, colour layers, bitmap and
// system-font labels, progress bars, particles, a menu, a frame animation) and a button that
// cycles through the transitions. Its pictures, sheet, font and particle description are made
// at start into the writable folder and loaded through the engine like any content.

#include <string>

namespace engine {

class Scene;

class SampleScene {
public:
    /// Writes the sample's files (once) and returns the folder that holds them ("" on failure).
    static std::string prepareAssets();
    /// The sample scene (720 x 1280 design units, fill policy set on the runner's GL view);
    /// autoreleased.
    static Scene* create();
    /// Makes the sample the first scene of the scene runner.
    static void run();
};

}  // namespace engine
