// The sound node's callback lists: flags, deferral, one-shots, removal and watchers.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/runtime/HeadlessRunner.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "kora/hSNode.h"
#include "kora/hTimer.h"

namespace {

using namespace __kora__;
using engine::Node;

// A node that reports when it is destroyed.
class WatchedNode : public Node {
public:
    // The caller gets an autoreleased node and owns no reference to it. The destructor writes
    // through `gone`, so the flag must live longer than the node.
    static WatchedNode* create(bool* gone) {
        auto* node = new WatchedNode(gone);
        node->init();
        node->autorelease();
        return node;
    }
    ~WatchedNode() override { *gone_ = true; }

private:
    explicit WatchedNode(bool* gone) : gone_(gone) {}
    bool* gone_;
};

class SoundNodeTest : public ::testing::Test {
protected:
    // Fetching the sound node also brings the timer into being: the first test finds it with
    // peekInstance() although the fixture does not ask for it.
    void SetUp() override {
        scene_ = engine::Scene::create();
        headless_.runScene(scene_);
        sound_ = hSNode::getInstance();
    }
    /// A node on stage (child of the running scene).
    Node* onStage() {
        Node* node = Node::create();
        scene_->addChild(node);
        return node;
    }
    void frame() { headless_.stepFrames(1); }

    // Flags of watched nodes still on stage when the test ends: the runner drops those nodes
    // after the test body, so the flags must outlive it (and the runner).
    bool lateGone_[2] = {false, false};
    engine::HeadlessRunner headless_;
    engine::Scene* scene_ = nullptr;
    hSNode* sound_ = nullptr;
};

TEST_F(SoundNodeTest, IsKeptByTheTimerAndUpdatedEveryFrame) {
    hTimer* timer = hTimer::peekInstance();
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(sound_->referenceCount(), 1u);  // the timer's `_keeps`
    // The sound node has one entry with the timer, and its per-frame update comes through it.
    EXPECT_EQ(timer->countFor(sound_), 1);
    int runs = 0;
    sound_->auto_func(onStage(), [&](Node*) { ++runs; });
    headless_.stepFrames(3);
    EXPECT_EQ(runs, 3);
    // Ending the run makes the timer let go of its reference, which was the sole one, so the sound
    // node goes too.
    headless_.reset();
    EXPECT_EQ(hSNode::peekInstance(), nullptr);
}

TEST_F(SoundNodeTest, FlagsZeroDropsTheEntryAndReleasesTheNodeOnceDetached) {
    bool gone = false;
    auto* node = WatchedNode::create(&gone);
    scene_->addChild(node);
    int runs = 0;
    // The last two arguments are the tag and the flags. With flags 0 an entry lasts as long as its
    // node has a parent.
    sound_->auto_func(node, [&](Node*) { ++runs; }, -1, 0);
    frame();
    EXPECT_EQ(runs, 1);
    node->removeFromParent();
    EXPECT_FALSE(gone);  // the entry still holds it
    // This update finds the node without a parent, drops the entry without calling it, and so
    // gives up the last reference.
    frame();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(sound_->funcCount(), 0u);
    EXPECT_TRUE(gone);
}

TEST_F(SoundNodeTest, FlagsTwoSurvivesDetachmentButRunsOnlyOnStage) {
    bool gone = false;
    auto* node = WatchedNode::create(&gone);
    scene_->addChild(node);
    int runs = 0;
    sound_->auto_func(node, [&](Node*) { ++runs; }, 1993, 2);
    frame();
    // The test's own reference covers the time off stage; it is given back once the scene holds
    // the node again.
    node->retain();
    node->removeFromParent();
    headless_.stepFrames(3);
    EXPECT_EQ(runs, 1);
    // Three updates without a parent have neither run the entry nor dropped it.
    EXPECT_EQ(sound_->funcCountFor(node, 1993), 1u);
    scene_->addChild(node);  // back on stage: runs again
    node->release();
    frame();
    EXPECT_EQ(runs, 2);
    // Outside an update the removal takes effect at once, with no frame needed. The scene is then
    // the last holder, so detaching the node destroys it.
    sound_->free_func(node, 1993);
    EXPECT_EQ(sound_->funcCount(), 0u);
    node->removeFromParent();
    EXPECT_TRUE(gone);
}

TEST_F(SoundNodeTest, NodeWithAParentButNotRunningIsSkippedAndKept) {
    Node* parent = Node::create();  // not on stage
    // The parent hangs under nothing, so the test must hold it through the frames until the scene
    // takes it.
    parent->retain();
    Node* child = Node::create();
    parent->addChild(child);
    int runs = 0;
    sound_->auto_func(child, [&](Node*) { ++runs; });
    headless_.stepFrames(2);
    EXPECT_EQ(runs, 0);
    // A node with a parent counts as waiting, not as detached, so its entry stays and starts
    // running when the parent comes on stage.
    EXPECT_EQ(sound_->funcCountFor(child), 1u);
    scene_->addChild(parent);
    parent->release();
    frame();
    EXPECT_EQ(runs, 1);
}

TEST_F(SoundNodeTest, NullNodeRunsOnceWithFlagsZeroAndForEverWithFlagsTwo) {
    int once = 0, kept = 0;
    sound_->auto_func(nullptr, [&](Node* n) { EXPECT_EQ(n, nullptr); ++once; }, -1, 0);
    // Without a node there is no stage state to go by, so the flags alone decide: 0 drops the
    // entry after one run, 2 keeps it.
    sound_->auto_func(nullptr, [&](Node*) { ++kept; }, -1, 2);
    sound_->auto_func(onStage(), nullptr);  // an empty callback is dropped at its first turn
    headless_.stepFrames(3);
    EXPECT_EQ(once, 1);
    EXPECT_EQ(kept, 3);
    // Three entries were filed; the one with flags 2 is left.
    EXPECT_EQ(sound_->funcCount(), 1u);
}

TEST_F(SoundNodeTest, CallbackAddedFromACallbackRunsInTheSameUpdate) {
    Node* node = onStage();
    std::vector<std::string> log;
    sound_->auto_func(node, [&](Node* n) {
        log.push_back("first");
        // The size check lets just the first run add an entry. The walk also reaches entries
        // appended while it is under way, unlike the timer's registry, which holds them back until
        // the next frame.
        if (log.size() == 1) sound_->auto_func(n, [&](Node*) { log.push_back("added"); });
    });
    frame();
    EXPECT_EQ(log, (std::vector<std::string>{"first", "added"}));
}

TEST_F(SoundNodeTest, FreeFromItsOwnCallbackTakesEffectInTheOncePassOfThatUpdate) {
    Node* node = onStage();
    int runs = 0, laterRuns = 0;
    sound_->auto_func(node, [&](Node* n) {
        ++runs;
        // During the walk the removal is put off as a one-shot, so the list does not change under
        // the iteration. With no tag given it then removes both entries of this node.
        sound_->free_func(n);
        EXPECT_EQ(sound_->funcCountFor(n), 2u);  // not yet: the walk goes on
    });
    sound_->auto_func(node, [&](Node*) { ++laterRuns; });  // same node: still runs this update
    frame();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(laterRuns, 1);
    EXPECT_EQ(sound_->funcCountFor(node), 0u);  // removed before the update ended
    EXPECT_EQ(sound_->onceCount(), 0u);
    frame();
    EXPECT_EQ(runs, 1);
}

TEST_F(SoundNodeTest, FreeByTagDuringThePassLeavesOtherTags) {
    Node* node = onStage();
    int a = 0, b = 0;
    // The removal names tag 1, so this entry runs once while its neighbour on the same node runs
    // in all three frames.
    sound_->auto_func(node, [&](Node* n) { ++a; sound_->free_func(n, 1); }, 1);
    sound_->auto_func(node, [&](Node*) { ++b; }, 2);
    headless_.stepFrames(3);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 3);
}

TEST_F(SoundNodeTest, OneShotsRunExactlyOnceWhateverTheNodeState) {
    // This node is never put on stage: one-shots do not look at parent or running state, and they
    // accept a null node as well.
    Node* detached = Node::create();
    int runs = 0;
    sound_->auto_once(detached, [&](Node* n) {
        EXPECT_EQ(n, detached);
        ++runs;
        sound_->auto_once(nullptr, [&](Node*) { ++runs; });  // reached in the same walk
    });
    frame();
    EXPECT_EQ(runs, 2);
    frame();
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(sound_->onceCount(), 0u);
}

TEST_F(SoundNodeTest, RemoverNodeRemovesInTheNextUpdate) {
    Node* node = onStage();
    sound_->remover_node(node);
    sound_->remover_node(nullptr);
    EXPECT_EQ(node->getParent(), scene_);
    // The node's removal waits as a one-shot, so its parent is unchanged until the next update.
    // The null call files nothing, hence 1 and not 2.
    EXPECT_EQ(sound_->onceCount(), 1u);
    frame();
    EXPECT_EQ(scene_->getChildrenCount(), 0u);
}

TEST_F(SoundNodeTest, FollowerGoesWithItsMasterButNotTheOtherWayRound) {
    bool masterGone = false, followerGone = false;
    auto* master = WatchedNode::create(&masterGone);
    auto* follower = WatchedNode::create(&followerGone);
    scene_->addChild(master);
    scene_->addChild(follower);
    makeSaveFollow(master, follower);
    frame();
    EXPECT_EQ(sound_->followCount(), 1u);
    master->removeFromParent();
    EXPECT_FALSE(masterGone);  // the watcher holds it
    // The watcher finds the master without a parent, takes the follower off its parent as well,
    // and lets go of both.
    frame();
    EXPECT_EQ(sound_->followCount(), 0u);
    EXPECT_TRUE(masterGone);
    EXPECT_TRUE(followerGone);  // removed with clean-up and released

    bool& m2 = lateGone_[0];
    bool& f2 = lateGone_[1];
    auto* master2 = WatchedNode::create(&m2);
    auto* follower2 = WatchedNode::create(&f2);
    scene_->addChild(master2);
    scene_->addChild(follower2);
    makeSaveFollow(master2, follower2);
    // In this direction the watch just ends: the follower is released and the master keeps its
    // place in the scene.
    follower2->removeFromParent();
    frame();
    EXPECT_EQ(sound_->followCount(), 0u);
    EXPECT_TRUE(f2);
    EXPECT_FALSE(m2);
    EXPECT_EQ(master2->getParent(), scene_);
}

TEST_F(SoundNodeTest, EndOfRunReleasesEveryHeldNode) {
    bool gone = false;
    auto* node = WatchedNode::create(&gone);
    scene_->addChild(node);
    // No frame is stepped in this test, so both entries still hold the detached node when the run
    // ends, and the reset has to give up each reference.
    sound_->auto_func(node, [](Node*) {}, -1, 2);
    sound_->auto_once(node, [](Node*) {});
    node->removeFromParent();
    headless_.reset();
    EXPECT_TRUE(gone);
}

}  // namespace
