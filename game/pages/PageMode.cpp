#include "game/pages/PageMode.h"

#include "game/pages/PageKit.h"
#include "game/pages/PageMain.h"
#include "game/pages/PageMover.h"
#include "game/pages/PageRecords.h"
#include "game/records/PageData.h"
#include "game/tiles/moverbase.h"
#include "kora/hNodeUtils.h"
#include "kora/hRand.h"
#include "kora/hSNode.h"
#include "kora/hScale.h"
#include "zeb/ZebScreen.h"
#include "zeb/platform/ZebText.h"
#include "zeb/scene/ZebMenu.h"
#include "zeb/scene/ZebScene.h"

namespace {

constexpr int kBackTag = 12;

// Opens the records page on `mode`'s results (through the press debounce, with its click).
void openRecords(game_mode mode) {
    __kora__::hSNode::getInstance();
    if (!__kora__::hSNode::lock(true)) return;
    PageRecords::openOn(mode);
    zeb_sceneReplace(PageRecords::createScene(), true);
}

// Tags 1 to 11 start game mode tag - 1; any other tag goes back to the title page.
void onModeButton(ZebMenu* button) {
    __kora__::hSNode::getInstance();
    if (!__kora__::hSNode::lock(true)) return;
    const int tag = button->getTag();
    if (tag >= 1 && tag <= 11) {
        // Tag 1 becomes mode 0 and tag 11 mode 10. This must precede createScene(), which runs the
        // init() that reads the global.
        page_next_gm = game_mode(tag - 1);
        zeb_sceneReplace(PageMover::createScene(), true);
    } else {
        zeb_sceneReplaceSlideInLeft(PageMain::createScene(), true, 0.5f);
    }
}

}  // namespace

ZebScene* PageMode::createScene() { return page_createScene<PageMode>("PageMode", &PageMode::createScene); }

ZebScene* PageMode::getZebScene() const { return dynamic_cast<ZebScene*>(getParent()); }

bool PageMode::init() {
    if (!engine::Layer::init()) return false;
    __kora__::hSNode::PlayBack("music/sbgmusic.mp3");

    page_next_gm = gm_demo;
    _demo = moverbase::create();
    if (_demo) {
        _demo->setPosition(zeb_vsAt(0.5f, 0.5f));
        addChild(_demo, -2);
    }

    _buttons = engine::Layer::create();
    addChild(_buttons, 2);
    __kora__::hScale* breathing = __kora__::hScale::create();
    runAction(breathing);
    for (int i = 1; i <= 12; ++i) {
        ZebMenu* button = ZebMenu::createWithImage(zeb_format("p2-%02d.png1", i), "", "");
        breathing->insert(button, 1.0f, __kora__::h_rand_0_1());
        button->setMenuCallback(onModeButton);
        _buttons->addChild(button, i, i);
    }
    // The trophy button under the columns leads to the records, open on the mode in focus.
    ZebMenu* records = ZebMenu::createWithImage("p2-13.png1", "", "");
    breathing->insert(records, 1.0f, __kora__::h_rand_0_1());
    records->setMenuCallback([this](ZebMenu*) { openRecords(focusedMode()); });
    _buttons->addChild(records, kRecordsTag, kRecordsTag);
    __kora__::__change_anchor_point(_buttons, 0.5f, 0.5f);
    _buttons->setScale(0.95f);

    // The first mode starts in focus, so that Enter or Space plays it at once.
    setFocus(1);
    page_listenKeys(this, [this](engine::KeyCode key) { return onKey(key); });
    return true;
}

bool PageMode::onKey(engine::KeyCode key) {
    using engine::KeyCode;
    auto button = [this](int tag) { return dynamic_cast<ZebMenu*>(_buttons->getChildByTag(tag)); };
    if (page_isBackKey(key)) return page_press(button(kBackTag));
    if (key == KeyCode::M) {
        page_switchSound(true);
        return true;
    }
    if (page_isGoKey(key)) return page_press(button(_focus));
    if (key == KeyCode::R) return page_press(button(kRecordsTag));
    // The arrows walk the two columns of buttons (tags 1 to 12, left to right, then down), with
    // the records button under them; the button in focus shows pressed.
    int next = _focus;
    if (_focus == kRecordsTag) {
        if (key == KeyCode::Up) next = 11;
    } else if (key == KeyCode::Left || key == KeyCode::Right) {
        next = _focus % 2 == 1 ? _focus + 1 : _focus - 1;
    } else if (key == KeyCode::Up) {
        next = _focus > 2 ? _focus - 2 : _focus;
    } else if (key == KeyCode::Down) {
        next = _focus < 11 ? _focus + 2 : kRecordsTag;
    }
    if (next == _focus) return false;
    setFocus(next);
    return true;
}

void PageMode::setFocus(int tag) {
    auto button = [this](int t) { return _buttons ? dynamic_cast<ZebMenu*>(_buttons->getChildByTag(t)) : nullptr; };
    // The old button is released before _focus changes, since its tag is lost afterwards.
    if (ZebMenu* old = button(_focus)) old->getItem()->unselected();
    _focus = tag;
    if (ZebMenu* focused = button(_focus)) focused->getItem()->selected();
}

void PageMode::handOverTo(PageMode& copy) const {
    // Without a focus both sides are 0 and nothing happens; otherwise the copy needs its buttons
    // built to show the focus.
    if (_focus != copy._focus) copy.setFocus(_focus);
}

game_mode PageMode::focusedMode() const { return _focus >= 1 && _focus <= 11 ? game_mode(_focus - 1) : gm_demo; }
