#include "game/pages/PageMain.h"

#include <array>

#include "engine/actions/Actions.h"
#include "game/pages/PageHelp.h"
#include "game/pages/PageKit.h"
#include "game/pages/PageMode.h"
#include "game/records/PageData.h"
#include "game/tiles/moverbase.h"
#include "game/common/Page.h"
#include "kora/hDataRef.h"
#include "kora/hNodeUtils.h"
#include "kora/hRand.h"
#include "kora/hSNode.h"
#include "kora/hScale.h"
#include "zeb/ZebScreen.h"
#include "zeb/publish/ZebAd.h"
#include "zeb/publish/ZebMoreApps.h"
#include "zeb/publish/ZebShare.h"
#include "zeb/platform/ZebText.h"
#include "zeb/scene/ZebAction.h"
#include "zeb/scene/ZebMenu.h"
#include "zeb/scene/ZebScene.h"
#include "zeb/scene/ZebSprite.h"

namespace {

using engine::CallFunc;
using engine::DelayTime;
using engine::Node;
using engine::Sequence;
using engine::Vec2;

enum Tag {
    kLogo = 2,
    kPlay = 8,
    kLockedHelp = 9,
    kHelp = 10,
    kSound = 11,
    kSoundOff = 12,
    kShare = 13,
    kMoreApps = 14,
};

// Nodes the page keeps alive while it runs (slot 0: the logo).
struct KeptNodes {
    std::array<__kora__::hSaveRef, 6> slots;
};

// Twelve quick moves: by a random point on circles of these radii, each followed by a move back
// to where the node stands; the last one goes to (0, 0).
void shakePage(Node* page) {
    static const float radii[] = {7, 9, 13, 9, 13, 9};
    const Vec2 home = page->getPosition();
    std::vector<engine::FiniteTimeAction*> moves;
    for (int i = 0; i < 6; ++i) {
        moves.push_back(engine::MoveBy::create(0.017f, __kora__::ccp_by_rrad(radii[i])));
        moves.push_back(engine::MoveTo::create(0.017f, i == 5 ? Vec2() : home));
    }
    page->runAction(Sequence::create(moves));
}

// Every 2 s a ghost of the logo swells and fades from its centre; it is removed 0.6 s later.
void pulse(ZebSprite* logo) {
    Node* parent = logo->getParent();
    if (!parent) return;
    ZebSprite* ghost = ZebSprite::create("p1-02.png1");
    ghost->setPosition(logo->getPositionX(), logo->getPositionY() + logo->getBoundingBox().size.height / 2);
    parent->addChild(ghost, logo->getLocalZOrder());
    ghost->runAction(ZebSpawn::create(engine::ScaleTo::create(0.5f, 1.5f), engine::FadeTo::create(0.5f, 0)));
    zeb_scheduleActionOnce(ghost, 0.6f, [ghost](float) { ghost->removeFromParentAndCleanup(true); });
}

ZebMenu* addButton(PageMain* page, const char* picture, int tag, __kora__::hScale* breathing) {
    ZebMenu* button = ZebMenu::createWithImage(picture, "", "");
    if (breathing) breathing->insert(button, 1.0f, __kora__::h_rand_0_1());
    page->addChild(button, 1, tag);
    return button;
}

}  // namespace

ZebScene* PageMain::createScene() { return page_createScene<PageMain>("PageMain", &PageMain::createScene); }

ZebScene* PageMain::getZebScene() const { return dynamic_cast<ZebScene*>(getParent()); }

bool PageMain::init() {
    if (!engine::Layer::init()) return false;
    PageData* records = PageData::getInstance();
    const engine::Size visible = zeb_vsSize();

    // 1-3. The hidden background and the attract demo.
    ZebSprite* background = ZebSprite::create("p1-01.png");
    background->setVisible(false);
    addChild(background, -10);
    page_next_gm = gm_demo;
    if (moverbase* demo = moverbase::create()) {
        addChild(demo, -10);
        demo->setPosition(zeb_vsAt(0.5f, 0.5f));
    }
    background->setScaleX(visible.width / 768);
    background->setScaleY(visible.height / 1280);
    background->setPosition(zeb_vsAt(0.5f, 0.5f));

    // 4. What the page keeps alive while it runs.
    auto* kept = __kora__::hDataRef::create(new KeptNodes(), [](void* data) { delete static_cast<KeptNodes*>(data); });
    engine::RefPtr<__kora__::hDataRef> keptHeld(kept);

    // 5-6. The breathing buttons, first the play button.
    __kora__::hScale* breathing = __kora__::hScale::create();
    runAction(breathing);
    ZebMenu* play = addButton(this, "p1-08.png1", kPlay, breathing);
    play->setMenuCallback([](ZebMenu*) {
        if (__kora__::hSNode::lock(true)) zeb_sceneReplaceSlideInRight(PageMode::createScene(), true, 0.5f);
    });

    // 7. Narrow screens get smaller buttons and logo.
    const float factor = play->getContentSize().width > 0.65f * visible.width ? 0.8f : 1.0f;

    // 8. The logo slams in, shakes the page, then pulses.
    ZebSprite* logo = ZebSprite::create(zeb_format("p1-%02d.png1", 2));
    __kora__::__change_anchor_point(logo, 0.5f, 0.0f);
    addChild(logo, 1, kLogo);
    logo->setScale(3.0f);
    logo->setOpacity(0);
    zeb_scheduleActionRepeat(logo, 2.0f, [logo](float) { pulse(logo); });
    logo->runAction(Sequence::create({
        DelayTime::create(0.0f),
        engine::Spawn::create({engine::ScaleTo::create(0.12f, factor), engine::FadeIn::create(0.12f)}),
        CallFunc::create([this] { shakePage(this); }),
    }));
    kept->getDataAs<KeptNodes>()->slots[0] = __kora__::hSaveRef(logo);

    // 9. The holder lives as long as this repeating call, which does nothing else.
    runAction(engine::RepeatForever::create(
        Sequence::create({DelayTime::create(1.6f), CallFunc::create([keptHeld] {})})));

    // 10-11. The locked button under the help button (same picture, same place).
    ZebMenu* locked = addButton(this, "p1-09.png1", kLockedHelp, nullptr);
    locked->setMenuCallback([](ZebMenu*) { __kora__::hSNode::playSound(); });
    if (records->title_lock) locked->setEnabled(false);
    ZebMenu* help = addButton(this, "p1-09.png1", kHelp, breathing);
    help->setMenuCallback([](ZebMenu*) {
        if (__kora__::hSNode::lock(true)) zeb_sceneReplace(PageHelp::createScene(), true);
    });

    // 12-13. The sound switch and its "off" mark.
    ZebSprite* mark = ZebSprite::create("p1-11.png");
    addChild(mark, 2, kSoundOff);
    ZebMenu* sound = addButton(this, "p1-10.png1", kSound, breathing);
    sound->setScale(factor);
    mark->setPosition(sound->getPosition());
    mark->setScale(factor);  // drawn for the button's own size, so it follows the button's
    mark->setVisible(!records->sound_on);
    sound->setMenuCallback([mark](ZebMenu*) { mark->setVisible(!page_switchSound(true)); });

    // 14-15. Share and more apps.
    ZebMenu* share = addButton(this, "p1-12.png1", kShare, breathing);
    share->setScale(factor);
    share->setMenuCallback([](ZebMenu*) {
        if (__kora__::hSNode::lock(true)) zeb_shareScreen();
    });
    ZebMenu* more = addButton(this, "p1-13.png1", kMoreApps, breathing);
    more->setScale(factor);
    more->setMenuCallback([](ZebMenu*) {
        __kora__::hSNode::playSound();
        zeb_adShowMoreApps();
    });

    // 16-18. Tile geometry for the pages, the menu music, the privacy-policy button.
    Page::page_set(3, 3);
    if (records->sound_on) __kora__::hSNode::PlayBack("music/sbgmusic.mp3");
    ZebMenuAndroidPrivacyPolicy::Create(this, 0.5f, 0.018f);

    // Desktop keys: back quits, Space or Enter plays, M is the sound button.
    page_listenKeys(this, [this](engine::KeyCode key) {
        if (page_isBackKey(key)) {
            engine::SceneRunner::instance().end();
            return true;
        }
        if (page_isGoKey(key)) return page_press(dynamic_cast<ZebMenu*>(getChildByTag(kPlay)));
        if (key == engine::KeyCode::M) return page_press(dynamic_cast<ZebMenu*>(getChildByTag(kSound)));
        return false;
    });
    return true;
}
