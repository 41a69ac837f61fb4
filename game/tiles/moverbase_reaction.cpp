// The board's reaction to a finished game: the failure shake, the duel winner's fireworks, the
// button lock while it plays, and the slide from the board to the result layer.

#include <cmath>
#include <cstdio>

#include "engine/actions/Actions.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Sprite.h"
#include "game/tiles/moverbase.h"
#include "kora/hNodeUtils.h"
#include "kora/hPermutation.h"
#include "kora/hRand.h"
#include "kora/hSNode.h"
#include "zeb/ZebScreen.h"
#include "zeb/scene/ZebParticle.h"
#include "zeb/scene/ZebSprite.h"

namespace {

// The same tag is used to register the unlock callback and to remove it, so both places have to
// keep using this constant.
constexpr int kLockTag = 1993;

// Firework state shared by every board: the colour table of the current celebration, the last
// burst's position and the sound counter.
engine::Color4F g_fireworkColours[5];
// Kept between celebrations, so the first burst of a new one also avoids the last place used.
engine::Vec2 g_lastBurst(0, 0);
int g_burstSound = 0;

const engine::Color4F kFireworkPalette[5] = {
    engine::Color4F(200 / 255.f, 1, 1, 1),         engine::Color4F(200 / 255.f, 1, 200 / 255.f, 1),
    engine::Color4F(1, 1, 200 / 255.f, 1),         engine::Color4F(1, 200 / 255.f, 200 / 255.f, 1),
    engine::Color4F(1, 200 / 255.f, 1, 1),
};

}  // namespace

void moverbase::OverLayer(unsigned flags) {
    using namespace engine;
    // A preview just stops: no shake, no button lock and no result layer.
    if (preview) {
        over = 1;
        return;
    }
    // This path skips the effects and the button lock and slides at once.
    if (mode == gm_duel && (flags & of_duel_end)) {
        slideToResult(flags, 0);
        return;
    }
    if (flags & of_failure) {
        // Nine jolts, each 0.025 seconds out and 0.025 back, take 0.45 seconds and so end within
        // the 0.5 second delay before the slide. Each return goes to the stored home position, so
        // the offsets cannot add up.
        static const float radii[9] = {7, 9, 13, 9, 13, 13, 13, 9, 5};
        const Vec2 home = getPosition();
        std::vector<FiniteTimeAction*> steps;
        for (float r : radii) {
            steps.push_back(MoveBy::create(0.025f, __kora__::ccp_by_rrad(r)));
            steps.push_back(MoveTo::create(0.025f, home));
        }
        runAction(Sequence::create(steps));
    } else if (mode == gm_duel) {
        darkness_layer->setVisible(true);
        darkness_layer->setOpacity(64);
        darkness_layer->runAction(FadeTo::create(0.3f, 192));
        Sprite* badge = ZebSprite::create("p5-02.png1");
        badge->setPosition(__kora__::ccp_by_ccs(this, 0.5f, 0.4f));
        badge->setScale(0.3f);
        badge->setOpacity(0);
        addChild(badge, 2);
        badge->runAction(Spawn::create({
            Sequence::create({FadeIn::create(0.4f), FadeOut::create(0.4f)}),
            Sequence::create({ScaleTo::create(0.2f, 0.84f), ScaleTo::create(0.2f, 0.42f), ScaleTo::create(0.2f, 0.63f)}),
            MoveTo::create(0.2f, __kora__::ccp_by_ccs(this, 0.5f, 0.6f)),
        }));
        fireworks();
    }
    // Buttons are refused until the result layer shows.
    __kora__::hSNode::getInstance()->auto_func(root_layer, [](Node*) { __kora__::hSNode::lock(false); }, kLockTag, 0);
    // The duel winner's show gets two seconds before the slide, other endings half a second. The
    // slide itself waits another 0.7 seconds before anything moves.
    slideToResult(flags, mode == gm_duel ? 2.0f : 0.5f);
}

void moverbase::fireworks() {
    using namespace engine;
    auto& order = __kora__::hPermutation<0, 4>::getInstance();
    order.rerand();
    for (std::size_t i = 0; i < 5; ++i) g_fireworkColours[i] = kFireworkPalette[order[i]];

    std::vector<FiniteTimeAction*> steps;
    // The lambda uses this board later, which works because the board itself runs the action that
    // holds it.
    auto burst = [this] {
        ZebParticle* p = ZebParticle::create("particle/over_start2.plist");
        // If the particle cannot be created, this burst is left out, with its sound, and the
        // sequence goes on.
        if (!p) return;
        p->setAutoRemoveOnFinish(true);
        const Size size = getContentSize();
        Vec2 at;
        // Bounded: a burst far enough from the last one is found within a few draws.
        for (int i = 0; i < 64; ++i) {
            // Bursts stay between 25% and 75% of the width and between 25% and 85% of the height.
            // If 64 draws all land within 300 units of the last burst, the final draw is used
            // anyway.
            at = Vec2(size.width * (0.25f + 0.5f * __kora__::h_rand_0_1()), size.height * (0.25f + 0.6f * __kora__::h_rand_0_1()));
            if (at.distance(g_lastBurst) >= 300) break;
        }
        g_lastBurst = at;
        const Color4F c = g_fireworkColours[__kora__::h_rand() % 5];
        p->setStartColor(c);
        p->setEndColor(c);
        p->setPosition(at);
        addChild(p, 4);
        const float scale = 0.4f + 0.2f * __kora__::h_rand_0_1();  // one size for both axes: round bursts
        __kora__::__reset_scale_from_wrold(p, scale, scale);
        // The sound follows the burst by 0.3 seconds. The counter runs from 0 to 4 and wraps, so
        // the names go from stast_00.mp3 to stast_04.mp3 in turn.
        p->runAction(Sequence::create({DelayTime::create(0.3f), CallFunc::create([] {
                                           char name[24];
                                           std::snprintf(name, sizeof name, "stast_%02d.mp3", g_burstSound);
                                           g_burstSound = (g_burstSound + 1) % 5;
                                           __kora__::hSNode::_playmusic(name);
                                       })}));
    };
    steps.push_back(CallFunc::create(burst));
    // Waits of 0.3 to 0.5 seconds are added until they reach 2.3, which gives five to eight bursts
    // after the first one.
    for (float waited = 0; waited < 2.3f;) {
        const float wait = 0.3f + 0.2f * __kora__::h_rand_0_1();
        waited += wait;
        steps.push_back(DelayTime::create(wait));
        steps.push_back(CallFunc::create(burst));
    }
    runAction(Sequence::create(steps));
}

void moverbase::slideToResult(unsigned flags, float delay) {
    using namespace engine;
    auto slide = [this, flags] {
        // Removes the callback registered under kLockTag in OverLayer() before root_layer starts
        // to move.
        __kora__::hSNode::getInstance()->free_func(root_layer, kLockTag);
        const float w = zeb_vsWidth(), h = zeb_vsHeight();
        Layer* holder = Layer::create();
        holder->setContentSize(Size(w, h));
        __kora__::setAp_mm(holder);
        holder->setPosition(0.5f * w, 1.5f * h);
        addChild(holder, 2);
        // The holder starts one screen height above its final place. It shares the 0.7 second wait
        // and the 0.3 second move with root_layer, so the result pushes the board out downwards as
        // if they were one sheet.
        holder->runAction(Sequence::create({DelayTime::create(0.7f), MoveTo::create(0.3f, Vec2(0.5f * w, 0.5f * h))}));
        root_layer->runAction(Sequence::create({DelayTime::create(0.7f), MoveTo::create(0.3f, Vec2(0.5f * w, -0.5f * h))}));
        result.time = elapsed;
        result.value = score;
        result_holder = holder;
        showResult(holder, flags);
    };
    if (delay <= 0) {
        slide();
        return;
    }
    // The delay runs on the board's own action manager once createClock() has set it, so a slowed
    // board waits longer in real time.
    runAction(Sequence::create({DelayTime::create(delay), CallFunc::create(slide)}));
}

// The host enters the result first, so the layer shows the best line and the badge from the
// records as they are with it.
void moverbase::showResult(engine::Layer* holder, unsigned flags) {
    // Reads result, so slideToResult() has to fill in the time and the score before it calls this.
    const game_entry entry = game_over.enter(mode, result, flags);
    _overLayer(mode, result, holder, flags, entry, game_over);
}
