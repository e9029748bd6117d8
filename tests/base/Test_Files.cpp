// Whole-file reads and writes at the edges: whatever stands at the path (a FIFO, a directory, a device, a
// symbolic link), and the temporaries that writes cut short leave behind.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "base/Files.h"
#include "support/System_Call_Log.h"
#include "support/Temp_Dir.h"
#include "support/Unprivileged.h"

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

// A temporary is made afresh, never taken over: whatever stands at its name (process ids repeat in
// containers) is left as it was, and the write takes the next name.
TEST(Write_File_Atomic, NeverUsesAnythingThatStandsAtTheTemporarysName) {
    Temp_Dir dir;
    const fs::path file = dir / "PlayerData.dat";
    const fs::path tmp = dir / ("PlayerData.dat.tmp." + std::to_string(::getpid()));
    Put(dir / "outside", "someone else's");
    struct Case {
        std::string what;
        std::function<bool()> make; // false: cannot be made here
    } cases[] = {
        // Opened for writing, a FIFO would hang the save until someone read it.
        {"a FIFO", [&] { return ::mkfifo(tmp.c_str(), 0644) == 0; }},
        // Opened and truncated, a hard link would overwrite the file it shares.
        {"a hard link", [&] { return ::link((dir / "outside").c_str(), tmp.c_str()) == 0; }},
        {"a symbolic link", [&] { return ::symlink((dir / "outside").c_str(), tmp.c_str()) == 0; }},
        // Only root makes a device node.
        {"a device", [&] { return ::mknod(tmp.c_str(), S_IFCHR | 0600, ::makedev(1, 3)) == 0; }},
        // A leftover of an earlier process with this id, longer than the new bytes.
        {"a longer leftover",
         [&] {
             Put(tmp, std::string(5000, 'z'));
             return true;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code ec;
        fs::remove(tmp, ec);
        if (!c.make()) continue;
        struct stat before {};
        ASSERT_EQ(::lstat(tmp.c_str(), &before), 0);
        ASSERT_TRUE(host::Write_File_Atomic(file, "new bytes").ok);
        EXPECT_EQ(Get(file), "new bytes");
        struct stat after {};
        ASSERT_EQ(::lstat(tmp.c_str(), &after), 0) << "what stood there was removed";
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_size, before.st_size);
        EXPECT_EQ(Get(dir / "outside"), "someone else's");
    }
}

// A write is crash-safe by the order of its system calls: the temporary's bytes synced before the
// rename makes them the file, the directory synced after it. The calls are the ones the system was
// asked for; the steps told to the seam that the stop-after-each-step tests use come in that order too.
TEST(Write_File_Atomic, SyncsTheBytesBeforeTheRenameAndTheDirectoryAfterIt) {
    Temp_Dir dir;
    const fs::path here = fs::canonical(dir.Path()); // as the system names the files it syncs
    const fs::path file = here / "PlayerData.dat";
    const std::string tmp = file.string() + ".tmp." + std::to_string(::getpid());
    std::vector<host::File_Step> steps;
    host::Set_Step_Observer([&steps](host::File_Step s, const fs::path&) { steps.push_back(s); });
    std::vector<System_Call> calls;
    bool ok = false;
    {
        const System_Call_Log log;
        ok = host::Write_File_Atomic(file, "bytes").ok;
        calls = log.Calls(here.string());
    }
    host::Set_Step_Observer({});
    ASSERT_TRUE(ok);
    const std::vector<System_Call> expected_calls{
        {"fsync", tmp}, {"rename", tmp + " -> " + file.string()}, {"fsync", here.string()}};
    EXPECT_EQ(calls, expected_calls);
    using S = host::File_Step;
    const std::vector<S> expected{S::Temporary_Created, S::Temporary_Written, S::Temporary_Synced, S::Renamed,
                                  S::Directory_Synced};
    EXPECT_EQ(steps, expected);
}

// A name that cannot be looked at is neither free nor taken: setting aside stops with the system's
// reason instead of trying a thousand names and saying that all are taken.
TEST(Move_Aside, SaysWhyWhenANameCannotBeLookedAt) {
    Temp_Dir dir;
    // As long as a name may be: its .damaged name is too long, for root too.
    const fs::path longest = dir / std::string(255, 'm');
    Put(longest, "x");
    std::string error;
    EXPECT_FALSE(host::Move_Aside(longest, &error));
    EXPECT_TRUE(Has(error, "File name too long")) << error;
    EXPECT_FALSE(Has(error, "taken")) << error;
    EXPECT_EQ(Get(longest), "x");
    error.clear();
    EXPECT_FALSE(host::Free_Path(dir.Path(), std::string(260, 's'), ".png", &error));
    EXPECT_TRUE(Has(error, "File name too long")) << error;

    // A directory that cannot be searched.
    fs::create_directory(dir / "closed");
    Put(dir / "closed" / "file", "x");
    fs::permissions(dir / "closed", fs::perms::none);
    const int answer = Run_Unprivileged(dir.Path(), [&] {
        std::string why;
        if (host::Move_Aside(dir / "closed" / "file", &why)) return 1;
        if (!Has(why, "Permission denied") || Has(why, "taken")) return 2;
        if (host::Free_Path(dir / "closed", "shot", ".png", &why)) return 3;
        return 0;
    });
    fs::permissions(dir / "closed", fs::perms::owner_all);
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(Get(dir / "closed" / "file"), "x");
}

// A linked save that cannot be used stays a link: its target is copied aside (once for the same bytes),
// and the next write goes through the link again.
TEST(Set_Aside, KeepsALinkAndCopiesItsTarget) {
    Temp_Dir dir;
    fs::create_directory(dir / "synced");
    Put(dir / "synced" / "save", "damaged bytes");
    fs::create_symlink(dir / "synced" / "save", dir / "save");
    const std::optional<fs::path> copy = host::Set_Aside(dir / "save", 1000);
    ASSERT_EQ(copy, std::optional(dir / "save.damaged"));
    EXPECT_EQ(Get(*copy), "damaged bytes");
    EXPECT_TRUE(fs::is_symlink(dir / "save"));
    EXPECT_EQ(host::Set_Aside(dir / "save", 1000), copy); // the same bytes again: no second copy
    EXPECT_FALSE(fs::exists(dir / "save.damaged.1"));
    ASSERT_TRUE(host::Write_File_Atomic(dir / "save", "good").ok);
    EXPECT_EQ(Get(dir / "synced" / "save"), "good");
    EXPECT_TRUE(fs::is_symlink(dir / "save"));

    // A plain file, a link to a directory and a dangling link are moved, as they cannot be written through.
    Put(dir / "plain", "bytes");
    fs::create_symlink(dir / "synced", dir / "to_dir");
    fs::create_symlink(dir / "nowhere", dir / "dangling");
    for (const char* name : {"plain", "to_dir", "dangling"}) {
        EXPECT_EQ(host::Set_Aside(dir / name, 1000), std::optional(dir / (std::string(name) + ".damaged")));
        EXPECT_FALSE(fs::exists(fs::symlink_status(dir / name))) << name;
    }
}

// Two screenshots within one second: the second takes the next free name, whatever holds the first.
TEST(Free_Path, NeverNamesSomethingThatStands) {
    Temp_Dir dir;
    EXPECT_EQ(host::Free_Path(dir.Path(), "shot", ".png"), std::optional(dir / "shot.png"));
    Put(dir / "shot.png", "one");
    fs::create_directory(dir / "shot-2.png");
    fs::create_symlink(dir / "nowhere", dir / "shot-3.png"); // a dangling link stands too
    EXPECT_EQ(host::Free_Path(dir.Path(), "shot", ".png"), std::optional(dir / "shot-4.png"));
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
        {"PlayerData.dat.tmp." + dead + ".2", true}, // the next name, when the first was taken
        {"PlayerData.dat.tmp." + alive + ".2", false},
        {"PlayerData.dat.bak.tmp." + dead, false}, // another file's: removed with that file
        {"Other.dat.tmp." + dead, false},
        {"notes.txt", false},
    };
    for (const Case& c : cases)
        Put(dir / c.name, "x");
    fs::create_directory(dir / ("PlayerData.dat.tmp.1" + dead)); // a directory is never removed
    EXPECT_EQ(host::Remove_Stale_Temporaries(file), 2);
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
