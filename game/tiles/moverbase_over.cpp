// The result layer of a finished game: backdrop, title, outcome, the result counting up, the best
// line, the new-record badge, the three buttons and the music. The parkour game uses it too, so
// everything here works from the mode, the result and a parent layer, without a board. It only
// draws: the host has entered the result in the records before (game_over_hook), and its buttons
// do what the host's hook says.

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/actions/Animate.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/Animation.h"
#include "engine/scene/AnimationCache.h"
#include "engine/scene/Layer.h"
#include "game/common/button_tags.h"
#include "game/records/PageData.h"
#include "game/tiles/moverbase.h"
#include "kora/hNodeUtils.h"
#include "kora/hSNode.h"
#include "kora/hTimer.h"
#include "zeb/ZebScreen.h"
#include "zeb/platform/ZebSheet.h"
#include "zeb/platform/ZebText.h"
#include "zeb/publish/ZebShare.h"
#include "zeb/scene/ZebLabel.h"
#include "zeb/scene/ZebMenu.h"
#include "zeb/scene/ZebSprite.h"

namespace {

using engine::CallFunc;
using engine::DelayTime;
using engine::FadeIn;
using engine::FadeOut;
using engine::FadeTo;
using engine::Node;
using engine::ScaleTo;
using engine::Sequence;
using engine::Spawn;
using engine::Vec2;

// Two results are shown alike when their values match and their times lie within 2 ms.
bool sameResult(const saveXdata& a, const saveXdata& b) {
    return a.value == b.value && std::fabs(a.time - b.time) < 0.002f;
}

// One step of the count-up towards `target`, every second timer frame: the value by 5 % of the
// target (at least 2), the time by a tenth of the target time, both capped at the target.
// Returns true once the shown result equals the target.
bool countUpStep(saveXdata& shown, const saveXdata& target, ZebLabel* label, game_mode mode) {
    if (sameResult(shown, target)) return true;
    if (__kora__::hTimer::getInstance()->_frames % 2 != 0) return false;
    shown.value = std::min(target.value, shown.value + std::max(int(target.value * 0.05f), 2));
    shown.time = std::min(target.time, shown.time + target.time * 0.1f);
    // Tenths of the time add up to a hair below it; the last step shows the result itself.
    if (sameResult(shown, target)) shown = target;
    label->setString(saveXdata::autoToString(shown, mode));
    return false;
}

// Starts the count-up on `label`: a per-frame sound-node callback that ends with a pop of the
// label once the shown result reaches `result`.
void startCountUp(ZebLabel* label, const saveXdata& result, game_mode mode) {
    saveXdata shown{0.0f, 0};
    __kora__::hSNode::getInstance()->auto_func(
        label,
        [shown, result, mode](Node* node) mutable {
            auto* label = static_cast<ZebLabel*>(node);
            if (!label->isRunning()) return;
            if (!countUpStep(shown, result, label, mode)) return;
            label->runAction(Sequence::create({ScaleTo::create(0.2f, 1.5f), ScaleTo::create(0.3f, 1.0f)}));
            __kora__::hSNode::getInstance()->free_func(label, -1);
        },
        -1, 0);
}

// Six pairs of quick moves by a random point on circles of these radii, each followed by a move
// back to where the node stood.
void shake(Node* node) {
    static const float radii[] = {7, 9, 13, 9, 13, 9};
    std::vector<engine::FiniteTimeAction*> moves;
    const Vec2 home = node->getPosition();
    for (float r : radii) {
        moves.push_back(engine::MoveTo::create(0.017f, home + __kora__::ccp_by_rrad(r)));
        moves.push_back(engine::MoveTo::create(0.017f, home));
    }
    node->runAction(Sequence::create(moves));
}

// The "score" animation: the badge and its second frame, half a second each, for ever.
engine::Animation* badgeAnimation() {
    engine::AnimationCache& cache = engine::AnimationCache::instance();
    if (engine::Animation* known = cache.getAnimation("score")) return known;
    engine::SpriteFrameCache& frames = engine::SpriteFrameCache::instance();
    zeb_gateCompilePlistForPng1("p5-07.png1");
    zeb_gateCompilePlistForPng1("p5-07-01.png1");
    std::vector<engine::SpriteFrame*> list;
    for (const char* name : {"p5-07.png1", "p5-07-01.png1"})
        if (engine::SpriteFrame* frame = frames.getSpriteFrameByName(name)) list.push_back(frame);
    if (list.empty()) return nullptr;
    engine::Animation* animation = engine::Animation::createWithSpriteFrames(list, 0.5f);
    cache.addAnimation(animation, "score");
    return animation;
}

// The new-record badge in `layer`, shown 1.5 s later with its sound, a shake of `shaken` and a
// bounce, with the blinking "score" animation on top of it from then on.
void addRecordBadge(engine::Layer* layer, Node* title, Node* shaken) {
    ZebSprite* badge = ZebSprite::create("p5-07.png1");
    const float lift = zeb_gateGetSizeOfPng1("p5-07.png1").height - zeb_gateGetSizeOfPng1("p8-01.png1").height;
    badge->setPositionY(title->getPositionY() + lift);
    badge->setScale(3.0f);
    badge->setOpacity(0);
    badge->setVisible(false);
    layer->addChild(badge, 20);
    engine::RefPtr<Node> shakenHeld(shaken);
    badge->runAction(Sequence::create({
        DelayTime::create(1.5f),
        CallFunc::create([badge, shakenHeld] {
            badge->setVisible(true);
            __kora__::hSNode::_playmusic("new_record.wav");
            shake(shakenHeld.get());
            if (engine::Animation* animation = badgeAnimation()) {
                ZebSprite* blinking = ZebSprite::create("p5-07.png1");
                blinking->setPosition(badge->getPosition());
                badge->getParent()->addChild(blinking, badge->getLocalZOrder());
                blinking->runAction(engine::RepeatForever::create(engine::Animate::create(animation)));
            }
        }),
        Spawn::create({ScaleTo::create(0.13f, 1.0f), FadeIn::create(0.13f)}),
        Spawn::create({ScaleTo::create(0.13f, 1.5f), FadeTo::create(0.13f, 127)}),
        Spawn::create({ScaleTo::create(0.13f, 1.0f), FadeTo::create(0.13f, 255)}),
    }));
}

// A button of the result layer, pressed through the sound node's debounce with its click.
ZebMenu* addButton(engine::Layer* layer, const char* picture, int tag, std::function<void()> action) {
    ZebMenu* button = ZebMenu::createWithImage(picture, "", "");
    button->setMenuCallback([action](ZebMenu*) {
        if (__kora__::hSNode::lock(true)) action();
    });
    layer->addChild(button, 99, tag);
    return button;
}

// The duel's buttons grow to 1.5 about their anchors, as far as they stay apart and on the
// screen: the largest scale from 1.5 down to 1 (in steps of 0.05) at which no two overlap
// sideways and none leaves the visible width; 1 when even that does not hold.
float duelButtonScale(const std::vector<ZebMenu*>& buttons) {
    const float left = zeb_vsX(), right = zeb_vsX() + zeb_vsWidth();
    for (int step = 10; step > 0; --step) {
        const float scale = 1.0f + 0.05f * float(step);
        std::vector<std::pair<float, float>> spans;
        for (ZebMenu* b : buttons) {
            const float width = b->getContentSize().width * scale;
            const float from = b->getPositionX() - b->getAnchorPoint().x * width;
            spans.emplace_back(from, from + width);
        }
        std::sort(spans.begin(), spans.end());
        bool fits = spans.front().first >= left && spans.back().second <= right;
        for (std::size_t i = 1; i < spans.size(); ++i) fits = fits && spans[i - 1].second <= spans[i].first;
        if (fits) return scale;
    }
    return 1.0f;
}

// After `delay` seconds `node` fades in over `seconds`, becoming visible first.
void showLater(Node* node, float delay, float seconds) {
    node->runAction(Sequence::create({DelayTime::create(delay), engine::Show::create(), FadeIn::create(seconds)}));
}

}  // namespace

void moverbase::_overLayer(game_mode mode, const saveXdata& result, engine::Layer* parent, unsigned flags,
                           const game_entry& entry, const game_over_hook& host) {
    if (!parent) return;
    const bool failure = (flags & of_failure) != 0;
    const engine::Size visible = zeb_vsSize();
    PageData* records = PageData::getInstance();

    // 1. The layer that holds everything, placed so that designed positions land on screen.
    engine::Layer* layer = engine::Layer::create();
    layer->setPosition(Vec2() - zeb_vsOrigin());
    parent->addChild(layer);

    // 2. The mode's backdrop behind it, covering the visible area.
    const int modeIndex = std::clamp(int(mode) + 1, 0, 11);
    ZebSprite* backdrop = ZebSprite::create(zeb_format("p7-%02d.png", records->face_index[modeIndex]));
    const engine::Size picture = backdrop->getContentSize();
    backdrop->setPosition(Vec2(parent->getContentSize().width / 2, parent->getContentSize().height / 2));
    if (picture.width > 0 && picture.height > 0)
        backdrop->setScale(std::max(visible.width / picture.width, visible.height / picture.height));
    parent->addChild(backdrop, -1);

    // 3. The mode's title, 4. the content layer that fades as one.
    ZebSprite* title = ZebSprite::create(zeb_format("p8-%02d.png1", int(mode) + 1));
    layer->addChild(title, 10);
    engine::Layer* content = engine::Layer::create();
    content->setCascadeOpacityEnabled(true);
    layer->addChild(content, 9);

    // 5. Success or failure, 6. the caption of the best line.
    ZebSprite* outcome = ZebSprite::create(failure ? "p5-01.png1" : "p5-02.png1");
    if (!failure && mode != gm_duel) __kora__::hSNode::_playmusic("over_good.wav");
    ZebSprite* caption = ZebSprite::create("p5-03.png1");
    content->addChild(caption);

    // 7. A new record gets its badge.
    if (entry.new_record) addRecordBadge(layer, title, parent);

    // 8. The result and 9. the best line (the records hold the result already).
    const std::string resultText = saveXdata::autoToString(result, mode);
    ZebLabel* resultLabel = ZebLabel::createWithBMFont("fonts/e-128.fnt", resultText);
    resultLabel->setPosition(outcome->getPosition());
    content->addChild(resultLabel);
    ZebLabel* bestLabel = ZebLabel::createWithBMFont("fonts/e-64.fnt", saveXdata::autoToString(records->getBest(mode)[0], mode));
    bestLabel->setColor(engine::Color3B(255, 255, 255));
    bestLabel->setPosition(caption->getPosition() +
                           Vec2(caption->getContentSize().width / 2 + bestLabel->getContentSize().width / 2 + 50, 0));
    content->addChild(bestLabel);

    // 10. How the outcome and the result come in, by mode.
    if (mode == gm_duel) {
        engine::Layer* holder = engine::Layer::create();
        layer->addChild(holder, 9);
        outcome->setPositionY(outcome->getPositionY() - 30);
        holder->addChild(outcome);
        content->setVisible(false);
        if (failure) {
            outcome->setOpacity(0);
            outcome->runAction(Sequence::create({DelayTime::create(1.0f), FadeIn::create(0.8f)}));
        } else {
            outcome->runAction(
                Sequence::create({DelayTime::create(1.0f), ScaleTo::create(0.5f, 1.2f), ScaleTo::create(0.3f, 1.0f)}));
        }
    } else if (mode == gm_race || mode == gm_timed) {
        engine::Layer* holder = engine::Layer::create();
        holder->setCascadeOpacityEnabled(true);
        layer->addChild(holder, 9);
        holder->addChild(outcome);
        ZebLabel* early = ZebLabel::createWithBMFont("fonts/e-64.fnt", resultText);
        early->setPosition(Vec2(zeb_vsX(0.5f), caption->getPositionY()));
        holder->addChild(early);
        content->setOpacity(0);
        if (!failure)
            outcome->runAction(Sequence::create({DelayTime::create(2.0f), ScaleTo::create(1.0f, 2.0f)}));
        holder->runAction(Sequence::create({DelayTime::create(2.0f), FadeOut::create(1.0f)}));
        resultLabel->setString("");
        content->runAction(Sequence::create({DelayTime::create(3.0f), FadeIn::create(0.5f)}));
        resultLabel->runAction(Sequence::create(
            {DelayTime::create(3.0f), CallFunc::create([resultLabel, result, mode] { startCountUp(resultLabel, result, mode); })}));
        bestLabel->setVisible(false);
        bestLabel->setOpacity(0);
        showLater(bestLabel, 3.5f, 0.5f);
    } else {
        resultLabel->setString("");
        content->setOpacity(0);
        content->runAction(Sequence::create({DelayTime::create(1.5f), FadeIn::create(0.5f)}));
        resultLabel->runAction(Sequence::create(
            {DelayTime::create(1.5f), CallFunc::create([resultLabel, result, mode] { startCountUp(resultLabel, result, mode); })}));
        bestLabel->setVisible(false);
        bestLabel->setOpacity(0);
        showLater(bestLabel, 2.5f, 0.5f);
    }

    // 11. Play again, share, back to the modes.
    ZebMenu* again = addButton(layer, "p5-04.png1", kOverAgainTag, [host] { host.again(); });
    ZebMenu* share = addButton(layer, "p5-05.png1", kOverShareTag, [] { zeb_shareScreen(); });
    ZebMenu* back = addButton(layer, "p5-06.png1", kOverBackTag, [host] { host.back(); });
    if (mode == gm_duel) {
        __kora__::__change_anchor_point(again, 0.5f, 0.0f);
        __kora__::__change_anchor_point(share, 0.0f, 0.0f);
        __kora__::__change_anchor_point(back, 1.0f, 0.0f);
        const float scale = duelButtonScale({again, share, back});
        for (ZebMenu* button : {again, share, back}) button->setScale(scale);
    }

    // 12. The menu music stops; the result's music starts 0.6 s later.
    __kora__::hSNode::StopBack();
    parent->runAction(
        Sequence::create({DelayTime::create(0.6f), CallFunc::create([] { __kora__::hSNode::PlayBack("music/over_bg.mp3"); })}));

}
