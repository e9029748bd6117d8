// Rows that the format lets through but no stage could be played with are refused at start-up, and the
// tables shipped with the game pass that check and hold the first curve.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <sys/stat.h>

#include "data/GM_DataLoad.h"
#include "platform/Resources.h"
#include "rules/Fill.h"
#include "rules/Table_Check.h"
#include "rules/Table_Reader.h"
#include "support/Temp_Dir.h"

namespace {

namespace fs = std::filesystem;

const std::string Stage_Header = "StageTile_Idx\tTile_Monster_Number\tTile_Probability\tTile_Idx\t"
                                 "StageTile_BasicLife\tLimit_ControlTime\tMap_Property\n";
// Ends in a line feed so that rows can be appended to it. On its own it is a table without rows,
// which is a fault of its own.
const std::string Kind_Header = "Idx\tLife_Max\tSkill_Idx\tSkill_Power\tSkill_Turn_Max\n";
// Two thresholds, so this row needs a monster table of at least two kinds; more kinds than
// thresholds are accepted.
const std::string Good_Stage = "1\t2\t50000/100000\t0\t11\t9\t8\n";
// One threshold, so this row passes beside a monster table of a single kind. The cases that break
// a lone monster row use it, because Good_Stage would bring in a second fault: two thresholds for
// one kind.
const std::string One_Kind_Stage = "1\t1\t100000\t0\t11\t9\t8\n";
const std::string Good_Kinds = Kind_Header + "0\t6\t1/5\t2/6\t4/6\n" + "1\t10\t2/15\t7/7\t5/5\n";

// Gives the message of the first fault, or nullopt when both tables load and can be played. Only
// Table_Error is turned into a result; another exception leaves the function and fails the test
// that called it.
std::optional<std::string> Check(const std::string& stages, const std::string& kinds) {
    // The root does not exist, so the tables can come only from the two overrides and not from
    // files on the machine that runs the tests.
    host::Resources r("/nonexistent");
    r.Override_Text(std::string(Stage_Table_Resource), stages);
    r.Override_Text(std::string(Tile_Table_Resource), kinds);
    // As the game loads them: the format first, then what it can play; the first fault's message.
    GM_DataLoad data;
    // Both steps share one handler, so a case whose text breaks the format by mistake returns the
    // format's message and fails the comparison, instead of passing for the wrong reason.
    try {
        data.AssetDataLoad(r);
        Check_Playable(data);
    } catch (const Table_Error& e) {
        return e.what();
    }
    return std::nullopt;
}

TEST(Playable_Rows, GoodTablesPass) {
    EXPECT_EQ(Check(Stage_Header + Good_Stage, Good_Kinds), std::nullopt);
}

// Two complete tables, headers included, and the whole message expected for them.
struct Unplayable_Case {
    std::string stages;
    std::string kinds;
    std::string message;
};

// GoogleTest finds this function through the namespace of its argument, so it has to stay in the
// same namespace as the struct. Without it a case would be printed as the raw bytes of its
// strings, which say nothing to a reader.
void PrintTo(const Unplayable_Case& c, std::ostream* os) {
    *os << c.message;
}

// Carries only the parameter. Both lists of cases, Cases and Bounds, run through the one test body
// below.
class Unplayable_Row : public ::testing::TestWithParam<Unplayable_Case> {};

TEST_P(Unplayable_Row, IsRefusedWithItsLineAndColumn) {
    const Unplayable_Case& c = GetParam();
    // The expected message is wrapped in an optional so that tables that pass by mistake, giving
    // nullopt, show up as an ordinary mismatch.
    EXPECT_EQ(Check(c.stages, c.kinds), std::optional<std::string>(c.message));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Unplayable_Row,
    ::testing::Values(
        Unplayable_Case{Stage_Header + Good_Stage + "2\t2\t30000/60000/100000\t0\t11\t9\t8\n", Good_Kinds,
                        "Data/Stage_Property line 3, column 3 (Tile_Probability): '30000/60000/100000' has 3 "
                        "entries, but the monster table has 2 kinds"},
        Unplayable_Case{
            Stage_Header + "1\t0\t100000\t0\t11\t9\t8\n", Good_Kinds,
            "Data/Stage_Property line 2, column 2 (Tile_Monster_Number): '0' is not 1, 2 or 3 (the "
            "monster slots of a stage)"},
        Unplayable_Case{
            Stage_Header + "1\t4\t100000\t0\t11\t9\t8\n", Good_Kinds,
            "Data/Stage_Property line 2, column 2 (Tile_Monster_Number): '4' is not 1, 2 or 3 (the "
            "monster slots of a stage)"},
        Unplayable_Case{
            Stage_Header + "1\t1\t100000\t0\t-1\t9\t8\n", Good_Kinds,
            "Data/Stage_Property line 2, column 5 (StageTile_BasicLife): '-1' is a negative life"},
        Unplayable_Case{
            Stage_Header + "1\t1\t100000\t0\t11\t-3\t8\n", Good_Kinds,
            "Data/Stage_Property line 2, column 6 (Limit_ControlTime): '-3' is a negative time limit"},
        Unplayable_Case{Stage_Header + One_Kind_Stage, Kind_Header + "0\t-6\t1\t2\t4\n",
                        "Data/Tile_Property line 2, column 2 (Life_Max): '-6' is a negative life"},
        Unplayable_Case{
            Stage_Header + Good_Stage, Good_Kinds + "2\t6\t1/9\t2/2\t4/4\n",
            "Data/Tile_Property line 4, column 3 (Skill_Idx): '1/9' holds 9, which is no skill (the "
            "skills are -1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 12, 14, 15)"},
        Unplayable_Case{
            Stage_Header + One_Kind_Stage, Kind_Header + "0\t6\t5/1\t-10/2\t4/6\n",
            "Data/Tile_Property line 2, column 4 (Skill_Power): '-10/2' holds -10, a negative power"},
        Unplayable_Case{Stage_Header + One_Kind_Stage, Kind_Header + "0\t6\t5/1\t10/2\t4/-6\n",
                        "Data/Tile_Property line 2, column 5 (Skill_Turn_Max): '4/-6' holds -6, a negative "
                        "number of turns"},
        Unplayable_Case{
            Stage_Header + One_Kind_Stage, Kind_Header + "0\t6\t1/5\t2\t4/6\n",
            "Data/Tile_Property line 2, column 4 (Skill_Power): '2' has 1 entry, but Skill_Idx has 2"},
        Unplayable_Case{Stage_Header + One_Kind_Stage, Kind_Header + "0\t6\t1/5\t2/6\t4/6/8\n",
                        "Data/Tile_Property line 2, column 5 (Skill_Turn_Max): '4/6/8' has 3 entries, but "
                        "Skill_Idx has 2"},
        Unplayable_Case{Stage_Header + One_Kind_Stage, Kind_Header + "0\t6\t1/2\t9/8\t4/6\n",
                        "Data/Tile_Property line 2, column 4 (Skill_Power): '9/8' gives skill 2 the power 8, "
                        "more than the 7 columns it drops into"},
        Unplayable_Case{
            Stage_Header + One_Kind_Stage, Kind_Header + "0\t6\t15\t8\t4\n",
            "Data/Tile_Property line 2, column 4 (Skill_Power): '8' gives skill 15 the power 8, more "
            "than the 7 columns it drops into"},
        Unplayable_Case{Stage_Header, Good_Kinds, "Data/Stage_Property: the table has no rows"},
        Unplayable_Case{Stage_Header + One_Kind_Stage, Kind_Header,
                        "Data/Tile_Property: the table has no rows"}));

// Each value has a bound a playable game stays inside; the message gives the line, the column and the
// bound.
INSTANTIATE_TEST_SUITE_P(
    Bounds, Unplayable_Row,
    ::testing::Values(
        // A life near the integer limit would overflow when the random part is added.
        Unplayable_Case{
            Stage_Header + "1\t1\t100000\t0\t2147483000\t9\t8\n", Good_Kinds,
            "Data/Stage_Property line 2, column 5 (StageTile_BasicLife): '2147483000' is outside 0 "
            "to 1000000 (the life of a monster)"},
        Unplayable_Case{
            Stage_Header + One_Kind_Stage, Kind_Header + "0\t2147483647\t1\t2\t4\n",
            "Data/Tile_Property line 2, column 2 (Life_Max): '2147483647' is outside 0 to 1000000 "
            "(the life of a monster)"},
        // Skill 6 falls cell after cell into one column: a huge power was a turn of billions of falls.
        Unplayable_Case{Stage_Header + One_Kind_Stage, Kind_Header + "0\t6\t6/1\t2000000000/2\t4/6\n",
                        "Data/Tile_Property line 2, column 4 (Skill_Power): '2000000000/2' gives skill 6 the "
                        "power 2000000000, more than its most, 13 (the rows of the column it stacks into)"},
        // A heal near the integer limit added past it.
        Unplayable_Case{Stage_Header + One_Kind_Stage, Kind_Header + "0\t6\t1/5\t2/2147483647\t4/6\n",
                        "Data/Tile_Property line 2, column 4 (Skill_Power): '2/2147483647' gives skill 5 the "
                        "power 2147483647, more than its most, 1000000 (the most life of a monster)"},
        Unplayable_Case{
            Stage_Header + One_Kind_Stage, Kind_Header + "0\t6\t1/7\t92/2\t4/6\n",
            "Data/Tile_Property line 2, column 4 (Skill_Power): '92/2' gives skill 1 the power 92, "
            "more than its most, 91 (the cells of the board)"},
        Unplayable_Case{
            Stage_Header + One_Kind_Stage, Kind_Header + "0\t6\t1/5\t2/6\t4/101\n",
            "Data/Tile_Property line 2, column 5 (Skill_Turn_Max): '4/101' holds 101, outside 0 to "
            "100 (monster turns before a skill fires)"},
        Unplayable_Case{Stage_Header + One_Kind_Stage,
                        Kind_Header + "0\t6\t1/1/1/1/1/1/1/1/1\t1/1/1/1/1/1/1/1/1\t1/1/1/1/1/1/1/1/1\n",
                        "Data/Tile_Property line 2, column 3 (Skill_Idx): '1/1/1/1/1/1/1/1/1' has 9 entries, "
                        "more than the 8 skills a monster may have"},
        Unplayable_Case{
            Stage_Header + One_Kind_Stage, Kind_Header + "3\t6\t1\t2\t4\n",
            "Data/Tile_Property line 2, column 1 (Idx): '3' is outside 0 to 2 (the monster kinds)"},
        Unplayable_Case{Stage_Header + "1\t1\t100000\t0\t11\t601\t8\n", Good_Kinds,
                        "Data/Stage_Property line 2, column 6 (Limit_ControlTime): '601' is outside 0 to 600 "
                        "(seconds to place a piece)"},
        Unplayable_Case{Stage_Header + "1\t1\t100000\t0\t11\t9\t19\n", Good_Kinds,
                        "Data/Stage_Property line 2, column 7 (Map_Property): '19' is outside 0 to 18 (the "
                        "board layouts)"},
        Unplayable_Case{
            Stage_Header + "1\t2\t50000/100001\t0\t11\t9\t8\n", Good_Kinds,
            "Data/Stage_Property line 2, column 3 (Tile_Probability): '50000/100001' holds 100001, "
            "outside 0 to 100000 (thresholds in 1/100000)"},
        Unplayable_Case{Stage_Header + "1\t1\t100000\t0/1/2/0\t11\t9\t8\n", Good_Kinds,
                        "Data/Stage_Property line 2, column 4 (Tile_Idx): '0/1/2/0' has 4 entries, more than "
                        "the 3 monster slots of a stage"},
        Unplayable_Case{Stage_Header + "-1\t1\t100000\t0\t11\t9\t8\n", Good_Kinds,
                        "Data/Stage_Property line 2, column 1 (StageTile_Idx): '-1' is outside 0 to 1000 (a "
                        "stage number)"},
        // A fourth kind would give its monsters the obstacle's code.
        Unplayable_Case{
            Stage_Header + Good_Stage, Good_Kinds + "2\t6\t1\t2\t4\n" + "3\t6\t1\t2\t4\n",
            "Data/Tile_Property line 5: row 4 is one too many: the board has shapes for 3 monster "
            "kinds (circle, triangle, square)"}));

TEST(Playable_Rows, ATableOfTooManyRowsIsRefusedAtTheFirstRowTooMany) {
    std::string stages = Stage_Header;
    // Twice the limit, so that the message shows whether the check names the first row too many or
    // the last one.
    for (int i = 0; i < 2000; ++i)
        stages += One_Kind_Stage;
    EXPECT_EQ(Check(stages, Good_Kinds),
              "Data/Stage_Property line 1002: row 1001 is one too many: the table may "
              "hold 1000 stages");
    stages = Stage_Header;
    // Exactly the limit passes, so the bound is inclusive. The count comes from the constant while
    // the message above spells out 1000, so changing the constant means changing that text too.
    for (int i = 0; i < Table_Bounds::Max_Stages; ++i)
        stages += One_Kind_Stage;
    EXPECT_EQ(Check(stages, Good_Kinds), std::nullopt);
}

// A FIFO in a table's place would block start-up forever; a table larger than any table is not read.
TEST(Playable_Rows, ATableThatIsNotARegularFileOfBoundedSizeIsASentence) {
    Temp_Dir dir;
    // The folder must exist before mkfifo and the output stream can create anything in it.
    fs::create_directories(dir / "data");
    // No process writes to this FIFO, so a plain open for reading would wait without end. The test
    // stops here if the FIFO cannot be made, since the load would then report a missing file
    // instead.
    ASSERT_EQ(::mkfifo((dir / "data" / "Stage_Property.tsv").c_str(), 0644), 0);
    // One byte over the limit, 4194305 bytes, the smallest size that must be refused. The stream
    // is a temporary, so it is flushed and closed at the end of this statement, before the load
    // looks at the file.
    std::ofstream(dir / "data" / "Tile_Property.tsv")
        << std::string(host::Resources::Max_Text_Bytes + 1, '1');
    host::Resources r(dir.Path());
    GM_DataLoad data;
    // Both files are bad, but the stage table is read first, so its fault is the one reported.
    try {
        data.AssetDataLoad(r);
        FAIL() << "read a FIFO";
    } catch (const Table_Error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Data/Stage_Property: " + (dir / "data" / "Stage_Property.tsv").string() +
                      " is a FIFO, not a regular file, so it is not read");
    }
    // An override takes the place of the file on disk. With a good stage table the second load
    // gets past the FIFO and reaches the oversized monster table.
    r.Override_Text(std::string(Stage_Table_Resource), Stage_Header + One_Kind_Stage);
    try {
        data.AssetDataLoad(r);
        FAIL() << "read a table of 4 MiB";
    } catch (const Table_Error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Data/Tile_Property: " + (dir / "data" / "Tile_Property.tsv").string() +
                      " is larger than 4194304 bytes");
    }
}

// The check has its own copies of the board's measures, and this test ties them to the rules:
// changing one side alone fails here. The life bound is multiplied as a long long, so the test
// itself cannot overflow; 3 times 1000000 is 3000000, against an int's 2147483647.
TEST(Playable_Rows, TheBoundsMatchTheBoard) {
    EXPECT_EQ(Table_Bounds::Layout_Count, Rules::Layout_Count);
    EXPECT_EQ(Table_Bounds::Board_Columns, Rules::Board_Width);
    EXPECT_EQ(Table_Bounds::Board_Rows, Rules::Board_Height);
    EXPECT_EQ(Table_Bounds::Board_Cells, Rules::Board_Cells);
    // The largest life and heal add up far inside an int.
    EXPECT_LT(3LL * Table_Bounds::Max_Life, static_cast<long long>(std::numeric_limits<int>::max()));
}

// The appended third kind gives skill 6 the power 9, within its 13 rows, and skill 1 the power 30,
// within the 91 cells. The limit of 7 belongs to skills that drop into separate columns, such as 2
// and 15.
TEST(Playable_Rows, PowerAbove7IsOnlyRefusedForTheColumnSkills) {
    // Skill 6 drops its power's worth of obstacles into one column and skill 1 takes that many cells:
    // large powers are hard, not broken.
    EXPECT_EQ(Check(Stage_Header + Good_Stage, Good_Kinds + "2\t6\t6/1\t9/30\t4/4\n"), std::nullopt);
}

// Reads the real asset files, so these tests also fail when someone edits the design tables out of
// the shape they describe.
class Shipped_Tables : public ::testing::Test {
protected:
    // Runs before every test of the fixture, so each starts from a fresh load. If the load throws,
    // GoogleTest reports the failure and does not run the test body.
    void SetUp() override {
        host::Resources r(host::Resources::Find_Asset_Root());
        data.Dataload(r);
    }
    GM_DataLoad data;
};

TEST_F(Shipped_Tables, ReachTheLastMilestoneWithThreeKindsOfTwoToFourSkills) {
    EXPECT_GE(data.Stage_PropertyList.size(), 201u);
    ASSERT_EQ(data.Tile_PropertyList.size(), 3u);
    for (const GM_DataLoad::Tile_Property& kind : data.Tile_PropertyList) {
        EXPECT_GE(kind.Skill_Idx.size(), 2u) << "kind " << kind.Idx;
        EXPECT_LE(kind.Skill_Idx.size(), 4u) << "kind " << kind.Idx;
        // The check accepts -1 in Skill_Idx, so this rule for the shipped kinds is held only by
        // this loop.
        for (int skill : kind.Skill_Idx)
            EXPECT_NE(skill, -1) << "kind " << kind.Idx;
    }
}

TEST_F(Shipped_Tables, StartGentleAndGrowHarder) {
    const auto& stages = data.Stage_PropertyList;
    // Stops the test when the table is short: front(), back() and stages[100] below have no bounds
    // check of their own.
    ASSERT_GE(stages.size(), 201u);
    EXPECT_EQ(stages.front().Tile_Monster_Number, 1);
    EXPECT_EQ(stages.front().Limit_ControlTime, 10);
    EXPECT_EQ(stages.back().Limit_ControlTime, 4);
    // The first starts below any real count and the second at 3, the most a stage may have, so the
    // loop can only raise the one and lower the other.
    int most_monsters_early = 0, fewest_monsters_late = 3;
    for (std::size_t i = 0; i < stages.size(); ++i) {
        const GM_DataLoad::Stage_Property& s = stages[i];
        // Row 0 is stage 1, so the numbers run without gaps or repeats.
        EXPECT_EQ(s.StageTile_Idx, static_cast<int>(i) + 1) << "stage row " << i;
        // The last row has no successor to compare with. Equal neighbours pass: the time to place
        // a piece may stay the same from one stage to the next but may not rise.
        if (i + 1 < stages.size()) {
            EXPECT_LE(stages[i + 1].Limit_ControlTime, s.Limit_ControlTime) << "stage row " << i;
        }
        EXPECT_GE(s.Limit_ControlTime, 4) << "stage row " << i;
        // The last threshold covers every draw, so that the kind is never chosen by the fallback.
        EXPECT_EQ(s.Tile_Probability.back(), 100000) << "stage row " << i;
        // Equal thresholds pass, as in 50000/50000/100000; a threshold lower than the one before
        // it fails.
        EXPECT_TRUE(std::is_sorted(s.Tile_Probability.begin(), s.Tile_Probability.end()))
            << "stage row " << i;
        // Rows 0 to 7 are stages 1 to 8, which must have a single monster.
        if (i < 8) most_monsters_early = std::max(most_monsters_early, s.Tile_Monster_Number);
        // Stages from 151 on, without those whose number is a multiple of 25: row 174 is stage 175
        // and is left out, so it may have fewer than 3 monsters.
        if (i >= 150 && (i + 1) % 25 != 0)
            fewest_monsters_late = std::min(fewest_monsters_late, s.Tile_Monster_Number);
    }
    EXPECT_EQ(most_monsters_early, 1);
    EXPECT_EQ(fewest_monsters_late, 3);
    // Life is compared at three points only, stage 1, stage 101 and the last; it may dip in
    // between.
    EXPECT_LT(stages.front().StageTile_BasicLife, stages[100].StageTile_BasicLife);
    EXPECT_LT(stages[100].StageTile_BasicLife, stages.back().StageTile_BasicLife);
}

TEST_F(Shipped_Tables, RememberTheLineOfEachRow) {
    EXPECT_EQ(data.Stage_Line(0), 2);
    EXPECT_EQ(data.Stage_Line(200), 202);
    EXPECT_EQ(data.Tile_Line(2), 4);
}

} // namespace
