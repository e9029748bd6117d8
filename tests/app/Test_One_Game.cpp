// One game per data directory: the first takes the lock, a second launch says so and ends without
// touching a file; the lock goes with the process that held it, however it ended. The tools that only
// read take no lock, and the bot and the scenario runner never touch a player's directory.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "base/Directory_Lock.h"
#include "persist/Player_Stream.h"
#include "support/Run_Binary.h"
#include "support/Temp_Dir.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* No_Display = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy";
// A window of its own, without a display: the graphics drivers SDL loads keep some of their allocations
// to the end, which a leak checker (the sanitizer build) would take for the game's.
constexpr const char* Window_Without_Display =
    "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0";

// Every file under `dir` with its bytes and its time of change: what "nothing written" compares.
std::map<std::string, std::pair<std::string, fs::file_time_type>> Contents(const fs::path& dir) {
    std::map<std::string, std::pair<std::string, fs::file_time_type>> out;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(dir)) {
        if (!e.is_regular_file()) {
            out[e.path().string()] = {"(not a file)", e.last_write_time()};
            continue;
        }
        std::ifstream in(e.path(), std::ios::binary);
        out[e.path().string()] = {std::string(std::istreambuf_iterator<char>(in), {}), e.last_write_time()};
    }
    return out;
}

// A player's data directory with a record in it.
struct Player_Dir {
    Temp_Dir dir;
    Temp_Dir out; // the binary's standard output and error
    Player_Dir() {
        Player_Property record;
        record.Level_Max = 6;
        record.Tutorial_Idx = "Tutorial_Idx_01";
        fs::create_directories(dir / "Data" / "Test");
        std::ofstream(dir / "Data" / "Test" / "PlayerData.dat", std::ios::binary)
            << Player_Property_To_Stream(record);
    }
};

// The lock goes with its holder: a second taker is told another one plays until the first one's process
// is gone, killed without a word.
TEST(One_Game, TheLockIsHeldForTheProcesssLifeAndAKillLetsItGo) {
    Temp_Dir dir;
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = ::fork();
    if (holder == 0) {
        host::Directory_Lock lock;
        const char answer = lock.Take(dir.Path()) == host::Directory_Lock::Outcome::Taken ? 'y' : 'n';
        if (::write(ready[1], &answer, 1) != 1) ::_exit(1);
        ::pause();
        ::_exit(0);
    }
    char answer = 0;
    ASSERT_EQ(::read(ready[0], &answer, 1), 1);
    ASSERT_EQ(answer, 'y');
    host::Directory_Lock second;
    std::string why;
    EXPECT_EQ(second.Take(dir.Path(), &why), host::Directory_Lock::Outcome::Held_Elsewhere);
    EXPECT_NE(why.find("in use by another shapefall"), std::string::npos) << why;
    EXPECT_FALSE(second.Held());
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    EXPECT_EQ(second.Take(dir.Path()), host::Directory_Lock::Outcome::Taken);
    EXPECT_TRUE(second.Held());
    {
        host::Directory_Lock third;
        EXPECT_EQ(third.Take(dir.Path()), host::Directory_Lock::Outcome::Held_Elsewhere)
            << "a second lock in one process is refused too: flock is per open file";
    }
    host::Directory_Lock none;
    EXPECT_EQ(none.Take(dir / "missing", &why), host::Directory_Lock::Outcome::Not_Possible);
    ::close(ready[0]);
    ::close(ready[1]);
}

// A second game on a directory that a game holds says so and ends at once, before it reads or writes a
// file there: the record, the services' files, everything stays as it was.
TEST(One_Game, ASecondLaunchSaysSoAndWritesNothing) {
    Player_Dir p;
    host::Directory_Lock first; // the game that plays there
    ASSERT_EQ(first.Take(p.dir.Path()), host::Directory_Lock::Outcome::Taken);
    const auto before = Contents(p.dir.Path());
    for (const std::string& how : {std::string(), std::string("--continue-game"),
                                   "--screenshot '" + (p.out / "shot.png").string() + "'"}) {
        SCOPED_TRACE(how);
        // A few frames at most: a launch that took no notice of the lock would end soon, having written.
        const Run_Result run = Run_Binary(
            Window_Without_Display,
            "--exit-after-frames 30 --data-dir '" + p.dir.Path().string() + "' " + how, p.out.Path());
        EXPECT_EQ(run.status, 3);
        EXPECT_NE(run.err.find("shapefall is already open on this data directory: " + p.dir.Path().string()),
                  std::string::npos)
            << run.err;
        EXPECT_NE(run.err.find("closes without changing anything"), std::string::npos) << run.err;
        EXPECT_EQ(Contents(p.dir.Path()), before);
        EXPECT_FALSE(fs::exists(p.out / "shot.png"));
    }
}

// The tools that only read need no lock; the bot and the scenario runner play in directories of their
// own, even with every variable that names the player's directory pointing at it.
TEST(One_Game, ToolsNeedNoLockAndNeverTouchThePlayersDirectory) {
    Player_Dir p;
    host::Directory_Lock first;
    ASSERT_EQ(first.Take(p.dir.Path()), host::Directory_Lock::Outcome::Taken);
    const fs::path replay = p.dir / "first-stage.replay";
    fs::copy(fs::path(SHAPEFALL_SOURCE_DIR) / "tests" / "replays" / "first-stage.replay", replay);
    std::ofstream(p.out / "scene.json") << R"({"seed": 2, "stage": 0, "commands": ["Down", "Settle"]})";
    const auto before = Contents(p.dir.Path());
    const std::string here = "'" + p.dir.Path().string() + "'";
    const std::string player_env =
        std::string(No_Display) + " SHAPEFALL_DATA_DIR=" + here + " XDG_DATA_HOME=" + here + " HOME=" + here;
    const std::string record = "'" + (p.dir / "Data" / "Test" / "PlayerData.dat").string() + "'";
    struct Tool {
        std::string args;
        int status;
    } tools[] = {
        {"save show " + record, 0},
        {"save check " + record, 0},
        {"replay '" + replay.string() + "'", 0},
        {"sim '" + (p.out / "scene.json").string() + "'", 0},
        {"bot --soak 2 --seed 1", 0},
    };
    for (const Tool& t : tools) {
        const Run_Result run = Run_Binary(player_env, t.args, p.out.Path());
        EXPECT_EQ(run.status, t.status) << t.args << ": " << run.err;
        EXPECT_EQ(Contents(p.dir.Path()), before) << t.args;
    }
}

} // namespace
