#pragma once
// A launched game in a fresh process: the records on a real settings file in a temporary folder,
// a headless runner, the application launched (framework, sound node, first scene), and helpers
// for touches in design units, stepping time, finding nodes and counting audio calls.

#include <cmath>
#include <string>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/runtime/HeadlessRunner.h"
#include "engine/runtime/SceneRunner.h"
#include "game/app/AppDelegate.h"
#include "game/records/PageData.h"
#include "support/FreshProcess.h"
#include "zeb/scene/ZebScene.h"

class LaunchedGame : public test_state::FreshProcess {
protected:
    explicit LaunchedGame(engine::Size frame = engine::Size(720, 1280)) : FreshProcess(frame) {}

    void SetUp() override {
        FreshProcess::SetUp();
        beforeLaunch();
        engine::AudioEngine::instance().recorder().clear();
        ASSERT_TRUE(app.launch());
        runner().stepFrames(1);
    }
    /// Runs before the launch (the records exist already): set switches here.
    virtual void beforeLaunch() {}

    /// Frames of 1/60 s.
    void frames(int n) { runner().stepFrames(n); }
    /// Whole frames for `s` seconds.
    void seconds(float s) { runner().stepFrames(int(std::lround(s * 60))); }
    /// A tap at a design position (y up).
    void tapAt(engine::Vec2 p) {
        const engine::Vec2 view = runner().glView()->convertDesignToView(p);
        runner().tap(9, view.x, view.y);
    }
    /// A tap on the centre of `node` (its world position).
    void tapOn(const engine::Node* node) {
        const engine::Size size = node->getContentSize();
        tapAt(node->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2)));
    }

    /// The running scene's name ("" when it is not a ZebScene, a transition included).
    static std::string runningName() {
        auto* scene = dynamic_cast<ZebScene*>(engine::SceneRunner::instance().getRunningScene());
        return scene ? scene->getSceneName() : "";
    }
    /// The page layer of the running ZebScene (its first child), as T; null otherwise.
    template <class T>
    static T* runningPage() {
        engine::Scene* scene = engine::SceneRunner::instance().getRunningScene();
        if (!scene || scene->getChildren().empty()) return nullptr;
        return dynamic_cast<T*>(scene->getChildren().front());
    }
    /// Every node of type T under `root`, depth first.
    template <class T>
    static std::vector<T*> findAll(engine::Node* root) {
        std::vector<T*> found;
        if (!root) return found;
        if (auto* match = dynamic_cast<T*>(root)) found.push_back(match);
        for (engine::Node* child : root->getChildren()) {
            std::vector<T*> more = findAll<T>(child);
            found.insert(found.end(), more.begin(), more.end());
        }
        return found;
    }

    /// Audio calls of kind `what` (and file `file`, when given) since the last clear.
    static int audioCount(const char* what, const std::string& file = "") {
        int n = 0;
        for (const engine::AudioCall& call : engine::AudioEngine::instance().recorder().calls())
            n += call.what == what && (file.empty() || call.file == file);
        return n;
    }
    static void clearAudio() { engine::AudioEngine::instance().recorder().clear(); }

    AppDelegate app;
};
