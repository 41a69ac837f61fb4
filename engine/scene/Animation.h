#pragma once
// A frame animation: sprite frames, each shown for a number of delay units, a delay per unit in
// seconds, and how many times it plays.

#include <string>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

class SpriteFrame;

class Animation : public Ref {
public:
    struct Frame {
        RefPtr<SpriteFrame> spriteFrame;
        float delayUnits = 1;
    };

    /// An empty animation; autoreleased.
    static Animation* create();
    /// Frames shown `delayPerUnit` seconds each, played `loops` times; autoreleased. Null frames
    /// are skipped.
    static Animation* createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delayPerUnit,
                                             unsigned loops = 1);

    void addSpriteFrame(SpriteFrame* frame, float delayUnits = 1);
    /// Adds the whole picture of a file as a frame; false (reported) when it does not load.
    bool addSpriteFrameWithFile(const std::string& file);
    const std::vector<Frame>& getFrames() const { return frames_; }

    void setDelayPerUnit(float seconds);
    float getDelayPerUnit() const { return delayPerUnit_; }
    void setLoops(unsigned loops) { loops_ = loops; }
    unsigned getLoops() const { return loops_; }
    /// Whether the sprite shows its first frame again when the animation stops.
    void setRestoreOriginalFrame(bool restore) { restoreOriginalFrame_ = restore; }
    bool getRestoreOriginalFrame() const { return restoreOriginalFrame_; }

    float getTotalDelayUnits() const;
    /// Seconds of one play.
    float getDuration() const { return getTotalDelayUnits() * delayPerUnit_; }

    /// A copy with the same frames and settings; autoreleased.
    Animation* clone() const;

private:
    Animation() = default;
    std::vector<Frame> frames_;
    float delayPerUnit_ = 0;
    unsigned loops_ = 1;
    bool restoreOriginalFrame_ = false;
};

}  // namespace engine
