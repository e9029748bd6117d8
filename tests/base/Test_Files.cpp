// Whole-file reads and writes at the edges: whatever stands at the path (a FIFO, a directory, a device, a
// symbolic link), and the temporaries that writes cut short leave behind.
#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "base/Files.h"
#include "support/Temp_Dir.h"

namespace fs = std::filesystem;

namespace {

std::string Get(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void Put(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(Read_File, OnlyARegularFileOfBoundedSizeIsRead) {
    Temp_Dir dir;
    Put(dir / "file", "twelve bytes");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
    fs::create_directory(dir / "dir");
    Put(dir / "big", std::string(101, 'x'));
    fs::create_symlink(dir / "file", dir / "link");
    struct Case {
        fs::path path;
        host::Read_Status status;
        std::string sentence; // a part of the error
    } cases[] = {
        {dir / "file", host::Read_Status::Ok, ""},
        {dir / "link", host::Read_Status::Ok, ""}, // a link is followed
        {dir / "none", host::Read_Status::Missing, ""},
        // A FIFO would block the read forever: it is refused before a byte is read.
        {dir / "fifo", host::Read_Status::Not_Regular, "is a FIFO, not a regular file"},
        {dir / "dir", host::Read_Status::Not_Regular, "is a directory, not a regular file"},
        {"/dev/zero", host::Read_Status::Not_Regular, "is a device, not a regular file"},
        {dir / "big", host::Read_Status::Too_Large, "is larger than 100 bytes"},
        {dir / "file" / "below", host::Read_Status::Missing, ""}, // a part of its path is a file
    };
    for (const Case& c : cases) {
        host::File_Read r = host::Read_Regular_File(c.path, 100);
        EXPECT_EQ(r.status, c.status) << c.path;
        EXPECT_TRUE(Has(r.error, c.sentence)) << r.error;
        if (!c.sentence.empty()) {
            EXPECT_TRUE(Has(r.error, c.path.string())) << r.error;
        }
        EXPECT_EQ(r.bytes, c.status == host::Read_Status::Ok ? "twelve bytes" : "") << c.path;
    }
}

TEST(Read_File, AFileWithoutPermissionCannotBeRead) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
    Temp_Dir dir;
    Put(dir / "file", "x");
    fs::permissions(dir / "file", fs::perms::none);
    host::File_Read r = host::Read_Regular_File(dir / "file", 100);
    EXPECT_EQ(r.status, host::Read_Status::Cannot_Read);
    EXPECT_TRUE(Has(r.error, "Permission denied")) << r.error;
}

TEST(Write_File_Atomic, NeverReplacesAnythingButARegularFile) {
    Temp_Dir dir;
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
    fs::create_directory(dir / "dir");
    struct Case {
        fs::path path;
        std::string kind;
    } cases[] = {
        {dir / "fifo", "a FIFO"},
        {dir / "dir", "a directory"},
        // Run as root, a rename over a device node replaces the node.
        {"/dev/full", "a device"},
        {"/dev/null", "a device"},
    };
    for (const Case& c : cases) {
        struct stat before {};
        ASSERT_EQ(::lstat(c.path.c_str(), &before), 0);
        host::File_Result r = host::Write_File_Atomic(c.path, "bytes");
        EXPECT_FALSE(r.ok) << c.path;
        EXPECT_TRUE(Has(r.error, c.path.string() + " is " + c.kind + ", not a regular file")) << r.error;
        struct stat after {};
        ASSERT_EQ(::lstat(c.path.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino) << c.path;
        EXPECT_EQ(after.st_mode, before.st_mode) << c.path;
    }
    // A data directory that is a file gives a sentence, not a library exception.
    Put(dir / "plain", "x");
    host::File_Result r = host::Write_File_Atomic(dir / "plain" / "Data" / "f", "bytes");
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(Has(r.error, (dir / "plain").string() + " is a regular file, not a directory")) << r.error;
    EXPECT_EQ(Get(dir / "plain"), "x");
}

TEST(Write_File_Atomic, FollowsASymbolicLinkAndWritesItsTargetInItsOwnDirectory) {
    Temp_Dir dir;
    fs::create_directories(dir / "synced" / "deep");
    Put(dir / "synced" / "deep" / "save", "old");
    // A link to a link, the second relative: both stay links, the last target gets the bytes.
    fs::create_symlink("deep/save", dir / "synced" / "hop");
    fs::create_symlink(dir / "synced" / "hop", dir / "save");
    ASSERT_TRUE(host::Write_File_Atomic(dir / "save", "new").ok);
    EXPECT_TRUE(fs::is_symlink(dir / "save"));
    EXPECT_TRUE(fs::is_symlink(dir / "synced" / "hop"));
    EXPECT_EQ(Get(dir / "synced" / "deep" / "save"), "new");
    EXPECT_EQ(host::Write_Target(dir / "save"), dir / "synced" / "deep" / "save");
    // A link that leads nowhere yet: its target is made.
    fs::create_symlink(dir / "synced" / "later", dir / "dangling");
    ASSERT_TRUE(host::Write_File_Atomic(dir / "dangling", "made").ok);
    EXPECT_TRUE(fs::is_symlink(dir / "dangling"));
    EXPECT_EQ(Get(dir / "synced" / "later"), "made");
    // A loop of links is refused.
    fs::create_symlink(dir / "loop_b", dir / "loop_a");
    fs::create_symlink(dir / "loop_a", dir / "loop_b");
    host::File_Result loop = host::Write_File_Atomic(dir / "loop_a", "x");
    EXPECT_FALSE(loop.ok);
    EXPECT_TRUE(fs::is_symlink(dir / "loop_a") && fs::is_symlink(dir / "loop_b"));
    // Nothing is left beside any target.
    for (const auto& e : fs::recursive_directory_iterator(dir.Path()))
        EXPECT_FALSE(Has(e.path().filename().string(), ".tmp.")) << e.path();
}

// Two screenshots within one second: the second takes the next free name, whatever holds the first.
TEST(Free_Path, NeverNamesSomethingThatStands) {
    Temp_Dir dir;
    EXPECT_EQ(host::Free_Path(dir.Path(), "shot", ".png"), dir / "shot.png");
    Put(dir / "shot.png", "one");
    fs::create_directory(dir / "shot-2.png");
    fs::create_symlink(dir / "nowhere", dir / "shot-3.png"); // a dangling link stands too
    EXPECT_EQ(host::Free_Path(dir.Path(), "shot", ".png"), dir / "shot-4.png");
    EXPECT_EQ(Get(dir / "shot.png"), "one");
}

TEST(Remove_Stale_Temporaries, RemovesOnlyOurOwnTemporariesOfProcessesThatAreGone) {
    Temp_Dir dir;
    // A process that is certainly gone: a child that has been waited for.
    pid_t gone = ::fork();
    if (gone == 0) ::_exit(0);
    ASSERT_GT(gone, 0);
    ::waitpid(gone, nullptr, 0);
    const std::string dead = std::to_string(gone), alive = std::to_string(::getpid());
    const fs::path file = dir / "PlayerData.dat";
    Put(file, "record");
    struct Case {
        std::string name;
        bool removed;
    } cases[] = {
        {"PlayerData.dat.tmp." + dead, true},
        {"PlayerData.dat.tmp." + alive, false}, // a write of a game still running
        {"PlayerData.dat.tmp.", false},
        {"PlayerData.dat.tmp.12x", false},
        {"PlayerData.dat.tmp." + dead + ".keep", false},
        {"PlayerData.dat.bak.tmp." + dead, false}, // another file's: removed with that file
        {"Other.dat.tmp." + dead, false},
        {"notes.txt", false},
    };
    for (const Case& c : cases)
        Put(dir / c.name, "x");
    fs::create_directory(dir / ("PlayerData.dat.tmp.1" + dead)); // a directory is never removed
    EXPECT_EQ(host::Remove_Stale_Temporaries(file), 1);
    for (const Case& c : cases)
        EXPECT_EQ(fs::exists(dir / c.name), !c.removed) << c.name;
    EXPECT_TRUE(fs::is_directory(dir / ("PlayerData.dat.tmp.1" + dead)));
    EXPECT_EQ(Get(file), "record");
    EXPECT_EQ(host::Remove_Stale_Temporaries(dir / "PlayerData.dat.bak"), 1);

    // Beside a link's target, where the writes go.
    fs::create_directory(dir / "synced");
    fs::create_symlink(dir / "synced" / "save", dir / "linked");
    Put(dir / "synced" / ("save.tmp." + dead), "x");
    EXPECT_EQ(host::Remove_Stale_Temporaries(dir / "linked"), 1);
    EXPECT_FALSE(fs::exists(dir / "synced" / ("save.tmp." + dead)));
}

} // namespace

namespace {

// The browser writes its data directory back whenever the files in it change: a write, a removal and a
// file moved aside all tell the observer; a removal of nothing and a directory in the way do not.
TEST(Write_Observer, IsToldOfEveryChangeOfTheDirectory) {
    Temp_Dir dir;
    std::vector<fs::path> told;
    host::Set_Write_Observer([&told](const fs::path& p) { told.push_back(p); });
    ASSERT_TRUE(host::Write_File_Atomic(dir / "a", "one").ok);
    ASSERT_TRUE(host::Move_Aside(dir / "a").has_value());
    ASSERT_TRUE(host::Write_File_Atomic(dir / "b", "two").ok);
    EXPECT_TRUE(host::Remove_File(dir / "b"));
    EXPECT_TRUE(host::Remove_File(dir / "b")); // nothing left there: nothing to tell
    fs::create_directory(dir / "d");
    std::string error;
    EXPECT_FALSE(host::Remove_File(dir / "d", &error));
    EXPECT_TRUE(Has(error, "cannot remove")) << error;
    host::Set_Write_Observer({});
    const std::vector<fs::path> expected{dir / "a", dir / "a", dir / "b", dir / "b"};
    EXPECT_EQ(told, expected);
    EXPECT_TRUE(fs::is_directory(dir / "d"));
}

} // namespace
