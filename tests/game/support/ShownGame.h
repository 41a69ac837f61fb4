#pragma once
// A launched game drawn into an offscreen frame, for checks of what the player sees: the frame's
// pixels read back after a step, and pixels counted inside a rectangle given in design units.
//
//   class TitleShapes : public ShownGame, public ::testing::WithParamInterface<engine::Size> {
//   protected:
//       TitleShapes() : ShownGame(GetParam()) {}
//   };
//
// With BLOCKGRIN_TEST_SHOTS set to a folder, save() writes the frame there as a PNG to look at.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "game/support/LaunchedGame.h"

/// One read-back frame: RGBA rows, top first.
struct ShownFrame {
    struct Rgb {
        int r, g, b;
    };
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;

    Rgb at(int x, int y) const {
        const std::size_t i = (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2]};
    }
};

class ShownGame : public LaunchedGame {
protected:
    explicit ShownGame(engine::Size frame) : LaunchedGame(frame), frameSize_(frame) {}

    void SetUp() override {
        LaunchedGame::SetUp();
        renderer_ = engine::Renderer::createOffscreen(int(frameSize_.width), int(frameSize_.height));
        ASSERT_TRUE(renderer_);
        renderer_->attachToSceneRunner();
    }
    void TearDown() override {
        if (renderer_) renderer_->detachFromSceneRunner();
        renderer_.reset();
        LaunchedGame::TearDown();
    }

    /// Steps one frame and reads it back.
    ShownFrame grab() {
        frames(1);
        ShownFrame frame;
        const engine::Size size = renderer_->getOutputSize();
        frame.width = int(size.width);
        frame.height = int(size.height);
        frame.rgba = renderer_->readPixels();
        return frame;
    }

    /// The frame's pixels under `design` (a rectangle in design units, y up), clipped to the frame.
    struct PixelRect {
        int x0, y0, x1, y1;
    };
    PixelRect pixelsOf(const ShownFrame& frame, const engine::Rect& design) {
        engine::GLView* view = runner().glView();
        const engine::Vec2 a = view->convertDesignToView(design.origin);
        const engine::Vec2 b = view->convertDesignToView(design.origin + engine::Vec2(design.size.width, design.size.height));
        return {std::max(0, int(std::min(a.x, b.x))), std::max(0, int(std::min(a.y, b.y))),
                std::min(frame.width, int(std::max(a.x, b.x))), std::min(frame.height, int(std::max(a.y, b.y)))};
    }

    /// The pixels inside `design` (a rectangle in design units, y up) for which `match` holds.
    int countIn(const ShownFrame& frame, const engine::Rect& design,
                const std::function<bool(ShownFrame::Rgb)>& match) {
        const PixelRect r = pixelsOf(frame, design);
        int n = 0;
        for (int y = r.y0; y < r.y1; ++y)
            for (int x = r.x0; x < r.x1; ++x) n += match(frame.at(x, y));
        return n;
    }

    /// Saves the last frame as NAME_WxH.png in $BLOCKGRIN_TEST_SHOTS, when that is set.
    void save(const std::string& name) const {
        const char* folder = std::getenv("BLOCKGRIN_TEST_SHOTS");
        if (!folder || !*folder) return;
        if (engine::Image* image = renderer_->captureFrame())
            image->saveToFile(std::string(folder) + "/" + name + "_" + std::to_string(int(frameSize_.width)) + "x" +
                              std::to_string(int(frameSize_.height)) + ".png");
    }

    /// The world rectangle a node covers (its content box, as drawn now).
    static engine::Rect worldBox(const engine::Node* node) {
        return worldBoxOf(node, engine::Rect(engine::Vec2(), node->getContentSize()));
    }
    /// The world rectangle of `local`, a rectangle in the node's content space.
    static engine::Rect worldBoxOf(const engine::Node* node, const engine::Rect& local) {
        const engine::Vec2 a = node->convertToWorldSpace(local.origin);
        const engine::Vec2 b = node->convertToWorldSpace(engine::Vec2(local.maxX(), local.maxY()));
        return engine::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y));
    }

private:
    engine::Size frameSize_;
    std::unique_ptr<engine::Renderer> renderer_;
};

/// The screen shapes the game is checked at: phones from 9:16 to 9:21, a 3:4 tablet and the
/// smallest window.
inline const std::vector<engine::Size>& shownShapes() {
    static const std::vector<engine::Size> shapes = {{720, 1280}, {1080, 2340}, {1080, 2400},
                                                     {1536, 2048}, {360, 480},  {720, 1680}};
    return shapes;
}
/// A readable test name for a shape: "720x1280".
inline std::string shapeName(const ::testing::TestParamInfo<engine::Size>& info) {
    return std::to_string(int(info.param.width)) + "x" + std::to_string(int(info.param.height));
}
