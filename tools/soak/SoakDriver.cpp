#include "tools/soak/SoakDriver.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "engine/base/Ref.h"
#include "engine/host/OptionTable.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/GLView.h"
#include "engine/runtime/SceneRunner.h"
#include "engine/scene/Scene.h"
#include "game/app/GameOptions.h"
#include "game/common/button_tags.h"
#include "game/common/Page.h"
#include "game/parkour/parkour_autoplay.h"
#include "game/records/PageData.h"
#include "game/tiles/autoplay.h"
#include "zeb/scene/ZebMenu.h"
#include "zeb/scene/ZebScene.h"

namespace {

// The modes a round plays: all of them, the duel and parkour included.
constexpr int kRoundModes[] = {gm_race,    gm_wave,     gm_timed,   gm_lives,   gm_levels, gm_duel,
                               gm_reverse, gm_blackout, gm_colours, gm_parkour, gm_ice};
constexpr int kModes = static_cast<int>(std::size(kRoundModes));
// The built-in player skips every N-th tile, so that endless modes end after a short game.
constexpr int kMissEvery = 12;

// Button tags of the pages.
constexpr int kTitlePlay = 8;
constexpr int kModeBack = 12;

// Frames (of 1/60 s) the driver gives the program.
constexpr long kSettleFrames = 90;        // a page that has appeared, before its buttons are pressed
constexpr long kResultSettleFrames = 180; // a result layer, past its count-up and button lock
constexpr long kPagePatience = 600;       // a press until the next page runs
constexpr long kPressPatience = 240;      // a press until it is pressed again
constexpr int kMostPresses = 3;
constexpr long kGameLimit = 20L * 60 * 60;  // a game, before it counts as endless

// Touch id of the driver's finger, clear of the ones the built-in player uses.
constexpr int kFinger = 9;

// Bounds after the warm-up round: live objects at the title page may not pass their warm-up
// level; resident memory may not stay above its warm-up peak by more than this for kRssWindow
// samples in a row (the sanitizers' own allocator moves it by some megabytes from one sample to
// the next).
constexpr std::int64_t kLiveSlack = 0;
constexpr std::int64_t kRssSlackKb = 16 * 1024;
constexpr std::size_t kRssWindow = 6;  // samples in a row (two modes' worth) the bound applies to

// One step of a mode's visit: the page it needs, whether it waits for the game's result there,
// and the button it then presses.
struct Step {
    const char* scene;
    bool waitsForResult;
    int tag;  // 0: the mode's own button
};
constexpr Step kSteps[] = {
    {"PageMain", false, kTitlePlay},
    {"PageMode", false, 0},
    {"PageMover", true, kOverAgainTag},
    {"PageMover", true, kOverBackTag},
    {"PageMode", false, kModeBack},
};
constexpr int kStepCount = static_cast<int>(std::size(kSteps));

std::int64_t residentKb() {
    std::ifstream statm("/proc/self/statm");
    std::int64_t size = 0, resident = 0;
    if (!(statm >> size >> resident)) return -1;
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

bool shownAndRunning(const engine::Node* node) {
    for (; node; node = node->getParent())
        if (!node->isVisible() || !node->isRunning()) return false;
    return true;
}

// The topmost shown, enabled button with the tag under `node` (children drawn last first, as a
// touch finds them; the attract demo behind a page has buttons of its own).
ZebMenu* findButton(engine::Node* node, int tag) {
    const auto& children = node->getChildren();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        engine::Node* child = *it;
        auto* menu = dynamic_cast<ZebMenu*>(child);
        if (menu && menu->getTag() == tag && menu->isEnabled() && shownAndRunning(menu)) return menu;
        if (ZebMenu* found = findButton(child, tag)) return found;
    }
    return nullptr;
}

// The running page: a ZebScene (not a transition between two).
ZebScene* runningPage() {
    return dynamic_cast<ZebScene*>(engine::SceneRunner::instance().getRunningScene());
}

using TouchHandler = void (engine::EventDispatcher::*)(int, const int[], const float[], const float[]);

void touch(TouchHandler handler, float x, float y) {
    engine::EventDispatcher* dispatcher = engine::SceneRunner::instance().getEventDispatcher();
    const int id = kFinger;
    if (dispatcher) (dispatcher->*handler)(1, &id, &x, &y);
}

}  // namespace

SoakDriver::SoakDriver(const Settings& settings) : minutes_(settings.minutes) {
    const std::string& logPath = settings.logPath;
    start_ = std::chrono::steady_clock::now();
    engine::SceneRunner& runner = engine::SceneRunner::instance();
    hook_ = runner.addFrameHook([this, &runner] { onFrame(static_cast<long>(runner.getFrameCount())); });
    if (!logPath.empty()) {
        log_ = std::fopen(logPath.c_str(), "w");
        if (!log_) std::fprintf(stderr, "soak: cannot write the log \"%s\"\n", logPath.c_str());
    }
}

SoakDriver::~SoakDriver() {
    engine::SceneRunner::instance().removeFrameHook(hook_);
    tile_autoplayer::uninstall();
    parkour_autoplayer::uninstall();
    if (log_) std::fclose(log_);
}

void SoakDriver::declare(engine::OptionTable& table, Settings& out) {
    table.addGroup("soak", "Soak run");
    table.addOption("soak", "--minutes", "M",
                    "drive the game through every mode for M minutes (default 60; best with --headless), checking "
                    "memory and live objects; the exit status says whether they held",
                    [&out](const char* value, std::string& error) {
                        char* end = nullptr;
                        out.minutes = std::strtod(value, &end);
                        if (end == value || *end != '\0' || !(out.minutes > 0 && out.minutes <= 24 * 60)) {
                            error = std::string("--minutes wants minutes above 0, up to a day, not \"") + value + "\"";
                            return false;
                        }
                        return true;
                    });
    table.addText("soak", "--log", "FILE", "one line per sample of the soak", out.logPath, "a file");
}

void SoakDriver::fail(const std::string& why) {
    std::fflush(stdout);
    std::fprintf(stderr, "soak: FAILED: %s\n", why.c_str());
    if (log_) std::fprintf(log_, "FAILED: %s\n", why.c_str());
    failed_ = true;
    finish();
}

void SoakDriver::sample(bool atTitle) {
    // The tile pools keep every sprite they make for the rest of the run (up to their fixed
    // size): those are counted apart from the other live objects.
    const auto pooled = static_cast<std::int64_t>(Page::countMade());
    const Sample s{games_, round_, modeIndex_, atTitle, residentKb(), engine::Ref::liveCount() - pooled, pooled};
    samples_.push_back(s);
    char line[200];
    std::snprintf(line, sizeof line, "%s round %d %s %s games %ld rss_kb %lld live %lld pooled %lld",
                  atTitle ? "title " : "result", s.round, atTitle ? "next" : "mode", blockgrin_modeName(game_mode(kRoundModes[s.mode])), s.game,
                  static_cast<long long>(s.rssKb), static_cast<long long>(s.live), static_cast<long long>(s.pooled));
    std::printf("soak: %s\n", line);
    std::fflush(stdout);
    if (log_) {
        std::fprintf(log_, "%s\n", line);
        std::fflush(log_);
    }
}

void SoakDriver::finish() {
    if (done_) return;
    done_ = true;
    if (!hostStopped_) engine::SceneRunner::instance().end();
    if (!failed_) judge();
}

int SoakDriver::conclude(int hostStatus) {
    hostStopped_ = true;
    if (!done_) {
        // The host stopped first: its frame limit, or the window closed.
        const std::string stopped = "the run stopped after " + std::to_string(lastFrame_) + " frames";
        if (games_ == 0) {
            fail(stopped + ", before any game finished");
        } else {
            char minutes[32];
            std::snprintf(minutes, sizeof minutes, "%g", minutes_);
            std::printf("soak: %s and %ld games, before its %s minutes were up; the verdict on what it saw:\n", stopped.c_str(),
                        games_, minutes);
            finish();
            if (!failed_) fail(stopped + ", before the soak's time was up");
        }
    }
    if (hostStatus != 0) return hostStatus;
    return failed_ ? 1 : 0;
}

void SoakDriver::judge() {

    // The warm-up is the first round. It ends at the title page that follows it; the live objects
    // of the title page up to there, and the resident memory up to there, give the levels that
    // the rest of the run must keep.
    std::size_t warmed = 0;
    while (warmed < samples_.size() && !(samples_[warmed].atTitle && samples_[warmed].round > 0)) ++warmed;
    std::int64_t warmLive = 0, warmRss = 0, laterRss = 0, warmPooled = 0;
    const Sample* last = nullptr;
    for (std::size_t i = 0; i < samples_.size(); ++i) {
        const Sample& s = samples_[i];
        if (i <= warmed) {
            warmRss = std::max(warmRss, s.rssKb);
            warmPooled = std::max(warmPooled, s.pooled);
            if (s.atTitle) warmLive = std::max(warmLive, s.live);
        } else {
            laterRss = std::max(laterRss, s.rssKb);
            if (s.atTitle) last = &s;
        }
    }
    if (!last) {
        fail("the run ended before one round through every mode and one more: make it longer");
        return;
    }
    const Sample& first = samples_.front();
    std::printf("soak: %ld games in %.1f minutes; resident memory %lld kB at start, %lld kB at the end of the "
                "warm-up (its peak %lld kB), %lld kB at the end (peak since %lld kB); live objects at the title "
                "page %lld at start, %lld after the warm-up, %lld at the end (and %lld tile sprites in the pools)\n",
                games_, std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count() / 60.0,
                static_cast<long long>(first.rssKb), static_cast<long long>(samples_[warmed].rssKb),
                static_cast<long long>(warmRss), static_cast<long long>(last->rssKb),
                static_cast<long long>(laterRss), static_cast<long long>(first.live),
                static_cast<long long>(warmLive), static_cast<long long>(last->live),
                static_cast<long long>(last->pooled));
    std::fflush(stdout);
    for (std::size_t i = warmed + 1; i < samples_.size(); ++i) {
        const Sample& s = samples_[i];
        if (s.atTitle && s.live > warmLive + kLiveSlack) {
            fail("live objects at the title page did not come back to " + std::to_string(warmLive) + " after " +
                 blockgrin_modeName(game_mode(kRoundModes[(s.mode + kModes - 1) % kModes])) + " in round " + std::to_string(s.round) +
                 ": " + std::to_string(s.live));
            return;
        }
    }
    // Memory is judged by its floor over a few samples in a row: one sample can sit on a
    // passing swing of the allocator (the sanitizers' quarantine above all), a leak raises every
    // sample after it.
    const std::size_t later = samples_.size() - (warmed + 1);
    const std::size_t window = std::min<std::size_t>(kRssWindow, later);
    for (std::size_t i = warmed + 1; i + window <= samples_.size(); ++i) {
        std::int64_t floor = samples_[i].rssKb;
        for (std::size_t k = i; k < i + window; ++k) floor = std::min(floor, samples_[k].rssKb);
        const Sample& s = samples_[i + window - 1];
        if (floor > warmRss + kRssSlackKb) {
            fail("resident memory stayed above " + std::to_string(floor) + " kB for " + std::to_string(window) +
                 " samples after the warm-up, past its warm-up peak of " + std::to_string(warmRss) + " kB by more than " +
                 std::to_string(kRssSlackKb) + " kB (the pools hold " + std::to_string(s.pooled) + " tile sprites, " +
                 std::to_string(s.pooled - warmPooled) + " more than after the warm-up)");
            return;
        }
    }
}

bool SoakDriver::press(int tag) {
    ZebScene* page = runningPage();
    ZebMenu* button = page ? findButton(page, tag) : nullptr;
    engine::GLView* view = engine::SceneRunner::instance().getGLView();
    if (!button || !view || !button->getItem()) return false;
    const engine::Node* item = button->getItem();
    const engine::Size size = item->getContentSize();
    const engine::Vec2 centre =
        view->convertDesignToView(item->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2)));
    touch(&engine::EventDispatcher::handleTouchesBegin, centre.x, centre.y);
    upX_ = centre.x, upY_ = centre.y;
    pressedOn_ = page;
    return true;
}

void SoakDriver::playOnlyIn(bool game) {
    if (game && !tile_autoplayer::instance()) {
        tile_autoplayer::Settings settings;
        settings.miss_every = GameOptions::current().autoplayMiss > 0 ? GameOptions::current().autoplayMiss : kMissEvery;
        tile_autoplayer::install(settings);
        parkour_autoplayer::install();
    } else if (!game && tile_autoplayer::instance()) {
        tile_autoplayer::uninstall();
        parkour_autoplayer::uninstall();
    }
}

void SoakDriver::onFrame(long frame) {
    lastFrame_ = frame;
    if (done_) return;
    if (upAt_ >= 0 && frame >= upAt_) {
        touch(&engine::EventDispatcher::handleTouchesEnd, upX_, upY_);
        upAt_ = -1;
    }
    advance(frame);
}

void SoakDriver::advance(long frame) {
    const Step& step = kSteps[step_];
    const int mode = kRoundModes[modeIndex_];
    const int tag = step.tag ? step.tag : mode + 1;
    ZebScene* page = runningPage();
    const bool onNewPage = page && page != pressedOn_ && std::strcmp(page->getSceneName(), step.scene) == 0;
    playOnlyIn(onNewPage && step.waitsForResult);

    if (step.waitsForResult && since_ >= 0 && resultSince_ < 0 && page && page != pressedOn_ &&
        std::strcmp(page->getSceneName(), step.scene) != 0) {
        fail(std::string("mode ") + blockgrin_modeName(game_mode(mode)) + ": the game page was left for " + page->getSceneName() +
             " before the game had a result");
        return;
    }
    if (!onNewPage) {
        // Still on the page that was pressed (or between two): press again when nothing happens.
        if (pressedAt_ >= 0 && page == pressedOn_ && frame - pressedAt_ >= kPressPatience) {
            if (++presses_ >= kMostPresses) {
                fail(std::string("pressing button ") + std::to_string(pressedTag_) + " on " + page->getSceneName() +
                     " did nothing");
                return;
            }
            if (press(pressedTag_)) pressedAt_ = frame, upAt_ = frame + 2;
        } else if (frame - stepStarted_ >= kPagePatience) {
            fail(std::string("waited ") + std::to_string(kPagePatience) + " frames for " + step.scene +
                 "; the running scene is " + (page ? page->getSceneName() : "a transition or none"));
        }
        return;
    }
    if (since_ < 0) since_ = frame;

    if (step.waitsForResult) {
        if (resultSince_ < 0) {
            if (findButton(page, tag)) resultSince_ = frame;
            else if (frame - since_ >= kGameLimit) {
                fail(std::string("mode ") + blockgrin_modeName(game_mode(mode)) + ": no result after 20 minutes of play");
                return;
            }
            return;
        }
        if (frame - resultSince_ < kResultSettleFrames) return;
        ++games_;
        sample(false);
    } else if (frame - since_ < kSettleFrames) {
        return;
    }

    if (step_ == 0) {
        sample(true);
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
        // Time is up once the warm-up round and one mode after it are done.
        if (elapsed >= minutes_ * 60 && (round_ > 1 || (round_ == 1 && modeIndex_ > 0))) {
            finish();
            return;
        }
    }
    if (!press(tag)) {
        fail(std::string("no button ") + std::to_string(tag) + " to press on " + page->getSceneName());
        return;
    }
    pressedTag_ = tag;
    pressedAt_ = frame, upAt_ = frame + 2, presses_ = 0;
    since_ = -1, resultSince_ = -1, stepStarted_ = frame;
    if (++step_ == kStepCount) {
        step_ = 0;
        if (++modeIndex_ == kModes) modeIndex_ = 0, ++round_;
    }
}
