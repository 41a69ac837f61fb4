#pragma once
// The root of a tree the scene runner shows: a node as big as the design area, placed by its
// bottom-left corner.

#include "engine/scene/Node.h"

namespace engine {

class Scene : public Node {
public:
    /// A scene of the scene runner's design size; autoreleased (null when init fails).
    static Scene* create();
    /// A scene of the given size; autoreleased.
    static Scene* createWithSize(const Size& size);

    bool init() override;
    bool initWithSize(const Size& size);

protected:
    Scene() = default;
};

}  // namespace engine
