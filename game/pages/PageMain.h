#pragma once
// The title page: the self-playing board behind a logo that slams in and pulses, and the buttons
// to the mode page, the help pages, the sound switch, sharing and more apps.

#include "engine/scene/Layer.h"
#include "kora/hSaveRef.h"

class ZebScene;

class PageMain : public engine::Layer {
public:
    /// The page factory: scene "PageMain" holding a new title page.
    static ZebScene* createScene();

    /// Builds the page; false (building nothing) when the layer itself cannot start.
    bool init() override;
    /// The scene the page is in.
    ZebScene* getZebScene() const;

private:
    __kora__::hSaveRef _kept;  // stays empty
};
