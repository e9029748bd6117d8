// The match in progress on disk, at its edges: a file that merely cannot be read, a file that is a
// symbolic link into a synced folder, the temporaries that writes cut short leave beside it and its backup.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "base/Log.h"
#include "persist/Match_File.h"
#include "support/File_Size_Limit.h"
#include "support/Temp_Dir.h"
#include "support/Unprivileged.h"

namespace fs = std::filesystem;

namespace {

constexpr Match_Expect Expect{0x6d61'7463'6866'696cULL, 50};

Match Turn(int n) {
    Match m;
    m.Board[80 + n % 7] = Rules::Code::Circle;
    m.Monster_Count = 1;
    m.Monsters[0] = {1, 40, 40 - n, {-1}, {0}, {0}, 0, 0};
    m.Stage_Score = n;
    m.Stage = 3;
    return m;
}

std::string Get(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void Put(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

struct Match_File : ::testing::Test {
    Temp_Dir dir;
    fs::path file = dir / "Match.dat";
    host::Log::Capture log;
};

// A file that cannot be read may hold the newest turn: nothing is moved, the older backup is not resumed
// in its place, and the lobby hears why.
TEST_F(Match_File, AFileThatCannotBeReadIsLeftAloneAndItsBackupIsNotResumed) {
    ASSERT_TRUE(Write_Match_File(file, Turn(1), Expect).ok);
    ASSERT_TRUE(Write_Match_File(file, Turn(2), Expect).ok);
    const std::string newest = Get(file), older = Get(Backup_Path(file));
    fs::permissions(file, fs::perms::none);
    const int answer = Run_Unprivileged(dir.Path(), [this] {
        const Match_File_Load load = Restore_Match_File(file, Expect);
        if (load.match) return 1;
        if (!load.unreadable || load.unreadable->find("Permission denied") == std::string::npos) return 2;
        if (!load.notice || load.notice->find("cannot be read") == std::string::npos) return 3;
        if (load.notice->find("Permission denied") == std::string::npos) return 4;
        if (!load.set_aside.empty()) return 5;
        return 0;
    });
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(Get(file), newest);
    EXPECT_EQ(Get(Backup_Path(file)), older);
    EXPECT_FALSE(fs::exists(dir / "Match.dat.damaged"));
    EXPECT_FALSE(fs::exists(dir / "Match.dat.bak.damaged"));
}

// Linked into a synced folder, the match stays a link: a stage's end empties its target (another machine
// on that folder must not resume a stage already played), and the empty file is no stage and no damage.
TEST_F(Match_File, ALinkedMatchStaysALinkAndItsTargetIsEmptiedAtTheStagesEnd) {
    fs::create_directory(dir / "synced");
    const fs::path target = dir / "synced" / "Match.dat";
    fs::create_symlink(target, file);
    ASSERT_TRUE(Write_Match_File(file, Turn(1), Expect).ok);
    ASSERT_TRUE(Write_Match_File(file, Turn(2), Expect).ok);
    EXPECT_EQ(Restore_Match_File(file, Expect).match, Turn(2));

    EXPECT_TRUE(Remove_Match_File(file));
    EXPECT_TRUE(fs::is_symlink(file));
    EXPECT_EQ(Get(target), "");
    EXPECT_FALSE(fs::exists(Backup_Path(file)));
    const Match_File_Load ended = Restore_Match_File(file, Expect);
    EXPECT_FALSE(ended.match);
    EXPECT_FALSE(ended.notice);
    EXPECT_TRUE(fs::is_symlink(file));

    // The next stage writes through the link again; the empty file is neither kept nor set aside.
    ASSERT_TRUE(Write_Match_File(file, Turn(5), Expect).ok);
    EXPECT_TRUE(fs::is_symlink(file));
    EXPECT_EQ(Restore_Match_File(file, Expect).match, Turn(5));
    EXPECT_FALSE(fs::exists(Backup_Path(file)));
    EXPECT_FALSE(fs::exists(dir / "Match.dat.damaged"));

    // A damaged target is copied aside and the link left, so that later turns still reach the folder.
    Put(target, "scribbled");
    const Match_File_Load damaged = Restore_Match_File(file, Expect);
    EXPECT_FALSE(damaged.match);
    EXPECT_TRUE(fs::is_symlink(file));
    EXPECT_EQ(Get(dir / "Match.dat.damaged"), "scribbled");
    ASSERT_TRUE(Write_Match_File(file, Turn(6), Expect).ok);
    EXPECT_TRUE(fs::is_symlink(file));
    EXPECT_EQ(Restore_Match_File(file, Expect).match, Turn(6));
    EXPECT_FALSE(fs::exists(dir / "Match.dat.damaged.1")); // the same bytes are not copied twice
}

TEST_F(Match_File, LoadingRemovesTheTemporariesOfTheFileAndOfItsBackup) {
    const pid_t gone = ::fork();
    if (gone == 0) ::_exit(0);
    ASSERT_GT(gone, 0);
    ::waitpid(gone, nullptr, 0);
    ASSERT_TRUE(Write_Match_File(file, Turn(1), Expect).ok);
    const std::string pid = std::to_string(gone);
    Put(dir / ("Match.dat.tmp." + pid), "half a turn");
    Put(dir / ("Match.dat.bak.tmp." + pid), "half a backup");
    Put(dir / ("Match.dat.bak.tmp." + pid + ".1"), "half another");
    EXPECT_EQ(Restore_Match_File(file, Expect).match, Turn(1));
    EXPECT_FALSE(fs::exists(dir / ("Match.dat.tmp." + pid)));
    EXPECT_FALSE(fs::exists(dir / ("Match.dat.bak.tmp." + pid)));
    EXPECT_FALSE(fs::exists(dir / ("Match.dat.bak.tmp." + pid + ".1")));
}

Player_Property Won(int stages) {
    Player_Property r;
    r.Level_Max = stages;
    r.Level_Continued_Current = stages;
    r.Score_Max = 10 * stages;
    return r;
}

// What a start-up after any moment of a stage's end finds: the stage still to resume (the match of stage
// 3 with the record before its win), or the record with the win; nothing else is ever acceptable.
enum class Found { Stage_To_Resume, Win_Kept, Lost };

Found Start_Up(const fs::path& record, const fs::path& match) {
    const Player_File_Load r = Restore_Player_File(record);
    const Match_File_Load m = Restore_Match_File(match, Expect);
    if (r.notice || m.notice) return Found::Lost; // a damaged file
    if (r.record == Won(3)) return Found::Win_Kept;
    if (r.record == Won(2) && m.match == Turn(4)) return Found::Stage_To_Resume;
    return Found::Lost;
}

// The stage's end stopped after each step of its writes in turn, as a kill or a power cut would stop it:
// every start-up that follows finds the stage to resume or the win, never neither.
TEST_F(Match_File, AStagesEndCutAfterAnyStepLosesNothing) {
    const fs::path record = dir / "PlayerData.dat";
    int seen_win = 0, seen_resume = 0;
    for (int stop_after = 1;; ++stop_after) {
        ASSERT_LT(stop_after, 100) << "the stage's end never finished";
        for (const fs::directory_entry& e : fs::directory_iterator(dir.Path()))
            fs::remove_all(e.path());
        ASSERT_TRUE(Write_Player_File(record, Won(1)).ok);
        ASSERT_TRUE(Write_Player_File(record, Won(2)).ok);
        ASSERT_TRUE(Write_Match_File(file, Turn(3), Expect).ok);
        ASSERT_TRUE(Write_Match_File(file, Turn(4), Expect).ok);
        const pid_t child = ::fork();
        if (child == 0) {
            int steps = 0;
            host::Set_Step_Observer([&steps, stop_after](host::File_Step, const fs::path&) {
                if (++steps == stop_after) ::_exit(1); // stopped here
            });
            File_Writer writer(File_Writer::Mode::Inline);
            Submit_Stage_End(writer, record, Won(3), file);
            writer.Flush();
            ::_exit(0); // every step taken
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        const Found found = Start_Up(record, file);
        EXPECT_NE(found, Found::Lost) << "stopped after step " << stop_after;
        seen_win += found == Found::Win_Kept;
        seen_resume += found == Found::Stage_To_Resume;
        if (WEXITSTATUS(status) == 0) {
            EXPECT_EQ(found, Found::Win_Kept);
            EXPECT_FALSE(fs::exists(file));
            EXPECT_FALSE(fs::exists(Backup_Path(file)));
            break;
        }
    }
    EXPECT_GT(seen_resume, 0);
    EXPECT_GT(seen_win, 1);
}

// A record that cannot be written (the disk full) keeps the stage to resume: its match is not removed.
TEST_F(Match_File, AStagesEndOnAFullDiskKeepsTheStageToResume) {
    const fs::path record = dir / "PlayerData.dat";
    ASSERT_TRUE(Write_Player_File(record, Won(2)).ok);
    ASSERT_TRUE(Write_Match_File(file, Turn(4), Expect).ok);
    File_Writer writer(File_Writer::Mode::Inline);
    host::File_Result result{true, {}};
    Submit_Stage_End(writer, record, Won(3), file, [&result](const host::File_Result& r) { result = r; });
    With_File_Size_Limit(16, [&writer] { writer.Flush(); });
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(Start_Up(record, file), Found::Stage_To_Resume);
}

} // namespace
