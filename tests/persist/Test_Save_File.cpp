// Where the save file lives, and saving and loading it without ever losing a good record: failed writes
// leave the last good file, damaged files are set aside (never overwritten) and the backup is used.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "base/Log.h"
#include "persist/GeneralClass_Save.h"
#include "persist/Player_Stream.h"
#include "persist/Save_File.h"
#include "support/File_Size_Limit.h"

namespace fs = std::filesystem;

namespace {

struct Path_Case {
    Save_Location where;
    std::string expected;
};

TEST(AndroidPath, FollowsTheRuleOfEachSystem) {
    // In the Android rows the last folder of the persistent path is dropped, so /x/y/files gives
    // /x/y/PlayerData.dat. The iOS rows keep the path whole. Elsewhere the name goes under
    // Data/Test in the data folder.
    const Path_Case cases[] = {
        {{Runtime_System::Android, "/x/y/files", ""}, "/x/y/PlayerData.dat"},
        {{Runtime_System::Android, "/storage/emulated/0/Android/data/game/files", ""},
         "/storage/emulated/0/Android/data/game/PlayerData.dat"},
        {{Runtime_System::IOS, "/a/b/Documents", ""}, "/a/b/Documents/PlayerData.dat"},
        {{Runtime_System::IOS, "/var/mobile/Containers/Data/Application/ID/Documents", ""},
         "/var/mobile/Containers/Data/Application/ID/Documents/PlayerData.dat"},
        {Save_Location::Desktop("/home/pat/.local/share/shapefall"),
         "/home/pat/.local/share/shapefall/Data/Test/PlayerData.dat"},
        // The persistent-data path is not used on other systems.
        {{Runtime_System::Other, "/x/y/files", "/data"}, "/data/Data/Test/PlayerData.dat"},
    };
    for (const Path_Case& c : cases)
        EXPECT_EQ(GeneralClass::AndroidPath(c.where, "PlayerData.dat"), c.expected)
            << c.where.persistent_data_path;
}

// Gives each test an empty directory of its own and the path of a save that does not exist yet.
// Put and Get go round the save code, so tests can plant damaged bytes and compare what is really
// on disk. The log is captured for the whole test.
class Save_File : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device rd;
        // The random part keeps test processes running at the same time out of each other's
        // directories.
        dir = fs::temp_directory_path() / ("shapefall-save-" + std::to_string(rd()));
        fs::create_directories(dir);
        file = dir / "PlayerData.dat";
    }
    void TearDown() override {
        // The error code overloads do not throw for a file system error, so a failed clean-up
        // cannot hide the result of the test.
        std::error_code ec;
        fs::permissions(dir, fs::perms::owner_all, ec);
        fs::remove_all(dir, ec);
    }

    // Records differ by level, and the score follows it, so comparing whole records tells which
    // save was read. The name can be replaced to make a record of a chosen size.
    static Player_Property Record(int level, std::string name = "Pat") {
        Player_Property r;
        r.Name = std::move(name);
        r.Level_Max = level;
        r.Level_Continued_Current = level;
        r.Score_Max = 100 * level;
        return r;
    }
    static void Put(const fs::path& p, const std::string& bytes) {
        // Opening this way empties an existing file first, and the unnamed stream closes at the
        // end of the statement, so the bytes can be read back at once.
        std::ofstream(p, std::ios::binary) << bytes;
    }
    static std::string Get(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    fs::path dir, file;
    host::Log::Capture log;
};

TEST_F(Save_File, NoFileGivesTheDefaultsAndNoNotice) {
    Player_File_Load load = Restore_Player_File(file);
    EXPECT_EQ(load.record, Player_Property());
    EXPECT_EQ(load.source, Player_File_Load::Source::New_Record);
    EXPECT_FALSE(load.notice);
    EXPECT_FALSE(fs::exists(file)); // loading writes nothing
}

TEST_F(Save_File, EachWriteKeepsThePreviousRecordAsTheBackup) {
    ASSERT_TRUE(Write_Player_File(file, Record(1)).ok);
    // The first save had nothing before it, so there is no backup. The second puts record 1 there
    // and the third replaces it with record 2: one generation back, no more.
    EXPECT_FALSE(fs::exists(Backup_Path(file)));
    ASSERT_TRUE(Write_Player_File(file, Record(2)).ok);
    ASSERT_TRUE(Write_Player_File(file, Record(3)).ok);
    EXPECT_EQ(Read_Player_File(file), Record(3));
    EXPECT_EQ(Read_Player_File(Backup_Path(file)), Record(2));
    // The file is the stream byte for byte, with nothing added before or after it.
    EXPECT_EQ(Get(file), Player_Property_To_Stream(Record(3)));
    // Nothing but the file and its backup is left in the directory.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);
}

TEST_F(Save_File, AWriteThatFailsHalfWayLeavesTheLastGoodFile) {
    ASSERT_TRUE(Write_Player_File(file, Record(5)).ok);
    // A file-size limit makes the write stop part-way, as a full disk does.
    const std::string big_name(8000, 'n');
    // The 8000-character name alone exceeds the 4096 bytes allowed, so the write begins and then
    // fails in the middle, the moment at which a save written in place would already have
    // destroyed the old one.
    const host::File_Result written =
        With_File_Size_Limit(4096, [&] { return Write_Player_File(file, Record(6, big_name)); });

    EXPECT_FALSE(written.ok);
    EXPECT_NE(written.error.find("cannot write"), std::string::npos) << written.error;
    EXPECT_EQ(Read_Player_File(file), Record(5));
    // The source matters as much as the record: the good file itself must still be there, not a
    // copy rescued from the backup.
    EXPECT_EQ(Restore_Player_File(file).source, Player_File_Load::Source::Save_File);
    for (const auto& entry : fs::directory_iterator(dir))
        EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << "left behind: " << entry.path();
}

TEST_F(Save_File, AFailedSaveIsReportedAndNotTakenForSuccess) {
    const Save_Location where = Save_Location::Desktop(dir.string());
    ASSERT_TRUE(GeneralClass::Data_Save(where, "PlayerData.dat", Record(7)));
    // A file-size limit of one byte stops the write at once, as a full disk would.
    EXPECT_FALSE(
        With_File_Size_Limit(1, [&] { return GeneralClass::Data_Save(where, "PlayerData.dat", Record(8)); }));
    ASSERT_FALSE(log.Lines().empty());
    EXPECT_EQ(log.Lines().back().level, host::Log::Level::Warning);
    EXPECT_NE(log.Lines().back().text.find("the player record was not saved"), std::string::npos);
    // The failure is told in two ways, by the false result and by the warning. The earlier record
    // must also still load, which shows the failed save did not touch it.
    EXPECT_EQ(GeneralClass::Data_Load(where, "PlayerData.dat"), Record(7));
}

TEST_F(Save_File, ADamagedFileIsSetAsideAndTheBackupUsed) {
    ASSERT_TRUE(Write_Player_File(file, Record(1)).ok);
    ASSERT_TRUE(Write_Player_File(file, Record(2)).ok);
    std::string damaged = Get(file);
    // XOR with a value other than zero always changes the byte, so the file keeps its length and
    // only its content is wrong.
    damaged[damaged.size() / 2] ^= 0x5A;
    Put(file, damaged);

    Player_File_Load load = Restore_Player_File(file);
    EXPECT_EQ(load.record, Record(1));
    EXPECT_EQ(load.source, Player_File_Load::Source::Backup);
    const fs::path aside = dir / "PlayerData.dat.damaged";
    ASSERT_EQ(load.damaged_copies, std::vector<fs::path>{aside});
    EXPECT_EQ(Get(aside), damaged);
    // The damaged file is moved, not copied: its old place is empty until the next save, and the
    // player's record comes from the backup.
    EXPECT_FALSE(fs::exists(file));
    ASSERT_TRUE(load.notice);
    EXPECT_NE(load.notice->find(aside.string()), std::string::npos) << *load.notice;
    EXPECT_NE(load.notice->find("restored from the backup"), std::string::npos) << *load.notice;
}

TEST_F(Save_File, SetAsideCopiesAreNeverOverwritten) {
    Put(file, "first foreign file");
    Restore_Player_File(file);
    Put(file, "second foreign file");
    // The name .damaged is taken by the first file, so the second gets .damaged.1. With no backup
    // present, both loads end in a new record.
    Player_File_Load load = Restore_Player_File(file);
    EXPECT_EQ(Get(dir / "PlayerData.dat.damaged"), "first foreign file");
    EXPECT_EQ(Get(dir / "PlayerData.dat.damaged.1"), "second foreign file");
    EXPECT_EQ(load.record, Player_Property());
    EXPECT_EQ(load.source, Player_File_Load::Source::New_Record);
    ASSERT_TRUE(load.notice);
    EXPECT_NE(load.notice->find("starts with a new record"), std::string::npos) << *load.notice;
}

TEST_F(Save_File, BothFilesDamagedGiveTheDefaultsAndKeepBoth) {
    Put(file, "not a record");
    Put(Backup_Path(file), std::string(10, '\0'));
    Player_File_Load load = Restore_Player_File(file);
    EXPECT_EQ(load.record, Player_Property());
    // File and backup are set aside separately, each under its own name with .damaged added, so
    // neither can take the other's place.
    EXPECT_EQ(load.damaged_copies.size(), 2u);
    EXPECT_EQ(Get(dir / "PlayerData.dat.damaged"), "not a record");
    EXPECT_EQ(Get(dir / "PlayerData.dat.bak.damaged"), std::string(10, '\0'));
}

TEST_F(Save_File, SavingOverADamagedFileMovesItAsideFirst) {
    Put(file, "someone else's file");
    // Saves without loading first, so the write itself has to look at what it is about to replace.
    // The foreign bytes go aside and must not become the backup, where they would push out a
    // record that could be restored.
    ASSERT_TRUE(Write_Player_File(file, Record(4)).ok);
    EXPECT_EQ(Read_Player_File(file), Record(4));
    EXPECT_EQ(Get(dir / "PlayerData.dat.damaged"), "someone else's file");
    EXPECT_FALSE(fs::exists(Backup_Path(file))); // the backup only ever holds a good record
}

TEST_F(Save_File, ReadingSaysWhichFileAndWhichByte) {
    // Two bytes only. The first is read, and the next field needs four where one is left, so the
    // message points at byte 1, counting from 0.
    Put(file, std::string("\x00\x02", 2));
    try {
        Read_Player_File(file);
        FAIL() << "read a broken file";
    } catch (const Save_File_Error& e) {
        EXPECT_EQ(std::string(e.what()),
                  file.string() + ": byte 1: the stream ends inside the root id (4 bytes needed, 1 left)");
    }
    // Starts with a complete good record and goes on for the full limit in zeros, so it is too
    // long by the size of that record. The error names the limit, 65536, as the first byte too
    // many.
    Put(file, Player_Property_To_Stream(Player_Property()) + std::string(Max_Save_File_Bytes, '\0'));
    try {
        Read_Player_File(file);
        FAIL() << "read a file over 64 KiB";
    } catch (const Save_File_Error& e) {
        EXPECT_EQ(std::string(e.what()), file.string() + ": byte 65536: the file is longer than 65536 bytes");
    }
}

// A record that merely cannot be opened is not damaged: it may be the newest. Nothing is moved, nothing
// is written over it (nor over the backup), and the player is told why.
TEST_F(Save_File, AFileThatCannotBeReadIsNeitherMovedNorWrittenOver) {
    // Each obstacle is a function because all of them use the same path, and the loop must clear
    // the previous one before making the next.
    struct Case {
        std::string what;
        std::function<void()> make;
        std::string why;
    };
    std::vector<Case> cases = {
        {"a FIFO", [this] { ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0); }, "is a FIFO, not a regular file"},
        {"a directory", [this] { fs::create_directory(file); }, "is a directory, not a regular file"},
    };
    // Root can read a file whatever its permission bits say, so as root this case would load
    // normally and fail the test.
    if (::geteuid() != 0)
        cases.push_back({"no permission",
                         [this] {
                             Put(file, Player_Property_To_Stream(Record(9)));
                             fs::permissions(file, fs::perms::none);
                         },
                         "Permission denied"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code ec;
        fs::remove_all(file, ec);
        Put(Backup_Path(file), Player_Property_To_Stream(Record(3)));
        c.make();
        // The backup's bytes and the kind of the file are noted before the load and compared after
        // the save, so a change made by either step is seen.
        const std::string backup = Get(Backup_Path(file));
        // Asks only for the kind of entry and does not open it; opening a FIFO for reading could
        // wait for ever.
        const auto kind = fs::symlink_status(file).type();

        Player_File_Load load = Restore_Player_File(file);
        ASSERT_TRUE(load.unreadable);
        EXPECT_NE(load.unreadable->find(c.why), std::string::npos) << *load.unreadable;
        EXPECT_TRUE(load.damaged_copies.empty());
        EXPECT_EQ(load.record, Record(3)); // played from the backup, which is only read
        ASSERT_TRUE(load.notice);
        EXPECT_NE(load.notice->find("cannot be read"), std::string::npos) << *load.notice;
        EXPECT_NE(load.notice->find(c.why), std::string::npos) << *load.notice;
        EXPECT_NE(load.notice->find("nothing is saved"), std::string::npos) << *load.notice;

        // The save must refuse as well. After the load the game holds the backup's older record,
        // and writing that out would replace a file that may hold newer progress.
        host::File_Result written = Write_Player_File(file, Record(4));
        EXPECT_FALSE(written.ok);
        EXPECT_NE(written.error.find("so nothing is saved over it"), std::string::npos) << written.error;
        EXPECT_EQ(fs::symlink_status(file).type(), kind);
        EXPECT_EQ(Get(Backup_Path(file)), backup);
        EXPECT_FALSE(fs::exists(dir / "PlayerData.dat.damaged"));
        fs::permissions(file, fs::perms::owner_all, ec);
    }
}

TEST_F(Save_File, ABackupThatCannotBeReadIsNeverReplaced) {
    ASSERT_TRUE(Write_Player_File(file, Record(1)).ok);
    // A directory stands where the second save would put its backup. That save must still succeed:
    // the new record counts for more than the copy of the old one, and the directory is left as it
    // is.
    fs::create_directory(Backup_Path(file));
    ASSERT_TRUE(Write_Player_File(file, Record(2)).ok);
    EXPECT_EQ(Read_Player_File(file), Record(2));
    EXPECT_TRUE(fs::is_directory(Backup_Path(file)));
    // Now neither place gives a record, so the notice has to mention the backup too; otherwise the
    // player would not learn why nothing was restored.
    Put(file, "scribbled");
    Player_File_Load load = Restore_Player_File(file);
    EXPECT_FALSE(load.unreadable); // the file itself was damaged, and set aside
    ASSERT_TRUE(load.notice);
    EXPECT_NE(load.notice->find("The backup cannot be read"), std::string::npos) << *load.notice;
    EXPECT_TRUE(fs::is_directory(Backup_Path(file)));
}

TEST_F(Save_File, LoadingRemovesTheTemporariesOfSavesCutShort) {
    // Makes a process number that belongs to no running process: the child ends at once and is
    // then waited for, since until that is done the number stays in use. _exit leaves without
    // running the exit handlers or flushing the buffers copied from the test.
    pid_t gone = ::fork();
    if (gone == 0) ::_exit(0);
    ASSERT_GT(gone, 0);
    ::waitpid(gone, nullptr, 0);
    ASSERT_TRUE(Write_Player_File(file, Record(1)).ok);
    ASSERT_TRUE(Write_Player_File(file, Record(2)).ok);
    const std::string pid = std::to_string(gone);
    Put(dir / ("PlayerData.dat.tmp." + pid), "half a record");
    Put(dir / ("PlayerData.dat.bak.tmp." + pid), "half a backup");
    // What follows .tmp. here is no process number, so the file is not one of the save's own
    // temporaries and has to stay.
    Put(dir / "PlayerData.dat.tmp.notes", "someone's");
    Player_File_Load load = Restore_Player_File(file);
    EXPECT_EQ(load.record, Record(2));
    EXPECT_FALSE(fs::exists(dir / ("PlayerData.dat.tmp." + pid)));
    EXPECT_FALSE(fs::exists(dir / ("PlayerData.dat.bak.tmp." + pid)));
    EXPECT_TRUE(fs::exists(dir / "PlayerData.dat.tmp.notes"));
    // The three left are the save, its backup and the notes.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 3);
}

TEST_F(Save_File, ALinkedSaveStaysALinkAndItsTargetIsSaved) {
    fs::create_directory(dir / "synced");
    // The target does not exist yet, so the first save goes through a dangling link and has to
    // create the file at its far end.
    fs::create_symlink(dir / "synced" / "PlayerData.dat", file);
    ASSERT_TRUE(Write_Player_File(file, Record(1)).ok);
    ASSERT_TRUE(Write_Player_File(file, Record(2)).ok);
    // Renaming a finished temporary over the link's own path would turn the link into a plain file
    // and the synced folder would stop receiving saves, so the replacement has to happen at the
    // target.
    EXPECT_TRUE(fs::is_symlink(file));
    EXPECT_EQ(Read_Player_File(dir / "synced" / "PlayerData.dat"), Record(2));
    EXPECT_EQ(Restore_Player_File(file).record, Record(2));
}

// Whatever the target holds, the link stays a link: a target that is not a record is copied aside, and
// the next save goes through the link to the synced folder again.
TEST_F(Save_File, ALinkedSaveWhoseTargetIsNoRecordStaysALink) {
    fs::create_directory(dir / "synced");
    const fs::path target = dir / "synced" / "PlayerData.dat";
    fs::create_symlink(target, file);
    ASSERT_TRUE(Write_Player_File(file, Record(1)).ok);
    ASSERT_TRUE(Write_Player_File(file, Record(2)).ok);
    // Written straight to the target, as another program sharing the folder might do, without
    // passing through the link.
    Put(target, "a conflicted copy");
    const Player_File_Load load = Restore_Player_File(file);
    EXPECT_EQ(load.source, Player_File_Load::Source::Backup);
    EXPECT_EQ(load.record, Record(1));
    // The copy lies beside the link, not in the synced folder.
    EXPECT_EQ(load.damaged_copies, std::vector<fs::path>{dir / "PlayerData.dat.damaged"});
    EXPECT_TRUE(fs::is_symlink(file));
    EXPECT_EQ(Get(dir / "PlayerData.dat.damaged"), "a conflicted copy");

    // The load copied the foreign bytes and left the target as it was, so this save meets them
    // again. It must recognise that they are already kept, or each attempt would add another
    // numbered copy.
    ASSERT_TRUE(Write_Player_File(file, Record(3)).ok);
    EXPECT_TRUE(fs::is_symlink(file));
    EXPECT_EQ(Read_Player_File(target), Record(3));
    EXPECT_FALSE(fs::exists(dir / "PlayerData.dat.damaged.1")); // the same bytes, copied once
    ASSERT_TRUE(Write_Player_File(file, Record(4)).ok);
    EXPECT_EQ(Read_Player_File(target), Record(4));
    // By this save the target held record 3, a good one, so it moves into the backup as it would
    // for a plain file. The backup's path is built from the link's, not the target's.
    EXPECT_EQ(Read_Player_File(Backup_Path(file)), Record(3));
}

} // namespace
