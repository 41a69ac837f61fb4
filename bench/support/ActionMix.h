#pragma once
// The mix of running actions the frame benchmarks give their nodes: what a board page runs, rows
// sliding back and forth, tiles pulsing and fading, delays with timed calls, eased turns.

#include "engine/actions/Actions.h"

namespace bench {

/// The action for node number `i`; its timed calls count into `*calls`.
inline engine::Action* makeAction(int i, int* calls) {
    using namespace engine;
    switch (i % 5) {
        case 0: {
            auto* move = MoveBy::create(0.5f, Vec2(10, 0));
            return RepeatForever::create(Sequence::create({move, move->reverse()}));
        }
        case 1:
            return RepeatForever::create(Sequence::create({ScaleTo::create(0.3f, 1.2f), ScaleTo::create(0.3f, 1.0f)}));
        case 2:
            return RepeatForever::create(Sequence::create({FadeOut::create(0.4f), FadeIn::create(0.4f)}));
        case 3:
            return RepeatForever::create(
                Sequence::create({DelayTime::create(0.25f), CallFunc::create([calls] { ++*calls; })}));
        default:
            return RepeatForever::create(EaseSineInOut::create(RotateBy::create(0.7f, 173)));
    }
}

}  // namespace bench
