#pragma once
// The slow breathing scale of the title page's buttons: an endless action that, every frame,
// wobbles the X and Y scale of each node inserted into it by 3 % (X with 5, Y with 7 quarter
// turns per period), after a per-node delay and a short ease-in from the node's own scale.
//
// It is a follow action used only for its per-frame step: run it on the page and insert the
// buttons. Entries whose nodes are gone or not running are dropped; the action ends at the
// first step that has no entry left (unless made persistent).

#include <map>

#include "engine/actions/Follow.h"
#include "kora/hSaveRef.h"

namespace engine {
class Node;
}

namespace __kora__ {

/// One breathing node.
struct hScaleData {
    hSaveRef node;
    float baseX = 1;     ///< scale the wobble is around
    float baseY = 1;
    float phaseX = 0;    ///< seconds
    float phaseY = 0;
    float delay = 0;     ///< seconds left before easing in; below -5 the wobble is steady
    float period = 6;    ///< seconds
    bool started = false;
};

class hScale : public engine::Follow {
public:
    /// A new breathing action without entries (autoreleased).
    static hScale* create();

    bool init() { return true; }

    /// Adds `node` (retained) or restarts its entry: period = a * 6 s, delay = b s, phases X and
    /// Y random within the period (drawn in that order).
    void insert(engine::Node* node, float a, float b);

    /// Keeps the action running even with no entries.
    void setPersistent(bool persistent) { _persistent = persistent; }
    bool isPersistent() const { return _persistent; }
    /// Number of entries handled by the last step (or inserted since).
    int getHandledCount() const { return _handled; }
    std::size_t size() const { return _entries.size(); }

    void step(float dt) override;
    bool isDone() const override;
    hScale* clone() const override;
    hScale* reverse() const override { return nullptr; }

private:
    hScale() = default;

    std::map<engine::Node*, hScaleData> _entries;
    int _handled = 0;
    bool _persistent = false;
};

}  // namespace __kora__
