// The writer of files off the frame, threaded and inline: the order of the writes, the replacement of a
// waiting write of the same file, results and log lines delivered on the caller's thread, failures
// reported as failures, and nothing handed over lost at the end.
#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/Log.h"
#include "persist/File_Writer.h"
#include "support/Temp_Dir.h"

namespace {

using Mode = File_Writer::Mode;

std::string Text_Of(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string File_Name(int i) {
    std::string name = "f";
    name += std::to_string(i);
    return name;
}

class File_Writer_Modes : public ::testing::TestWithParam<Mode> {
protected:
    Temp_Dir dir;
    std::mutex lock;
    std::vector<std::string> ran; // the jobs, in the order they ran

    File_Writer::Job Job(std::string name, const std::filesystem::path& path, std::string text) {
        return [this, name, path, text] {
            {
                std::lock_guard<std::mutex> l(lock);
                ran.push_back(name);
            }
            return host::Write_File_Atomic(path, text);
        };
    }
};

TEST_P(File_Writer_Modes, WritesInOrderAndAWaitingWriteOfTheSameFileGivesWayToTheNewer) {
    File_Writer writer(GetParam());
    const std::thread::id game = std::this_thread::get_id();
    // The first job holds the writer until the others are handed over, so that they wait behind it.
    std::promise<void> open;
    std::shared_future<void> gate = open.get_future().share();
    std::vector<std::string> told;
    auto done = [&](std::string name) {
        return [&, name](const host::File_Result& r) {
            EXPECT_EQ(std::this_thread::get_id(), game);
            told.push_back(name + (r.ok ? " ok" : " failed"));
        };
    };
    writer.Submit(
        "gate",
        [&, gate] {
            if (GetParam() == Mode::Threaded) gate.wait();
            return host::File_Result{true, ""};
        },
        done("gate"));
    writer.Submit("a", Job("a1", dir / "a", "1"), done("a1"));
    writer.Submit("a", Job("a2", dir / "a", "2"), done("a2")); // replaces a1, which has not started
    writer.Submit("b", Job("b3", dir / "b", "3"), done("b3"));
    writer.Submit("a", Job("a4", dir / "a", "4"), done("a4")); // b3 came between: a4 waits its turn
    EXPECT_TRUE(writer.Busy());
    writer.Deliver(); // nothing has finished, or (inline) everything runs now
    open.set_value();
    writer.Flush();
    EXPECT_FALSE(writer.Busy());
    EXPECT_EQ(ran, (std::vector<std::string>{"a2", "b3", "a4"}));
    EXPECT_EQ(told, (std::vector<std::string>{"gate ok", "a1 ok", "a2 ok", "b3 ok", "a4 ok"}));
    EXPECT_EQ(Text_Of(dir / "a"), "4");
    EXPECT_EQ(Text_Of(dir / "b"), "3");
}

TEST_P(File_Writer_Modes, AFailedWriteIsReportedAsFailedWithItsLogOnTheCallersThread) {
    host::Log::Capture log;
    File_Writer writer(GetParam());
    std::ofstream(dir / "blocker") << "a file where a directory should be";
    std::optional<host::File_Result> result;
    writer.Submit(
        "x",
        [&] {
            host::Log::Warning("the job says so");
            return host::Write_File_Atomic(dir / "blocker" / "x", "never");
        },
        [&](const host::File_Result& r) { result = r; });
    writer.Flush();
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->ok);
    EXPECT_NE(result->error.find("blocker"), std::string::npos) << result->error;
    EXPECT_EQ(log.Count("the job says so"), 1u);
}

TEST_P(File_Writer_Modes, AJobThatThrowsIsAFailureNotASuccess) {
    File_Writer writer(GetParam());
    std::optional<host::File_Result> result;
    writer.Submit(
        "x", []() -> host::File_Result { throw std::runtime_error("no memory for the bytes"); },
        [&](const host::File_Result& r) { result = r; });
    writer.Flush();
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->ok);
    EXPECT_NE(result->error.find("no memory for the bytes"), std::string::npos);
}

TEST_P(File_Writer_Modes, NothingHandedOverIsLostWhenTheWriterEnds) {
    {
        File_Writer writer(GetParam());
        for (int i = 0; i < 20; ++i)
            writer.Write_File(dir / File_Name(i % 4), std::to_string(i));
    }
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Text_Of(dir / File_Name(i)), std::to_string(16 + i));
}

INSTANTIATE_TEST_SUITE_P(Both, File_Writer_Modes, ::testing::Values(Mode::Threaded, Mode::Inline),
                         [](const auto& info) {
                             return std::string(info.param == Mode::Threaded ? "Threaded" : "Inline");
                         });

} // namespace

namespace {

// The tools whose frames outrun a clock make their writer inline before the first write: the job then
// runs in the next Deliver on the caller's own thread, so a routine that waits for it waits one frame
// whatever the disk. Once a job was handed over the mode no longer changes.
TEST(File_Writer, TheModeIsChosenBeforeTheFirstJobOnly) {
    File_Writer writer(Mode::Threaded);
    ASSERT_TRUE(writer.Set_Mode(Mode::Inline));
    EXPECT_EQ(writer.Current_Mode(), Mode::Inline);
    std::thread::id ran_on;
    bool delivered = false;
    writer.Submit(
        "x",
        [&] {
            ran_on = std::this_thread::get_id();
            return host::File_Result{true, ""};
        },
        [&](const host::File_Result&) { delivered = true; });
    EXPECT_FALSE(delivered);
    writer.Deliver();
    EXPECT_TRUE(delivered);
    EXPECT_EQ(ran_on, std::this_thread::get_id());

    EXPECT_FALSE(writer.Set_Mode(Mode::Threaded));
    EXPECT_EQ(writer.Current_Mode(), Mode::Inline);
    EXPECT_TRUE(writer.Set_Mode(Mode::Inline)); // asking for the mode it has is no change
}

} // namespace
