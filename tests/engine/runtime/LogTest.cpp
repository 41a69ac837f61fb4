#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/base/ByteBuffer.h"
#include "engine/io/FileUtils.h"
#include "engine/io/Inflate.h"
#include "engine/runtime/Log.h"
#include "support/FreshProcess.h"

namespace {

// The reports of the file (inflate), audio and network parts go through the engine's one log, so a sink
// installed by the game (or a test) sees every one of them.
TEST(EngineLog, FileAndAudioReportsReachTheInstalledSink) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    std::vector<std::string> lines;
    engine::setLogSink([&](const std::string& line) { lines.push_back(line); });

    engine::ByteBuffer out;
    EXPECT_FALSE(engine::inflateMemory(nullptr, 0, out));
    test_state::TempDir folder{"log"};
    const auto savedRoots = engine::FileUtils::instance().getSearchPaths();
    engine::FileUtils::instance().setSearchPaths({folder.slashed()});
    EXPECT_EQ(engine::AudioEngine::instance().playEffect("music/none.wav"), 0u);
    engine::AudioEngine::instance().shutdown();
    engine::FileUtils::instance().setSearchPaths(savedRoots);
    engine::setLogSink({});

    const char* expected[] = {"inflate: no input", "audio: playEffect: file 'music/none.wav' not found"};
    for (const char* start : expected) {
        bool found = false;
        for (const auto& line : lines) found = found || line.rfind(start, 0) == 0;
        EXPECT_TRUE(found) << "no line starting with \"" << start << "\" among " << lines.size();
    }
}

}  // namespace
