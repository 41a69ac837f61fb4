#pragma once
// Headless drawing for tests: a scene runner with a GL view of the given frame size and an
// offscreen renderer attached to it, pixel read-back, and small generated pictures.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/Color.h"
#include "engine/io/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/runtime/HeadlessRunner.h"
#include "engine/runtime/Log.h"
#include "engine/runtime/SceneRunner.h"
#include "engine/scene/Scene.h"
#include "support/FreshProcess.h"

namespace test_support {

class RenderFixture : public ::testing::Test {
protected:
    /// Frame size of the fixture; subclasses may change it before SetUp runs.
    int frameWidth = 100;
    int frameHeight = 100;

    void SetUp() override { startRunner(frameWidth, frameHeight); }

    void TearDown() override {
        engine::setLogSink(nullptr);
        renderer.reset();
        runner.reset();
    }

    /// (Re)starts the runner and renderer with another frame size.
    void startRunner(int width, int height) {
        renderer.reset();
        runner.reset();
        frameWidth = width;
        frameHeight = height;
        runner = std::make_unique<engine::HeadlessRunner>(engine::Size(float(width), float(height)));
        renderer = engine::Renderer::createOffscreen(width, height);
        ASSERT_TRUE(renderer) << "no offscreen renderer";
        renderer->attachToSceneRunner();
    }

    /// Runs `scene` (the switch happens at the end of a frame) and draws `frames` frames of it.
    void show(engine::Scene* scene, int frames = 1) {
        runner->runScene(scene);
        runner->stepFrames(frames);
    }

    /// A scene holding the given nodes, shown for one frame.
    engine::Scene* newScene() { return engine::Scene::create(); }

    /// The pixel at (x, y) of the last frame, pixels from the top-left corner.
    engine::Color4B pixel(int x, int y) {
        std::vector<std::uint8_t> p = renderer->readPixels();
        int w = int(renderer->getOutputSize().width);
        std::size_t i = (std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4;
        if (i + 3 >= p.size()) return {0, 0, 0, 0};
        return {p[i], p[i + 1], p[i + 2], p[i + 3]};
    }
    /// The pixel at design point (x, y) (through the GL view).
    engine::Color4B pixelAtDesign(float x, float y) {
        engine::Vec2 p = renderer->pointToPixel({x, y});
        return pixel(int(p.x), int(p.y));
    }

    /// A texture of one colour (straight alpha).
    static engine::Texture2D* solidTexture(int w, int h, engine::Color4B c) {
        std::vector<std::uint8_t> px(std::size_t(w) * std::size_t(h) * 4);
        for (std::size_t i = 0; i < px.size(); i += 4) px[i] = c.r, px[i + 1] = c.g, px[i + 2] = c.b, px[i + 3] = c.a;
        return engine::Texture2D::createWithData(px.data(), w, h);
    }
    /// An image whose pixel (x, y) (rows from the top) is `paint(x, y)`.
    static engine::Image* paintedImage(int w, int h, const std::function<engine::Color4B(int, int)>& paint) {
        std::vector<std::uint8_t> px(std::size_t(w) * std::size_t(h) * 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                engine::Color4B c = paint(x, y);
                std::size_t i = (std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4;
                px[i] = c.r, px[i + 1] = c.g, px[i + 2] = c.b, px[i + 3] = c.a;
            }
        engine::Image* image = engine::Image::create();
        image->initWithRawData(px.data(), px.size(), w, h);
        return image;
    }

    /// A fresh folder for this test's files, removed with the fixture.
    std::string tempDir() {
        if (!dir_) {
            const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
            dir_.emplace(std::string(info->test_suite_name()) + "-" + info->name());
        }
        return dir_->slashed();
    }
    std::string writeFile(const std::string& name, const std::string& text) {
        std::string path = tempDir() + name;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    std::string writePng(const std::string& name, int w, int h, const std::function<engine::Color4B(int, int)>& paint) {
        std::string path = tempDir() + name;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        EXPECT_TRUE(paintedImage(w, h, paint)->saveToFile(path));
        return path;
    }

    /// Collects report lines from now on.
    void captureLog() {
        engine::setLogSink([this](const std::string& line) { logLines.push_back(line); });
    }

    std::unique_ptr<engine::HeadlessRunner> runner;
    std::unique_ptr<engine::Renderer> renderer;
    std::vector<std::string> logLines;

private:
    std::optional<test_state::TempDir> dir_;
};

/// Channels within `tolerance` of each other.
inline ::testing::AssertionResult colorNear(engine::Color4B actual, engine::Color4B expected, int tolerance = 3) {
    auto near = [&](int a, int b) { return std::abs(a - b) <= tolerance; };
    if (near(actual.r, expected.r) && near(actual.g, expected.g) && near(actual.b, expected.b))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel " << actual << " is not near " << expected;
}

}  // namespace test_support
