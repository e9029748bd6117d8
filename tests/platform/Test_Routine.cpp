// Stepped routines: when each kind of wait resumes, in which order, and that teardown leaks nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Engine.h"

using host::End_Of_Frame;
using host::Engine;
using host::Next_Frame;
using host::Routine;
using host::Wait_Seconds;

namespace {

// Routines and test bodies write to the same Journal through a pointer, so the order of its lines
// is the order in which their steps ran. It has to stay alive for as long as a routine may still
// resume and write to it.
struct Journal {
    std::vector<std::string> lines;
    void Add(std::string s) { lines.push_back(std::move(s)); }
};

// The name is taken by value so that it lives in the coroutine's own frame; a reference to the
// caller's temporary would dangle after the first wait. The engine is read only after the wait.
Routine Wait_Then(Journal* j, std::string name, double seconds, Engine* e) {
    j->Add(name + " start");
    co_await Wait_Seconds(seconds);
    j->Add(name + " resumed@" + std::to_string(e->Frame_Count()));
}

TEST(Routine, FirstStepRunsInsideTheStartingCall) {
    Engine e;
    Journal j;
    Routine r = Wait_Then(&j, "a", 1.0, &e);
    ASSERT_EQ(j.lines, (std::vector<std::string>{"a start"}));
    EXPECT_FALSE(r.Done());
}

// Frame lengths, wait, and the frame number on which the routine must resume.
struct Wait_Case {
    std::vector<float> frames;
    double wait;
    // Counted from 1: a routine that resumes in the first call of Frame sees a Frame_Count of 1.
    int resume_frame;
};

class Routine_Wait : public ::testing::TestWithParam<Wait_Case> {};

TEST_P(Routine_Wait, ResumesOnTheFirstFrameWhoseTimeHasPassedTheWait) {
    const Wait_Case& c = GetParam();
    Engine e;
    Journal j;
    host::Let_Run(Wait_Then(&j, "a", c.wait, &e)); // handle dropped: the scheduler owns the routine
    for (float dt : c.frames)
        e.Frame(dt);
    // One line from the start and one from a single resumption. This must hold before the second
    // line is read below.
    ASSERT_EQ(j.lines.size(), 2u);
    EXPECT_EQ(j.lines[1], "a resumed@" + std::to_string(c.resume_frame));
}

// The first row runs 40 frames though the wait ends on the 36th, so a late resumption would show
// as a wrong frame number and not as a missing line.
INSTANTIATE_TEST_SUITE_P(Table, Routine_Wait,
                         ::testing::Values(
                             // 36 frames of 1/60 s make 0.6 s exactly (up to rounding).
                             Wait_Case{std::vector<float>(40, 1.0f / 60.0f), 0.6, 36},
                             // Uneven frames: 0.25, 0.5, 0.55, 0.65 -> resumes on the fourth.
                             Wait_Case{{0.25f, 0.25f, 0.05f, 0.1f, 0.1f}, 0.6, 4},
                             // One long frame passes the wait at once.
                             Wait_Case{{0.25f, 0.25f, 0.25f}, 0.6, 3},
                             // A zero wait still waits for the next frame.
                             Wait_Case{{0.016f, 0.016f}, 0.0, 1}));

TEST(Routine, SeveralRoutinesResumeInTheOrderTheyBeganWaiting) {
    Engine e;
    Journal j;
    host::Let_Run(Wait_Then(&j, "c", 0.1, &e));
    host::Let_Run(Wait_Then(&j, "a", 0.05, &e));
    host::Let_Run(Wait_Then(&j, "b", 0.1, &e));
    // This one frame passes all three waits. "a" has the shortest wait but began second, so it
    // still resumes between "c" and "b".
    e.Frame(0.2f);
    EXPECT_EQ(j.lines, (std::vector<std::string>{"c start", "a start", "b start", "c resumed@1",
                                                 "a resumed@1", "b resumed@1"}));
}

Routine Child(Journal* j) {
    j->Add("child start");
    co_await Wait_Seconds(0.1);
    j->Add("child end");
}

Routine Parent(Journal* j, Engine* e) {
    j->Add("parent start");
    co_await Child(j);
    j->Add("parent after child@" + std::to_string(e->Frame_Count()));
}

TEST(Routine, AwaitingAnotherResumesWhenItEndsInTheSameFrame) {
    Engine e;
    Journal j;
    Routine p = Parent(&j, &e);
    e.Frame(0.05f);
    EXPECT_FALSE(p.Done());
    // The second 0.05 s completes the child's 0.1 s. The parent has to go on in this same frame,
    // which is why the journal says 2 and not 3.
    e.Frame(0.05f);
    EXPECT_TRUE(p.Done());
    EXPECT_EQ(j.lines,
              (std::vector<std::string>{"parent start", "child start", "child end", "parent after child@2"}));
}

Routine Quick(Journal* j) {
    j->Add("quick");
    co_return;
}

Routine Awaits_Finished(Journal* j) {
    co_await Quick(j);
    j->Add("after quick");
}

TEST(Routine, AwaitingARoutineThatEndedAtOnceDoesNotSuspend) {
    Engine e;
    Journal j;
    Routine r = Awaits_Finished(&j);
    // No frame is run here, so the routine can only be done if the await went straight on.
    EXPECT_TRUE(r.Done());
    EXPECT_EQ(j.lines, (std::vector<std::string>{"quick", "after quick"}));
}

Routine Frames(Journal* j, Engine* e) {
    for (int i = 0; i < 3; ++i) {
        co_await Next_Frame();
        j->Add("frame " + std::to_string(e->Frame_Count()));
    }
}

TEST(Routine, NextFrameResumesOncePerFrame) {
    Engine e;
    Journal j;
    Let_Run(Frames(&j, &e));
    // Two frames more than the routine waits for: once its loop has ended, they must add nothing.
    for (int i = 0; i < 5; ++i)
        e.Frame(0.016f);
    EXPECT_EQ(j.lines, (std::vector<std::string>{"frame 1", "frame 2", "frame 3"}));
}

Routine At_End(Journal* j) {
    co_await End_Of_Frame();
    j->Add("end of frame");
    // This wait begins after the drawing of the first frame, and must last until the second frame
    // has drawn instead of ending at once.
    co_await End_Of_Frame();
    j->Add("end of next frame");
}

TEST(Routine, EndOfFrameResumesAfterDrawing) {
    Engine e;
    Journal j;
    e.Set_Draw_Hook([&j] { j.Add("draw"); });
    host::Let_Run(At_End(&j));
    e.Frame(0.016f);
    e.Frame(0.016f);
    EXPECT_EQ(j.lines, (std::vector<std::string>{"draw", "end of frame", "draw", "end of next frame"}));
}

// Counts its living instances in an int owned by the test. Copying is deleted because a copy would
// lower the count on destruction without having raised it.
struct Tracker {
    int* alive;
    explicit Tracker(int* a) : alive(a) { ++*alive; }
    ~Tracker() { --*alive; }
    Tracker(const Tracker&) = delete;
};

Routine Holds(int* alive) {
    Tracker t(alive);
    co_await Wait_Seconds(100.0);
}

TEST(Routine, EngineTeardownDestroysSuspendedRoutines) {
    // Declared outside the engine's block, since the trackers still write to it while the engine
    // is being destroyed.
    int alive = 0;
    {
        Engine e;
        for (int i = 0; i < 50; ++i)
            host::Let_Run(Holds(&alive));
        e.Frame(0.1f);
        EXPECT_EQ(alive, 50);
        EXPECT_EQ(e.Routines().Live_Routines(), 50u);
    }
    EXPECT_EQ(alive, 0);
}

TEST(Routine, FinishedRoutinesAreReleased) {
    Engine e;
    Journal j;
    for (int i = 0; i < 10; ++i)
        host::Let_Run(Wait_Then(&j, "r", 0.01, &e));
    e.Frame(0.02f);
    EXPECT_EQ(e.Routines().Live_Routines(), 0u);
    EXPECT_EQ(e.Routines().Waiting(), 0u);
}

Routine Throws() {
    // The wait moves the throw out of the starting call and into a resumption, so that it passes
    // through Frame.
    co_await Next_Frame();
    throw std::runtime_error("defect in a routine");
}

TEST(Routine, AnExceptionInARoutineSurfacesFromTheFrame) {
    Engine e;
    host::Let_Run(Throws());
    EXPECT_THROW(e.Frame(0.016f), std::runtime_error);
    // The engine stays usable after the exception, and the failed routine does not throw a second
    // time.
    EXPECT_NO_THROW(e.Frame(0.016f));
}

TEST(Routine, StartingARoutineWithoutAnEngineIsAnError) {
    // With a null journal the body could not run its first line, so the error has to come before
    // it.
    EXPECT_THROW(Quick(nullptr), std::logic_error);
}

} // namespace

namespace {

// A routine that waits, then starts another one and awaits it: both belong to the owner of the first.
Routine Parent(Journal* j, double first, double second) {
    co_await Wait_Seconds(first);
    j->Add("parent waits for the child");
    // The child gets no engine and would read the frame count through it on resuming, so it must
    // be cancelled before its wait ends.
    co_await Wait_Then(j, "child", second, nullptr);
    j->Add("parent done");
}

Routine Journal_After(Journal* j, std::string name, double seconds) {
    co_await Wait_Seconds(seconds);
    j->Add(name);
}

Routine Cancel_Own(host::Routine_Owner* owner, Journal* j) {
    co_await Next_Frame();
    owner->Cancel();
    j->Add("still running");
}

} // namespace

TEST(Routine_Owner, CancelEndsItsRoutinesAndWhatTheyStartedAndNothingElse) {
    Engine e;
    Journal j;
    host::Routine_Owner stage;
    Routine parent, outside;
    {
        // Routines started while this scope lives belong to the stage; "outside" is started after
        // the block and so does not.
        host::Routine_Scope in_stage(stage);
        parent = Parent(&j, 0.1, 1.0);
    }
    outside = Journal_After(&j, "outside", 0.5);
    for (int i = 0; i < 12; ++i) // 0.2 s: the parent has started its child
        e.Frame(1.0f / 60.0f);
    ASSERT_EQ(j.lines, (std::vector<std::string>{"parent waits for the child", "child start"}));
    // The parent and its child. The child was started from inside a frame, long after the scope
    // had closed, and still belongs to the stage.
    EXPECT_EQ(stage.Live(), 2u);

    stage.Cancel();
    EXPECT_EQ(stage.Live(), 0u);
    EXPECT_TRUE(parent.Done()) << "a handle of a cancelled routine reports it done";
    EXPECT_FALSE(outside.Done());
    // Another 2 s, well past the 1.1 s or so at which the child would have ended, so a routine
    // that survived the cancel would have written its line.
    for (int i = 0; i < 120; ++i)
        e.Frame(1.0f / 60.0f);
    EXPECT_EQ(j.lines, (std::vector<std::string>{"parent waits for the child", "child start", "outside"}));
    EXPECT_EQ(e.Routines().Live_Routines(), 0u);
    EXPECT_EQ(e.Routines().Waiting(), 0u);
}

TEST(Routine_Owner, ARoutineCannotCancelItsOwnOwnerAndAnOwnerThatGoesEndsItsRoutines) {
    Engine e;
    Journal j;
    {
        host::Routine_Owner stage;
        {
            host::Routine_Scope in_stage(stage);
            host::Let_Run(Cancel_Own(&stage, &j));
            host::Let_Run(Journal_After(&j, "never", 1.0));
        }
        e.Frame(1.0f / 60.0f);
        e.Frame(1.0f / 60.0f);
        EXPECT_EQ(j.lines, (std::vector<std::string>{"still running"}));
        // The one left is "never": the refused cancel did not end the other routine of the stage
        // either.
        EXPECT_EQ(stage.Live(), 1u);
    }
    // These 1.5 s run past the 1 s wait of "never", which would write its line here had it
    // outlived the stage.
    for (int i = 0; i < 90; ++i)
        e.Frame(1.0f / 60.0f);
    EXPECT_EQ(j.lines, (std::vector<std::string>{"still running"}));
    EXPECT_EQ(e.Routines().Live_Routines(), 0u);
}
