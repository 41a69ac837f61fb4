#pragma once
// The mode page: the self-playing board behind twelve breathing buttons, eleven of which start a
// game mode and the twelfth leads back to the title page.

#include "engine/scene/Layer.h"

class ZebScene;
class moverbase;

class PageMode : public engine::Layer {
public:
    /// The page factory: scene "PageMode" holding a new mode page.
    static ZebScene* createScene();

    /// Builds the page; false (building nothing) when the layer itself cannot start.
    bool init() override;
    /// The scene the page is in.
    ZebScene* getZebScene() const;

private:
    moverbase* _demo = nullptr;           // the attract demo, owned by the node tree
    engine::Layer* _buttons = nullptr;    // the container of the twelve buttons
};
