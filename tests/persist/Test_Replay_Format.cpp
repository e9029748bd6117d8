// The replay's text and the directory of kept replays.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "persist/Replay_Format.h"
#include "persist/Replay_Store.h"
#include "support/Temp_Dir.h"

namespace {

using Replay::Record;

// Values picked to strain the text form: the seed is the largest unsigned 64-bit number, which a
// signed parse could not hold, and the stage is two digits long.
Replay::Header Sample_Header() {
    Replay::Header h;
    h.game_version = "1.0.0";
    h.tables_hash = 0x79db365064245982ULL;
    h.seed = 18446744073709551615ULL;
    h.stage = 17;
    h.fresh = false;
    // The explicit length keeps the NUL inside the string. These six bytes include ones no text
    // line could carry raw, which is why the start is written in hex, beginning 5346 for "SF".
    h.start = std::string("SF\0\x01\xff\x80", 6);
    return h;
}

std::vector<Record> Sample_Records() {
    std::vector<Record> out;
    Record i;
    i.frame = 412;
    i.steps = 35;
    i.act = Replay::Act::Target2;
    i.origin = Replay::Origin::Touch;
    out.push_back(i);
    i.act = Replay::Act::Down;
    i.origin = Replay::Origin::Timer;
    i.steps = 500;
    out.push_back(i);
    Record l;
    l.kind = Record::Kind::Limit;
    l.frame = 980;
    l.steps = 12;
    l.limit = 0.1f + 19.9f; // not a round float: it must read back to the same bits
    out.push_back(l);
    Record t;
    t.kind = Record::Kind::Turn;
    t.frame = 1210;
    t.hash = 0x9f86d081884c7d65ULL;
    out.push_back(t);
    // The same frame and hash under another kind, so only the kind tells these two records apart.
    t.kind = Record::Kind::Resume;
    out.push_back(t);
    Record e;
    e.kind = Record::Kind::End;
    e.frame = 3011;
    e.win = true;
    e.hash = 1;
    out.push_back(e);
    return out;
}

std::string Sample_Text() {
    std::string text = Replay::Header_Text(Sample_Header());
    for (const Record& r : Sample_Records())
        text += Replay::Record_Line(r);
    return text;
}

// The frame gets its own comparison beside Same_Event, so a difference there is printed with both
// numbers.
void Expect_Same(const Record& a, const Record& b) {
    EXPECT_TRUE(a.Same_Event(b)) << Replay::Describe(a) << " / " << Replay::Describe(b);
    EXPECT_EQ(a.frame, b.frame);
}

} // namespace

TEST(Replay_Format, EveryRecordReadsBackAsWritten) {
    const Replay::File f = Replay::Parse(Sample_Text());
    const Replay::Header h = Sample_Header();
    EXPECT_EQ(f.header.game_version, h.game_version);
    EXPECT_EQ(f.header.tables_hash, h.tables_hash);
    EXPECT_EQ(f.header.seed, h.seed);
    EXPECT_EQ(f.header.stage, h.stage);
    EXPECT_EQ(f.header.fresh, h.fresh);
    EXPECT_EQ(f.header.start, h.start);
    const std::vector<Record> records = Sample_Records();
    // Stops here on a different count, since the loop below indexes both lists by the same k.
    ASSERT_EQ(f.records.size(), records.size());
    for (std::size_t k = 0; k < records.size(); ++k)
        Expect_Same(f.records[k], records[k]);
    // Index 2 is the limit record. The comparison is exact on purpose: a value printed with too
    // few digits would come back as a neighbouring float.
    EXPECT_EQ(f.records[2].limit, records[2].limit);
}

TEST(Replay_Format, ALastLineCutShortIsLeftOut) {
    std::string text = Sample_Text();
    text.resize(text.size() - 5); // the end record loses its tail and its line feed
    const Replay::File f = Replay::Parse(text);
    // The line cut short is dropped without an exception, and the records before it remain, so a
    // replay whose last write was interrupted can still be read.
    EXPECT_EQ(f.records.size(), Sample_Records().size() - 1);
}

TEST(Replay_Format, TextsThatAreNoReplayAreRefusedWithTheirLine) {
    const std::string good = Sample_Text();
    // Rebuilds the good text with one line exchanged. Lines count from 1, as Format_Error reports
    // them, and an empty replacement gives a blank line instead of removing it.
    auto replace_line = [&](int line, const std::string& with) {
        std::istringstream in(good);
        std::string out, l;
        for (int n = 1; std::getline(in, l); ++n)
            out += (n == line ? with : l) + "\n";
        return out;
    };
    struct Case {
        std::string text;
        int line;
        std::string says;
    };
    const std::vector<Case> cases = {
        {"", 1, "not a shapefall replay"},
        {"PK\x03\x04 zip\n", 1, "not a shapefall replay"},
        {replace_line(1, "shapefall replay 2"), 1, "format 2"},
        {replace_line(3, "tables 79db"), 3, "16 hex digits"},
        {replace_line(2, "seed 1"), 2, "\"game\" was expected"},
        {replace_line(5, "stage 17 maybe"), 5, "\"fresh\" or \"kept\""},
        {replace_line(6, "start 5346d"), 6, "odd number"},
        {replace_line(6, "start zz"), 6, "not hex"},
        {replace_line(7, "i 412 35 Jump key"), 7, "not an input"},
        {replace_line(7, "i 412 35 Left foot"), 7, "where an input comes from"},
        {replace_line(7, "i 412 -3 Left key"), 7, "steps"},
        {replace_line(7, "i 412 Left key"), 7, "takes 4 values"},
        {replace_line(9, "l 980 12 nan"), 9, "time for a piece"},
        {replace_line(12, "e 3011 draw 0000000000000001"), 12, "\"win\" or \"lose\""},
        {replace_line(10, "x 1 2"), 10, "not a record"},
        {replace_line(10, ""), 10, "empty line"},
        {good.substr(0, good.find("start")), 6, "\"start\" is missing"},
    };
    // ADD_FAILURE notes an accepted text and lets the loop go on, so one run shows every case that
    // fails. The message is limited to 80 characters.
    for (const Case& c : cases) {
        try {
            Replay::Parse(c.text);
            ADD_FAILURE() << "accepted: " << c.text.substr(0, 80);
        } catch (const Replay::Format_Error& e) {
            EXPECT_EQ(e.line(), c.line) << e.what();
            // Only a fragment of the sentence is compared, so its wording can change around the
            // part that matters.
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
}

TEST(Replay_Store, KeepsTheNewestAndLeavesOtherFilesAlone) {
    Temp_Dir dir;
    const std::filesystem::path replays = Replay::Directory(dir.Path());
    std::filesystem::create_directories(replays);
    std::ofstream(replays / "notes.txt") << "mine";
    Replay::Header h = Sample_Header();
    std::vector<std::filesystem::path> made;
    for (int k = 0; k < 7; ++k) {
        h.stage = k;
        Replay::Writer w = Replay::Writer::Create(replays, h);
        ASSERT_TRUE(w.Open()) << w.Error();
        // Trimming comes after Create, so the replay just begun counts among the five. With k = 5
        // there are six files and 000001 goes; with k = 6, 000002 goes; made[2] to made[6] remain.
        // The open writer must still be able to append afterwards.
        Replay::Prune(replays, 5);
        Record r;
        r.frame = k;
        w.Append(r);
        made.push_back(w.Path());
    }
    const std::vector<std::filesystem::path> kept = Replay::Kept(replays);
    ASSERT_EQ(kept.size(), 5u);
    // Kept lists the oldest first, so the front is the lowest number left and the back is the one
    // Last names.
    EXPECT_EQ(kept.front(), made[2]);
    EXPECT_EQ(kept.back(), made[6]);
    EXPECT_EQ(Replay::Last(replays), made[6]);
    // The stage in a name counts from 1 while the header counts from 0: stage 6 is written as 007.
    // The leading number is the running one, here the seventh replay.
    EXPECT_EQ(made[6].filename(), "000007-stage-007.replay");
    EXPECT_TRUE(std::filesystem::exists(replays / "notes.txt"));
    // Each file is its header and the records appended, readable as one replay.
    std::ifstream in(made[6]);
    std::stringstream text;
    text << in.rdbuf();
    const Replay::File f = Replay::Parse(text.str());
    EXPECT_EQ(f.header.stage, 6);
    ASSERT_EQ(f.records.size(), 1u);
    EXPECT_EQ(f.records[0].frame, 6);
}

// Only the game's own replays are touched: a symbolic link named like one is neither counted, nor
// trimmed, nor followed by an append or by the cut of a resumed replay, so that the file it names stays
// whole.
TEST(Replay_Store, ALinkNamedLikeAReplayIsNeverFollowedNorRemoved) {
    Temp_Dir dir;
    const std::filesystem::path replays = Replay::Directory(dir.Path());
    std::filesystem::create_directories(replays);
    // The outside file holds the kept match 0xaaaa with an input after it. A resume that followed
    // the link would find its match and cut that input away, so the comparison at the end would
    // notice.
    const std::string outside =
        Replay::Header_Text(Sample_Header()) + "k 5 000000000000aaaa\ni 6 1 Left key\n";
    std::ofstream(dir / "outside.replay") << outside;
    // Numbered 900, so if the link were counted the next replay would be 000901 instead of 000001.
    const std::filesystem::path link = replays / "000900-stage-001.replay";
    std::filesystem::create_symlink(dir / "outside.replay", link);
    std::filesystem::create_directory(replays / "000001-stage-001.replay"); // nor is a directory one
    Replay::Writer w = Replay::Writer::Create(replays, Sample_Header());
    ASSERT_TRUE(w.Open()) << w.Error();
    EXPECT_EQ(w.Path().filename(), "000001-stage-018.replay") << "numbered after the game's own only";
    EXPECT_EQ(Replay::Kept(replays), std::vector<std::filesystem::path>{w.Path()});
    EXPECT_EQ(Replay::Last(replays), w.Path());
    // Even when asked to keep none, Prune removes just the one real replay and returns that count;
    // the link and the directory do not add to it.
    EXPECT_EQ(Replay::Prune(replays, 0), 1);
    EXPECT_TRUE(std::filesystem::is_symlink(link));

    const Replay::Writer resumed = Replay::Writer::Resume(link, 0xaaaa);
    EXPECT_FALSE(resumed.Open());
    EXPECT_NE(resumed.Error().find("a symbolic link"), std::string::npos) << resumed.Error();
    // A replay replaced by a link while its stage is played: the next line is refused.
    Replay::Writer playing = Replay::Writer::Create(replays, Sample_Header());
    ASSERT_TRUE(playing.Open());
    // The path is swapped behind an open writer, so Append has to look at what the path is now and
    // cannot rely on the check made by Create. The refusal shows as Open() turning false.
    std::filesystem::remove(playing.Path());
    std::filesystem::create_symlink(dir / "outside.replay", playing.Path());
    playing.Append(Record{});
    EXPECT_FALSE(playing.Open());
    std::ifstream in(dir / "outside.replay");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), outside);
}

// The running number goes on past six digits, so the newest stays the highest: trimming keeps it and
// "Copy last replay" names it.
TEST(Replay_Store, TheNumberNeverWraps) {
    Temp_Dir dir;
    // Made by hand, because the next number is taken from the names in the directory and counting
    // up to here would need a million replays.
    std::ofstream(dir / "999999-stage-004.replay") << Replay::Header_Text(Sample_Header());
    std::ofstream(dir / "999998-stage-003.replay") << Replay::Header_Text(Sample_Header());
    Replay::Header h = Sample_Header();
    h.stage = 4;
    Replay::Writer w = Replay::Writer::Create(dir.Path(), h);
    ASSERT_TRUE(w.Open()) << w.Error();
    // As text "1000000" sorts before "999999", so the order has to go by the number's value.
    // Sorted as text, the newest replay would be the first one trimmed.
    EXPECT_EQ(w.Path().filename(), "1000000-stage-005.replay");
    EXPECT_EQ(w.Number(), 1'000'000);
    EXPECT_EQ(Replay::Prune(dir.Path(), 2), 1);
    EXPECT_FALSE(std::filesystem::exists(dir / "999998-stage-003.replay"));
    EXPECT_EQ(Replay::Last(dir.Path()), w.Path());
    EXPECT_EQ(Replay::Number_Of("12345678-stage-201.replay"), 12'345'678);
    // Names that come close but are no replay: five digits, no stage digits, a letter in front, an
    // extra ending and a sixteen-digit number. The answer for these is -1, which no real number
    // can be.
    for (const char* other : {"12345-stage-001.replay", "1234567-stage-.replay", "x00001-stage-001.replay",
                              "000001-stage-001.replay.bak", "0000000000000001-stage-001.replay"})
        EXPECT_EQ(Replay::Number_Of(other), -1) << other;
}

TEST(Replay_Store, AReplayThatIsNoLongerAFileStopsItsWriterWithASentence) {
    Temp_Dir dir;
    Replay::Writer w = Replay::Writer::Create(dir.Path(), Sample_Header());
    ASSERT_TRUE(w.Open());
    std::filesystem::remove(w.Path());
    // Opening a FIFO for writing normally waits for a reader, and there is none here. An Append
    // that did so would hang the test instead of failing it.
    ASSERT_EQ(mkfifo(w.Path().c_str(), 0644), 0);
    w.Append(Record{});
    EXPECT_FALSE(w.Open());
    EXPECT_NE(w.Error().find("a FIFO"), std::string::npos) << w.Error();

    // A directory that cannot be made: the writer says why from the start.
    std::ofstream(dir / "file") << "x";
    // The parent is a regular file, so no folder can be made beneath it. Create still returns a
    // writer, one that is closed and carries its error, and Last gives no path instead of
    // throwing.
    Replay::Writer none = Replay::Writer::Create(dir / "file" / "replays", Sample_Header());
    EXPECT_FALSE(none.Open());
    EXPECT_FALSE(none.Error().empty());
    EXPECT_FALSE(Replay::Last(dir / "file" / "replays"));
}

TEST(Replay_Store, AResumedReplayGoesOnFromTheMatchKeptAndLosesWhatCameAfter) {
    Temp_Dir dir;
    Replay::Writer w = Replay::Writer::Create(dir.Path(), Sample_Header());
    auto kept = [](std::int64_t frame, std::uint64_t hash) {
        Record r;
        r.kind = Record::Kind::Kept;
        r.frame = frame;
        r.hash = hash;
        return r;
    };
    Record input;
    // The file becomes input 10, kept 0xaaaa at 20, input 30, kept 0xbbbb at 40 and two inputs at
    // 50. Resuming from 0xaaaa keeps the first two lines and cuts four.
    input.frame = 10;
    w.Append(input);
    w.Append(kept(20, 0xaaaa));
    input.frame = 30;
    w.Append(input);
    w.Append(kept(40, 0xbbbb));
    input.frame = 50; // played after the last keep: the game that resumes has not played it
    w.Append(input);
    w.Append(input);

    std::int64_t frame = 0;
    Replay::Writer resumed = Replay::Writer::Resume(w.Path(), 0xaaaa, &frame);
    ASSERT_TRUE(resumed.Open()) << resumed.Error();
    // The out parameter receives the frame of the kept record, which is where the resumed game
    // goes on counting.
    EXPECT_EQ(frame, 20);
    Record r;
    r.kind = Record::Kind::Resume;
    r.frame = 20;
    r.hash = 0xaaaa;
    resumed.Append(r);
    std::ifstream in(w.Path());
    std::stringstream text;
    text << in.rdbuf();
    const Replay::File f = Replay::Parse(text.str());
    // Two records left by the cut and the resume just appended make three; a later match such as
    // 0xbbbb is gone.
    ASSERT_EQ(f.records.size(), 3u);
    EXPECT_EQ(f.records[1].kind, Record::Kind::Kept);
    EXPECT_EQ(f.records[2].kind, Record::Kind::Resume);

    // A hash that was never written: the writer stays closed with a reason, as it does for a file
    // that does not exist.
    const Replay::Writer none = Replay::Writer::Resume(w.Path(), 0xcccc);
    EXPECT_FALSE(none.Open());
    EXPECT_NE(none.Error().find("does not hold the match resumed"), std::string::npos) << none.Error();
    EXPECT_FALSE(Replay::Writer::Resume(dir / "gone.replay", 0xaaaa).Open());
}
