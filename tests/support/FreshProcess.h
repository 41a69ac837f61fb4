#pragma once
// Tests that need the state of a new process: a temporary data folder, a headless runner, and every
// global of the engine, the framework, the kit and the game as a new process has it.
//
//   class PageDataTest : public test_state::FreshProcess {};        // 720 x 1280 runner
//   class SavedRecord : public test_state::FreshProcess {
//   protected:
//       SavedRecord() : FreshProcess(std::nullopt) {}                // no runner
//   };
//   TEST_F(PageDataTest, ...) { runner().stepFrames(3); readAll(dataFile("settings.store")); }
//
// A fixture that overrides SetUp or TearDown calls FreshProcess::SetUp() first and
// FreshProcess::TearDown() last.
//
// Adding a global: whoever adds a global that a test can change (a singleton, a hook, a cache, a
// table, a switch) adds one line that brings it back to its new-process state to resetProcessState()
// in tests/support/FreshProcess.cpp, in the section of its library. Each section is built only
// into the test programs that link that library, so a line may call anything its library offers.
//
// For a folder alone, without the rest, a TempDir does.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/Geometry.h"
#include "engine/runtime/HeadlessRunner.h"

namespace test_state {

// A new empty folder, /tmp/blockgrin-<tag>-XXXXXX, removed with all it holds when the object goes.
// Throws std::runtime_error when the folder cannot be made (a test then fails with the reason).
class TempDir {
public:
    explicit TempDir(const std::string& tag = "test");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // The folder, without a trailing slash.
    const std::string& path() const { return path_; }
    // The folder with a trailing slash, as the engine's search paths are usually written.
    std::string slashed() const { return path_ + "/"; }
    // A path inside the folder: path() + "/" + name.
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Brings every registered global back to its new-process state (see the list in
// FreshProcess.cpp). The GL view and the audio device stay as they are.
void resetProcessState();

// The fixture. SetUp: resetProcessState(), a headless runner of the given frame size (none for
// std::nullopt: the test makes its own), the settings store opened on data/settings.store.
// TearDown: the runner back to a fresh scene runner, resetProcessState(), the engine's search and
// writable paths as they were before setSearchPaths / setWritablePath. The data folder goes with
// the fixture.
class FreshProcess : public ::testing::Test {
protected:
    explicit FreshProcess(std::optional<engine::Size> frame = engine::Size(720, 1280));

    void SetUp() override;
    void TearDown() override;

    // The temporary data folder and a path inside it.
    const TempDir& data() const { return data_; }
    std::string dataFile(const std::string& name) const { return data_ / name; }
    // The settings file the store was opened on.
    std::string settingsFile() const { return data_ / "settings.store"; }

    // The headless runner; a test made without one fails here.
    engine::HeadlessRunner& runner();

    // The engine's resource roots and writable path for this test; TearDown puts back the ones
    // before the first call.
    void setSearchPaths(const std::vector<std::string>& paths);
    void setWritablePath(const std::string& dir);

private:
    TempDir data_{"fresh"};
    std::optional<engine::Size> frame_;
    std::optional<engine::HeadlessRunner> runner_;
    std::optional<std::vector<std::string>> savedSearchPaths_;
    std::optional<std::string> savedWritablePath_;
};

}  // namespace test_state
