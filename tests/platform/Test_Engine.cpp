// The frame: fixed steps and their remainder, the order of the phases, starting components, delayed calls.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/Log.h"
#include "platform/Engine.h"

using host::Component;
using host::Engine;
using host::Node;

namespace {

struct Step_Case {
    float dt;
    int frames;
    int expected_steps;
};

class Fixed_Steps : public ::testing::TestWithParam<Step_Case> {};

TEST_P(Fixed_Steps, AsManyAsTheTimeCallsForWithTheRemainderCarried) {
    const Step_Case& c = GetParam();
    Engine e;
    for (int i = 0; i < c.frames; ++i)
        e.Frame(c.dt);
    EXPECT_EQ(e.Fixed_Step_Count(), static_cast<std::uint64_t>(c.expected_steps));
}

// 0.016 s: 10 frames are 0.16 s = 8 steps. 0.033 s: 10 frames are 0.33 s = 16 steps (remainder 0.01
// carried). 0.1 s: 5 steps in each frame. 0.016 s over 100 frames: 1.6 s = 80 steps, none lost to rounding.
INSTANTIATE_TEST_SUITE_P(Table, Fixed_Steps,
                         ::testing::Values(Step_Case{0.016f, 1, 0}, Step_Case{0.016f, 2, 1},
                                           Step_Case{0.016f, 10, 8}, Step_Case{0.016f, 100, 80},
                                           Step_Case{0.033f, 1, 1}, Step_Case{0.033f, 10, 16},
                                           Step_Case{0.1f, 1, 5}, Step_Case{0.1f, 3, 15}));

struct Recorder : Component {
    std::vector<std::string>* log;
    std::string name;
    Recorder(std::vector<std::string>* l, std::string n) : log(l), name(std::move(n)) {}
    unsigned Phases() const override { return host::Phase_Fixed | host::Phase_Update | host::Phase_Animate; }
    void Awake() override { log->push_back(name + " awake"); }
    void Start() override { log->push_back(name + " start"); }
    void Fixed_Update(float) override { log->push_back(name + " fixed"); }
    void Update(float) override { log->push_back(name + " update"); }
    void Animate(float) override { log->push_back(name + " animate"); }
    void Poke() { log->push_back(name + " poked"); }
    void Say(int n, const std::string& s) { log->push_back(name + " says " + std::to_string(n) + s); }
    bool Call(std::string_view m, const host::Args& a) override {
        static const auto table =
            host::Method_Table<Recorder>().Add("Poke", &Recorder::Poke).Add("Say", &Recorder::Say);
        return table.Call(*this, m, a);
    }
};

host::Routine Routine_Step(std::vector<std::string>* log) {
    co_await host::Next_Frame();
    log->push_back("routine");
}

TEST(Engine, PhasesRunInOrder) {
    Engine e;
    std::vector<std::string> log;
    e.Scene().Create_Child("a").Add<Recorder>(&log, "a");
    e.Set_Draw_Hook([&log] { log.push_back("draw"); });
    e.Frame(0.02f); // starts the component; one fixed step
    log.clear();
    Let_Run(Routine_Step(&log));
    e.Frame(0.02f);
    EXPECT_EQ(log, (std::vector<std::string>{"a fixed", "a update", "routine", "a animate", "draw"}));
}

TEST(Engine, AwakeAtCreationStartBeforeTheFirstActiveFrame) {
    Engine e;
    std::vector<std::string> log;
    Node& n = e.Scene().Create_Child("n");
    n.Set_Active(false);
    n.Add<Recorder>(&log, "n");
    EXPECT_EQ(log, (std::vector<std::string>{"n awake"}));
    e.Frame(0.01f);
    EXPECT_EQ(log.size(), 1u) << "a hidden node neither starts nor updates";
    n.Set_Active(true);
    e.Frame(0.01f); // with the 0.01 s carried over, this frame holds one fixed step
    EXPECT_EQ(log, (std::vector<std::string>{"n awake", "n start", "n fixed", "n update", "n animate"}));
}

TEST(Engine, HidingAParentStopsItsChildren) {
    Engine e;
    std::vector<std::string> log;
    Node& parent = e.Scene().Create_Child("parent");
    Node& child = parent.Create_Child("child");
    child.Add<Recorder>(&log, "c");
    e.Frame(0.01f);
    parent.Set_Active(false);
    log.clear();
    e.Frame(0.01f);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(child.Active_Self());
    EXPECT_FALSE(child.Active_In_Hierarchy());
}

TEST(Engine, ComponentsAreReachedHoweverTheirTreeWasBuilt) {
    // The walk skips subtrees without a component of the phase: a component added deep in a tree that
    // was built off the scene, one added to a node already in it, and one in a subtree moved from a
    // branch without entries all still get theirs.
    Engine e;
    std::vector<std::string> log;
    auto loose = std::make_unique<Node>("loose");
    loose->Create_Child("deep").Create_Child("deeper").Add<Recorder>(&log, "built");
    e.Scene().Create_Child("plain").Add_Child(std::move(loose));
    Node& later = e.Scene().Create_Child("empty").Create_Child("later");
    Node& moved = e.Scene().Create_Child("away").Create_Child("moved");
    moved.Add<Recorder>(&log, "moved");
    later.Add<Recorder>(&log, "later");
    moved.Set_Parent(later);
    e.Frame(0.02f);
    log.clear();
    e.Frame(0.02f);
    EXPECT_EQ(log, (std::vector<std::string>{"built fixed", "later fixed", "moved fixed", "built update",
                                             "later update", "moved update", "built animate", "later animate",
                                             "moved animate"}));
}

struct Poked : Component {
    Engine* engine;
    std::vector<double> at;
    explicit Poked(Engine* e) : engine(e) {}
    void Poke() { at.push_back(engine->Time()); }
    bool Call(std::string_view m, const host::Args& a) override {
        static const auto table = host::Method_Table<Poked>().Add("Poke", &Poked::Poke);
        return table.Call(*this, m, a);
    }
};

TEST(Engine, DelayedCallByNameRunsAfterItsTime) {
    Engine e;
    auto& p = e.Scene().Create_Child("p").Add<Poked>(&e);
    e.Frame(0.05f);
    e.Invoke(p, "Poke", 0.5f); // due at 0.55 s
    for (int i = 0; i < 10; ++i)
        e.Frame(0.1f);
    ASSERT_EQ(p.at.size(), 1u);
    EXPECT_NEAR(p.at[0], 0.55, 1e-6); // the frame that reaches 0.55 s
}

TEST(Engine, DelayedCallOnAGoneComponentIsDropped) {
    Engine e;
    std::vector<std::string> log;
    Node& n = e.Scene().Create_Child("r");
    auto& r = n.Add<Recorder>(&log, "r");
    e.Invoke(r, "Poke", 0.1f);
    n.Detach(); // destroys the node and its component
    log.clear();
    e.Frame(0.2f);
    EXPECT_TRUE(log.empty());
}

TEST(Engine, CallsByNamePassParametersByPositionAndReportUnknownNames) {
    Engine e;
    std::vector<std::string> log;
    auto& r = e.Scene().Create_Child("r").Add<Recorder>(&log, "r");
    EXPECT_TRUE(r.Call("Say", {3, std::string("!")}));
    EXPECT_TRUE(r.Call("Say", {2.0f})); // a float where an int is expected converts; missing text is empty
    EXPECT_FALSE(r.Call("Shout", {}));
    EXPECT_EQ(log[1], "r says 3!");
    EXPECT_EQ(log[2], "r says 2");
    host::Log::Capture capture;
    e.Invoke(r, "Shout", 0);
    e.Frame(0.01f);
    EXPECT_EQ(capture.Count("delayed call of unknown operation 'Shout' was dropped"), 1u);
}

TEST(Engine, GameTimeIsTheSumOfFrameLengthsAndLongFramesAreCapped) {
    Engine e;
    e.Frame(0.1f);
    e.Frame(5.0f); // a stall counts as 0.25 s
    EXPECT_NEAR(e.Time(), 0.35, 1e-6);
    EXPECT_EQ(e.Fixed_Step_Count(), 17u);
}

} // namespace
