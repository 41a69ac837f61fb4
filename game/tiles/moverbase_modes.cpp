// The modes: parameters, rule switches, the rules of wrong taps, misses, targets and the clock, and
// the speed of every mode.

#include <algorithm>
#include <cmath>

#include "engine/actions/Actions.h"
#include "engine/scene/Layer.h"
#include "engine/scene/LayerColor.h"
#include "game/common/kept_action.h"
#include "game/tiles/moverbase.h"
#include "kora/hNodeUtils.h"
#include "kora/hRand.h"
#include "zeb/ZebScreen.h"
#include "zeb/scene/ZebSprite.h"

namespace {

// Sets a board up for one mode and decides how fast its rows move and what ends its game.
// setGameMode clears the board, writes the mode's columns, switches, targets and times, and has
// installRules store the rules as callbacks on the board. Those callbacks capture the board and
// read mode, score, step and elapsed when they run, not when they are installed, so installing
// them before these fields are reset is fine. The speed rules feed those fields to speedFor and
// derive row_time from the result. Two kept pictures on the effects layer show a cleared stage and
// a failure.
constexpr double kPi = 3.14159265358979323846;

// Tags of the kept effect pictures on a board's effects layer.
constexpr int kStageClearedTag = 7101;
constexpr int kFailBadgeTag = 7102;

// "p5-02.png1" (stage cleared) at the centre of the effects layer: grows from 0.5 to 1.0 while it
// fades out, then hides until the next stage.
engine::Sprite* stageClearedEffect(engine::Node* effects) {
    using namespace engine;
    return keptEffect(effects, kStageClearedTag, 0, "p5-02.png1", [](Node*) -> Action* {
        return Sequence::create({Spawn::create({ScaleTo::create(0.5f, 1.0f), FadeOut::create(0.5f)}), Hide::create()});
    });
}

void showStageCleared(engine::Node* effects) {
    if (!effects) return;
    engine::Sprite* s = stageClearedEffect(effects);
    s->setPosition(__kora__::ccp_by_ccs(effects, 0.5f));
    // The previous run ends hidden at scale 1.0 and opacity 0, and ScaleTo starts from the current
    // scale, so both are put back before each replay.
    s->setScale(0.5f);
    s->setOpacity(255);
    playKeptEffect(s);
}

// "p5-01.png1" rising from 40 % to 60 % of the effects layer: the miss and the clock running out.
engine::Sprite* failBadgeEffect(engine::Node* effects) {
    using namespace engine;
    return keptEffect(effects, kFailBadgeTag, 0, "p5-01.png1", [](Node* layer) -> Action* {
        // One second in all: it fades in during the first 0.3 s, then rises and fades out together
        // over the remaining 0.7 s, while the scale grows to 1.3 throughout.
        return Sequence::create({
            Spawn::create({
                Sequence::create({FadeIn::create(0.3f), FadeOut::create(0.7f)}),
                ScaleTo::create(1.0f, 1.3f),
                Sequence::create({DelayTime::create(0.3f), MoveTo::create(0.7f, __kora__::ccp_by_ccs(layer, 0.5f, 0.6f))}),
            }),
            Hide::create(),
        });
    });
}

}  // namespace

void moverbase_showFailBadge(engine::Node* effects) {
    if (!effects) return;
    engine::Sprite* s = failBadgeEffect(effects);
    // MoveTo ends at an absolute point, so without this reset a replay would start at 60 % and not
    // rise at all.
    s->setPosition(__kora__::ccp_by_ccs(effects, 0.5f, 0.4f));
    s->setScale(0.5f);
    s->setOpacity(0);
    playKeptEffect(s);
}

// Creates the mode's effect pictures hidden, ahead of their first use. A picture already on the
// layer is skipped, so one that is playing is not hidden. Reads mode, so it must run after
// setGameMode.
void moverbase::prepareEffects() {
    if (!effects_layer) return;
    for (int tag : {kStageClearedTag, kFailBadgeTag})
        if (!effects_layer->getChildByTag(tag))
            (tag == kStageClearedTag ? stageClearedEffect : failBadgeEffect)(effects_layer)->setVisible(false);
    if (mode == gm_lives)
        for (HeartBreak& set : heart_breaks) makeHeartBreak(set);
}

int moverbase::duel_target = 30;

// Speed in rows per second, computed from the arguments alone: t is the elapsed time in seconds, s
// the score, and stepCount matters only to gm_levels.
float moverbase::speedFor(game_mode m, float t, int s, int stepCount) {
    const float sf = static_cast<float>(s);
    switch (m) {
        case gm_demo:
            // Swings between 0.7 and 1.7 with a period of 16 s, starting at the slowest point.
            return static_cast<float>(static_cast<double>(1.2f) + 0.5 * std::sin(t * 0.25 * kPi / 2 - kPi / 2));
        case gm_race:
            // From t = 2 it is twice the average score per second, but at least 3.5: a score of
            // 120 after 30 s gives 8. The opening ramp also keeps t = 0 out of the division.
            return t < 2 ? 1.5f + t : std::max(3.5f, 2 * sf / t);
        case gm_wave:
            // A rising base times a 10 s wave whose swing shrinks with time: 0.5 at t = 0, about
            // 1.72 at t = 5.
            return (1 + 0.04f * t) * (1 + (0.5f / (1 + 0.03f * t)) * static_cast<float>(std::sin(t / 5.0 * kPi - kPi / 2)));
        case gm_timed:
            return t < 2 ? 1.5f + t : std::max(3.5f, 1.2f * sf / t);
        case gm_lives:
            return t < 3 ? 1 + 0.5f * t : 2.5f + sf / 30;
        case gm_levels:
            return static_cast<float>(stepCount) * 0.125f;
        case gm_duel:
            return 1 + 0.03f * sf;
        case gm_reverse:
            // The pieces join without a jump: 1.95 at score 19, 2.0 at 20, 2.975 at 59 and 3.0 at
            // 60.
            if (s <= 19) return 1 + 0.05f * sf;
            if (s <= 59) return 2 + 0.025f * (sf - 20);
            return 3 + 0.01f * (sf - 60);
        case gm_blackout:
            if (t < 2) return 1 + 0.25f * t;
            if (s <= 59) return 1.5f + 0.015f * sf;
            if (s <= 119) return 2.4f + 0.01f * (sf - 60);
            if (s <= 239) return 3 + 0.005f * (sf - 120);
            return 3.6f;
        case gm_colours:
            if (t < 2) return 0.8f + 0.1f * t;
            if (t < 30) return 1 + 0.04f * t;
            if (t < 60) return 2.2f + 0.02f * (t - 30);
            return std::min(4.0f, 2.8f + 0.01f * (t - 45));
        case gm_ice:
            return 1 + 0.02f * sf;
        case gm_parkour:
            break;
    }
    return 1;
}

void moverbase::setGameMode(game_mode m) {
    page_gm = m;
    if (!tile_layer) {
        tile_layer = engine::Layer::create();
        tile_layer->setContentSize(zeb_vsSize());
        tile_layer->setIgnoreAnchorPointForPosition(false);
        tile_layer->setAnchorPoint(engine::Vec2(0, 0));
        tile_layer->setPosition(0, 0);
        tile_layer->retain();  // held until init places it under the board layer
        tile_layer_held = true;
    }
    installRules(m);

    u_clear();
    black_count = 0;
    scroll_offset = 0;

    mode = m;
    // The demo gets no switches at all; the other modes start from sw_play and add their own
    // below.
    switches = m == gm_demo ? 0u : static_cast<unsigned>(sw_play);
    orientation = kUpright;
    target = step = stage_count = 0;
    time_total = time_allow = 0;
    elapsed = time_used = 0;
    score = 0;
    columns = 3;
    lives = 0;
    lives_used = 0;
    // Drops the function that gm_colours may have installed in an earlier game; that mode sets it
    // again below.
    chessman_type::_setFunc(m, {});

    switch (m) {
        case gm_demo:
            // The mask yields 0 to 3, so the demo has 3 to 6 columns.
            columns = 3 + (__kora__::h_rand() & 3);
            break;
        case gm_race:
            columns = 6;
            switches |= sw_strict_row | sw_tap_scroll | sw_rewind | sw_count_target;
            target = step = 60;
            break;
        case gm_wave:
            columns = 6;
            switches |= sw_rewind;
            break;
        case gm_timed:
            columns = 4;
            switches |= sw_strict_row | sw_tap_scroll | sw_rewind | sw_countdown | sw_time_limit;
            time_total = time_allow = 30;
            break;
        case gm_lives:
            columns = 3;
            lives = 6;
            lives_used = 0;
            break;
        case gm_levels:
            columns = 4;
            switches |= sw_strict_row | sw_tap_scroll | sw_rewind | sw_countdown | sw_count_target | sw_time_limit;
            target = step = 20;
            time_total = time_allow = 10;
            break;
        case gm_duel:
            columns = 3;
            switches |= sw_strict_row | sw_tap_scroll | sw_rewind | sw_count_target | sw_duel;
            target = step = 60;
            break;
        case gm_reverse:
            columns = 4;
            switches |= sw_rewind;
            orientation = kTurned;
            break;
        case gm_blackout:
        case gm_parkour:
        case gm_ice:
            columns = 4;
            break;
        case gm_colours:
            columns = 5;
            switches |= sw_rewind | sw_count_target;
            target = step = 5;
            chessman_type::_setFunc(m, [](chess_type kind, int layer) {
                moverbase* board = chessman_type::the_call_pvoid;
                return board ? board->colorful_chessfun(kind, layer) : chessman_type::default_func(kind, layer);
            });
            break;
    }
    dark_on = false;
    dark_progress = 0;
    // Needs the final switches: without sw_play the board runs at once, otherwise it starts
    // stopped.
    running = has(sw_play) ? 0 : 1;
    over = 0;
}

void moverbase::installRules(game_mode m) {
    // The common ends of a game.
    auto lose = [this] { over = 1; };
    auto win = [this] { over = 1; };
    // Unlike lose, a miss also sets target_row to the current row in modes with sw_rewind.
    auto missLose = [this] {
        over = 1;
        if (has(sw_rewind)) target_row = current_row;
    };

    speed_rule = [this] {
        speed = speedFor(mode, elapsed, score, step);
        // Written as a negated test so that NaN is caught too; row_time therefore stays at 100 s
        // or less.
        if (!(speed > 0.01f)) speed = 0.01f;
        row_time = 1 / speed;
    };
    wrong_rule = lose;
    miss_rule = missLose;
    target_rule = {};
    timeup_rule = {};

    switch (m) {
        case gm_demo:
            wrong_rule = [this] {
                u_bprop(true);
                fx_extra = 3.5f;
            };
            miss_rule = {};
            target_rule = {};
            timeup_rule = {};
            break;
        case gm_race:
            target_rule = win;
            break;
        case gm_timed:
            timeup_rule = win;
            break;
        case gm_lives:
            // Wrong taps and misses draw on the same count. With 6 lives, six mistakes are
            // absorbed and the seventh ends the game.
            wrong_rule = [this] {
                if (lives_used < lives)
                    ++lives_used;
                else
                    over = 1;
            };
            miss_rule = wrong_rule;
            break;
        case gm_levels:
            target_rule = [this] {
                stage_count = 0;
                showStageCleared(effects_layer);
            };
            timeup_rule = [this] {
                over = 1;
                moverbase_showFailBadge(effects_layer);
            };
            speed_rule = [this] {
                // Reached, not only equal: two taps in one frame can take the score past the
                // target. One stage clears per frame.
                if (score >= target) {
                    // The old target picks the increment, and step must grow before it is added.
                    // Starting from target 20 and step 20, the first clear gives step 25 and
                    // target 45; the next gives step 27 and target 72.
                    step += target <= 39 ? 5 : 2;
                    time_total += 10;
                    target += step;
                    time_allow = 10;
                    freeze = 0.3f;
                    time_used = 0;
                }
                // Comes after the stage change so that the new step counts at once: step 25 gives
                // 3.125 rows per second, or 0.32 s a row.
                speed = speedFor(mode, elapsed, score, step);
                row_time = 1 / speed;
            };
            break;
        case gm_duel:
            wrong_rule = [this] {
                over = 1;
                // A preview or a board without an opponent ends alone. The opponent is marked over
                // before its result layer is opened, and one that is already over is left as it
                // is.
                if (preview || !opponent || opponent->over) return;
                opponent->over = 1;
                opponent->OverLayer(of_target);
            };
            miss_rule = wrong_rule;
            target_rule = [this] {
                over = 1;
                if (preview || !opponent || opponent->over) return;
                opponent->over = 1;
                opponent->OverLayer(of_failure);
            };
            break;
        case gm_blackout:
            wrong_rule = [this] {
                // A wrong tap is forgiven while the darkness is visible and at least half opaque.
                if (darkness_layer && darkness_layer->isVisible() && darkness_layer->getOpacity() >= 128) return;
                over = 1;
            };
            miss_rule = [this] {
                // A miss is forgiven only in the middle of a dark phase, with progress strictly
                // between 0.35 and 0.65.
                if (darkness_layer && darkness_layer->isVisible() && dark_on && dark_progress > 0.35f && dark_progress < 0.65f)
                    return;
                over = 1;
                if (has(sw_rewind)) target_row = current_row;
            };
            break;
        case gm_colours:
            speed_rule = [this] {
                // The next multiple of 5 strictly above the score: 4 gives 5, and 5 gives 10.
                target = (score / 5 + 1) * 5;
                speed = speedFor(mode, elapsed, score, step);
                row_time = 1 / speed;
            };
            break;
        case gm_parkour:
            wrong_rule = {};
            miss_rule = {};
            break;
        case gm_wave:
        case gm_reverse:
        case gm_ice:
            break;
    }
}
