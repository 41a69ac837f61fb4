/*
 * Builds one scene graph in a single pass and leaves callbacks behind to drive it. The small
 * helpers turn a caption and a colour into labels, button faces and three-state menus; create()
 * places them around a pager and fills its pages from the colour table. Afterwards control arrives
 * only through callbacks: page buttons and finished scrolls both write to the same status label,
 * so the latest event replaces the earlier text, while the arrows ask the pager to move. Positions
 * inside a page are relative to the window size, those outside it to the visible area or the
 * pager's corner.
 */
#include "samples/widgets/ZebWidgetsSample.h"

#include <algorithm>
#include <string>

#include "engine/runtime/GLView.h"
#include "engine/runtime/SceneRunner.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "zeb/ZebScreen.h"
#include "zeb/scene/ZebLabel.h"
#include "zeb/scene/ZebMenu.h"
#include "zeb/scene/ZebPageView.h"

using engine::Color3B;
using engine::Color4B;
using engine::LayerColor;
using engine::Node;
using engine::Size;
using engine::Vec2;

namespace {

struct PageLook {
    const char* name;
    Color4B background;
    Color4B buttons;
};
// Indexed by page number, so it needs at least as many rows as the pager has pages; raising the
// appendPage() count means adding rows here.
const PageLook kPages[] = {
    {"Blue", {40, 84, 150, 255}, {150, 190, 240, 255}},
    {"Green", {50, 120, 30, 255}, {170, 225, 130, 255}},
    {"Amber", {170, 100, 10, 255}, {250, 205, 120, 255}},
    {"Plum", {95, 60, 105, 255}, {215, 175, 225, 255}},
};
const Size kWindow(600, 760);

// The sum is computed as int and capped before narrowing: 150 becomes 195, while 240 gives 285 and
// is held at 255 instead of wrapping round to 29.
std::uint8_t lighter(std::uint8_t channel) { return std::uint8_t(std::min(255, channel + 45)); }

ZebLabel* text(const std::string& s, float size, Color3B colour = Color3B::white()) {
    ZebLabel* label = ZebLabel::createWithSystemFont(s, size, "DejaVuSans-Bold", Size(), engine::TextHAlignment::Center,
                                                     engine::TextVAlignment::Center);
    label->setColor(colour);
    return label;
}

// A button face: a light rim around a coloured body, with a dark caption in the middle.
Node* face(const std::string& caption, Color4B body, Size size) {
    LayerColor* rim = LayerColor::create(Color4B{245, 245, 245, 255}, size.width, size.height);
    // Taking 8 off each dimension and shifting by 4 leaves a rim 4 units wide on all sides: a 380
    // x 100 face gets a 372 x 92 body.
    LayerColor* inner = LayerColor::create(body, size.width - 8, size.height - 8);
    inner->setPosition(4, 4);
    rim->addChild(inner);
    ZebLabel* label = text(caption, 30, Color3B{25, 25, 30});
    label->setPosition(size.width / 2, size.height / 2);
    rim->addChild(label);
    return rim;
}

// Builds three separate faces, normal, pressed and disabled, with equal caption and size, so only
// the body colour changes between states.
ZebMenu* button(const std::string& caption, Color4B body, Size size) {
    Color4B pressed{lighter(body.r), lighter(body.g), lighter(body.b), 255};
    return ZebMenu::createWithNode(face(caption, body, size), face(caption, pressed, size),
                                   face(caption, Color4B{130, 130, 130, 255}, size));
}

}  // namespace

engine::Scene* ZebWidgetsSample::create() {
    engine::SceneRunner& runner = engine::SceneRunner::instance();
    // Set before anything is placed, because the layout below is in these units; without a view
    // the step is skipped.
    if (engine::GLView* view = runner.getGLView()) view->setDesignResolutionSize(720, 1280, engine::ResolutionPolicy::NoBorder);
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(LayerColor::create(Color4B{28, 31, 38, 255}), -10);

    ZebLabel* title = text("Zeb widgets", 52);
    title->setPosition(zeb_vsAt(0.5f, 0.925f));
    scene->addChild(title);
    ZebLabel* hint = text("swipe the window, tap the buttons", 26, Color3B{170, 175, 185});
    hint->setPosition(zeb_vsAt(0.5f, 0.88f));
    scene->addChild(hint);
    // Written by hand because the scroll callback has not run yet; keep it in step with the page
    // count.
    ZebLabel* status = text("page 1 of 4", 28, Color3B{250, 220, 120});
    status->setPosition(zeb_vsAt(0.5f, 0.135f));
    scene->addChild(status);

    ZebPageView* pager = ZebPageView::create(kWindow);
    pager->setIndicatorCenter(Vec2(kWindow.width / 2, 40));
    pager->appendPage(4);
    Vec2 corner = pager->getPosition();
    // The extra 12 units and the shift by 6 leave a 6-unit border round the window. The frame is
    // added before the pager so that it lies behind it.
    LayerColor* frame = LayerColor::create(Color4B{235, 235, 235, 255}, kWindow.width + 12, kWindow.height + 12);
    frame->setPosition(corner.x - 6, corner.y - 6);
    // The margin between two pages shows the dark inside of the window, not the frame.
    frame->addChild(LayerColor::create(Color4B{18, 20, 24, 255}, kWindow.width, kWindow.height));
    frame->getChildren().back()->setPosition(6, 6);
    scene->addChild(frame);
    scene->addChild(pager);

    const int pageCount = pager->getPageCount();
    for (int i = 0; i < pageCount; ++i) {
        const PageLook& look = kPages[i];
        engine::Layer* page = pager->getPage(i);
        page->addChild(LayerColor::create(look.background, kWindow.width, kWindow.height), -1);
        ZebLabel* heading = text("Page " + std::to_string(i + 1) + ": " + look.name, 40);
        heading->setPosition(kWindow.width / 2, kWindow.height - 80);
        page->addChild(heading);
        const char* captions[] = {"Button A", "Button B", "Button C"};
        for (int b = 0; b < 3; ++b) {
            ZebMenu* menu = button(captions[b], look.buttons, Size(380, 100));
            // Rows sit at 530, 380 and 230; with buttons 100 high, a step of 150 leaves gaps of
            // 50.
            menu->setPosition(kWindow.width / 2, kWindow.height - 230 - 150 * float(b));
            std::string said = std::string("tapped ") + captions[b] + " on " + look.name;
            // The lambda keeps its own copy of the text, since it runs long after this loop's
            // strings are gone.
            menu->setMenuCallback([status, said](ZebMenu*) { status->setString(said); });
            // The last button of the second page shows the disabled look.
            if (i == 1 && b == 2) menu->setEnabled(false);
            page->addChild(menu);
        }
    }
    // Page indexes start at 0, so index 2 reads "page 3 of 4".
    pager->setDidScrollToPageCallback([status, pageCount](ZebPageView*, int page) {
        status->setString("page " + std::to_string(page + 1) + " of " + std::to_string(pageCount));
    });

    ZebMenu* previous = button("<", Color4B{200, 200, 210, 255}, Size(120, 90));
    // The inset of 60 is half the button's width, which lines its outer edge up with the window's.
    previous->setPosition(corner.x + 60, zeb_vsY(0.07f));
    // The current page is read at tap time, so swipes made in between count.
    previous->setMenuCallback([pager](ZebMenu*) { pager->moveToPage(pager->getPageCurrent() - 1); });
    scene->addChild(previous);
    ZebMenu* next = button(">", Color4B{200, 200, 210, 255}, Size(120, 90));
    next->setPosition(corner.x + kWindow.width - 60, zeb_vsY(0.07f));
    next->setMenuCallback([pager](ZebMenu*) { pager->moveToPage(pager->getPageCurrent() + 1); });
    scene->addChild(next);
    return scene;
}

void ZebWidgetsSample::run() { engine::SceneRunner::instance().runWithScene(create()); }
