#pragma once
// Effects that play again and again keep what they are made of: the action (and for a picture
// effect the sprite) is built on the first show and run again from its start at every later one,
// so a show allocates nothing once the effect exists.

namespace engine {
class Action;
class Node;
class Sprite;
}  // namespace engine

/// Runs `action` on `node` again from its start; a run still going is ended first.
void rerunAction(engine::Node* node, engine::Action* action);

/// The picture effect tagged `tag` on `layer`: on the first call the sprite of `picture` is added
/// at z order `z` and `build(layer)` makes its action, which the sprite keeps as its user object.
/// The caller sets the sprite's start state (position, scale, opacity) and then plays it. The
/// action should hide the sprite at its end rather than remove it.
engine::Sprite* keptEffect(engine::Node* layer, int tag, int z, const char* picture,
                           engine::Action* (*build)(engine::Node* layer));
/// Shows a sprite of keptEffect and runs its action again from the start.
void playKeptEffect(engine::Sprite* effect);
