/*
 * Makes a set of nodes breathe by changing their scale. Each step drops entries whose node stopped
 * running, waits out the delay, captures the node's scale, eases toward the wobble and then sets
 * it directly. The delay keeps counting below zero and so selects the stage.
 */
#include "kora/hScale.h"

#include <cmath>
#include <numbers>

#include "engine/scene/Node.h"
#include "kora/hRand.h"

namespace __kora__ {

namespace {
constexpr double kAmplitude = 0.03;
constexpr double kQuarterTurn = std::numbers::pi / 2;
// Easing runs while the delay falls from 0 to -5, about five seconds.
constexpr float kSteady = -5.0f;

// The breathing scale at `phase` seconds: `turns` quarter turns per period.
float wobble(float base, float phase, float period, double turns) {
    // With period 6 and 5 turns, phase 1.2 is one quarter turn: the sine is 1, so base 1 gives
    // 1.03. The period must not be zero; step tests that first.
    return static_cast<float>(base * (1.0 + kAmplitude * std::sin(phase * turns / period * kQuarterTurn)));
}
}  // namespace

hScale* hScale::create() {
    auto* action = new hScale();
    action->init();
    action->autorelease();
    return action;
}

void hScale::insert(engine::Node* node, float a, float b) {
    if (!node) return;
    // Inserting a node again keeps its old base until easing captures a new one. With b below -5
    // nothing is captured, so a new entry wobbles around 1.
    hScaleData& data = _entries[node];
    data.node.save(node);
    data.period = a * 6.0f;
    data.delay = b;
    data.phaseX = data.period * h_rand_0_1();
    data.phaseY = data.period * h_rand_0_1();
    data.started = false;
    // Counting here keeps isDone false until the next step.
    ++_handled;
}

void hScale::step(float dt) {
    _handled = 0;
    for (auto it = _entries.begin(); it != _entries.end();) {
        hScaleData& data = it->second;
        engine::Node* node = data.node.as<engine::Node>();
        if (!node || !node->isRunning()) {
            it = _entries.erase(it);
            continue;
        }
        if (data.period == 0.0f) {
            // A zero period has no wobble to follow; the node keeps its scale.
        } else if (data.delay < kSteady) {
            data.phaseX += dt;
            data.phaseY += dt;
            node->setScaleX(wobble(data.baseX, data.phaseX, data.period, 5.0));
            node->setScaleY(wobble(data.baseY, data.phaseY, data.period, 7.0));
        } else if (data.delay > 0.0f) {
            data.delay -= dt;
        } else {
            data.delay -= dt;
            if (!data.started) {
                data.started = true;
                data.baseX = node->getScaleX();
                data.baseY = node->getScaleY();
            }
            data.phaseX += dt;
            data.phaseY += dt;
            const float targetX = wobble(data.baseX, data.phaseX, data.period, 5.0);
            const float targetY = wobble(data.baseY, data.phaseY, data.period, 7.0);
            // Moves 30 % of the way per frame: from 1 toward 1.03 gives 1.009.
            node->setScaleX(0.7f * node->getScaleX() + 0.3f * targetX);
            node->setScaleY(0.7f * node->getScaleY() + 0.3f * targetY);
        }
        ++_handled;
        ++it;
    }
}

bool hScale::isDone() const { return !_persistent && _handled == 0; }

hScale* hScale::clone() const {
    hScale* copy = create();
    copy->_entries = _entries;
    copy->_handled = _handled;
    copy->_persistent = _persistent;
    return copy;
}

}  // namespace __kora__
