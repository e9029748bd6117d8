// The format of the design tables: which lines become rows, how cells are read, and what a broken cell
// says. Each case is a small stage table; the monster table beside it is a fixed good one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Log.h"
#include "data/GM_DataLoad.h"
#include "platform/Resources.h"
#include "rules/Table_Reader.h"

namespace {

// Seven columns, numbered from 1 in the messages. The header ends in a line feed, so rows are
// simply appended.
const std::string Stage_Header = "StageTile_Idx\tTile_Monster_Number\tTile_Probability\tTile_Idx\t"
                                 "StageTile_BasicLife\tLimit_ControlTime\tMap_Property\n";
// Three kinds, with lists of one and of two entries. Tests that expect a good load count these
// three rows to see that the monster table was read as well.
const std::string Good_Kinds = "Idx\tLife_Max\tSkill_Idx\tSkill_Power\tSkill_Turn_Max\n"
                               "0\t6\t1/5\t2/6\t4/6\n"
                               "1\t10\t3\t2\t5\n"
                               "2\t14\t0\t1\t7\n";

// Puts both texts in place of the files. The root does not exist, so nothing can come from the
// disk, and a test that is only about stages can leave out the second argument.
host::Resources With_Tables(const std::string& stages, const std::string& kinds = Good_Kinds) {
    host::Resources r("/nonexistent");
    r.Override_Text(std::string(Stage_Table_Resource), stages);
    r.Override_Text(std::string(Tile_Table_Resource), kinds);
    return r;
}

// Row n of a test table: stage number n, its life 10 + n, so that a test can tell which rows it got.
std::string Stage_Row(int n) {
    // Ends in a line feed because the loader drops a last line without one; the cases about such a
    // line write it out by hand.
    return std::to_string(n) + "\t1\t100000\t0\t" + std::to_string(10 + n) + "\t9\t8\n";
}

// The label is printed when a case fails, as the table text alone does not say what the case is
// about.
struct Rows_Case {
    const char* what;
    std::string text;
    std::vector<int> lives; // StageTile_BasicLife of each row read, in order
};

class Table_Rows : public ::testing::TestWithParam<Rows_Case> {};

TEST_P(Table_Rows, LoadTheRowsTheFormatSays) {
    const Rows_Case& c = GetParam();
    // Some cases make the load warn about a last line without a line feed, so the capture has to
    // exist before the load starts.
    host::Log::Capture quiet;
    GM_DataLoad data;
    // Only the format is applied here, without Check_Playable, so a table with no rows loads
    // without an error.
    data.AssetDataLoad(With_Tables(c.text));
    std::vector<int> lives;
    for (const auto& row : data.Stage_PropertyList)
        lives.push_back(row.StageTile_BasicLife);
    // Comparing the lives, not just their number, shows which rows were read and in which order.
    EXPECT_EQ(lives, c.lives) << c.what;
    // A stage table that ends early must not keep the monster table from being read.
    EXPECT_EQ(data.Tile_PropertyList.size(), 3u) << c.what;
}

// Puts a carriage return before every line feed, so "a\nb" becomes "a\r\nb". Both arms of the
// conditional build a string because they need a common type.
std::string Crlf(std::string s) {
    std::string out;
    for (char ch : s)
        out += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
    return out;
}

// The first line is dropped unread, so Stage_Row(9) followed by Stage_Row(1) gives only the life
// 11. An empty line or an empty first cell ends the table without an error, and later lines are
// not parsed: the garbage line would throw if it were reached.
INSTANTIATE_TEST_SUITE_P(
    Cases, Table_Rows,
    ::testing::Values(
        Rows_Case{"three rows and the final line feed",
                  Stage_Header + Stage_Row(1) + Stage_Row(2) + Stage_Row(3),
                  {11, 12, 13}},
        Rows_Case{"without the final line feed the last row is lost",
                  Stage_Header + Stage_Row(1) + Stage_Row(2) + "3\t1\t100000\t0\t13\t9\t8",
                  {11, 12}},
        Rows_Case{"no line feed at all", "1\t1\t100000\t0\t11\t9\t8", {}},
        Rows_Case{
            "the header and one row without its line feed", Stage_Header + "1\t1\t100000\t0\t11\t9\t8", {}},
        Rows_Case{"an empty line ends the table", Stage_Header + Stage_Row(1) + "\n" + Stage_Row(2), {11}},
        Rows_Case{"an empty first cell ends the table",
                  Stage_Header + Stage_Row(1) + "\t1\t1\t1\t1\t1\t1\n" + Stage_Row(2) +
                      "garbage that is never read\n",
                  {11}},
        Rows_Case{"a header of valid numbers is not a row", Stage_Row(9) + Stage_Row(1), {11}},
        Rows_Case{"an eighth cell, a note, is ignored",
                  Stage_Header + "1\t1\t100000\t0\t11\t9\t8\tthe first stage\textra\n",
                  {11}},
        Rows_Case{"carriage returns before the line feeds",
                  Crlf(Stage_Header + Stage_Row(1) + Stage_Row(2)),
                  {11, 12}},
        Rows_Case{"white space and signs around the numbers",
                  Stage_Header + " 1 \t+1\t 100000 \t-0\t 11\t9 \t8\n",
                  {11}}));

// The last two stage cells are the ends of the 32-bit range, and both must be read exactly;
// 2147483648, one more than the largest, is refused in the cases for Bad_Table. These rows could
// not be played, which does not matter to the loader.
TEST(Table_Cells, ListsAndIntsReadTheirValues) {
    GM_DataLoad data;
    data.AssetDataLoad(
        With_Tables(Stage_Header + "7\t3\t30000/ 60000 /100000\t0/1/2\t-5\t2147483647\t-2147483648\n",
                    "Idx\tLife_Max\tSkill_Idx\tSkill_Power\tSkill_Turn_Max\n"
                    "4\t6\t-1\t0\t0\n"));
    ASSERT_EQ(data.Stage_PropertyList.size(), 1u);
    const GM_DataLoad::Stage_Property& s = data.Stage_PropertyList[0];
    EXPECT_EQ(s.StageTile_Idx, 7);
    EXPECT_EQ(s.Tile_Monster_Number, 3);
    EXPECT_EQ(s.Tile_Probability, (std::vector<int>{30000, 60000, 100000}));
    EXPECT_EQ(s.Tile_Idx, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(s.StageTile_BasicLife, -5); // the format allows it; the playability check does not
    EXPECT_EQ(s.Limit_ControlTime, 2147483647);
    // The literal 2147483648 does not fit an int, so the negated value has a wider type; the
    // comparison is still by value.
    EXPECT_EQ(s.Map_Property, -2147483648);
    ASSERT_EQ(data.Tile_PropertyList.size(), 1u);
    const GM_DataLoad::Tile_Property& k = data.Tile_PropertyList[0];
    EXPECT_EQ(k.Idx, 4);
    EXPECT_EQ(k.Life_Max, 6);
    EXPECT_EQ(k.Skill_Idx, std::vector<int>{-1});
    EXPECT_EQ(k.Skill_Power, std::vector<int>{0});
    EXPECT_EQ(k.Skill_Turn_Max, std::vector<int>{0});
}

// A cell without a slash is a list of one entry, not a fault and not an empty list.
TEST(Table_Cells, ASingleEntryListHasOneEntry) {
    GM_DataLoad data;
    data.AssetDataLoad(With_Tables(Stage_Header + Stage_Row(1)));
    ASSERT_EQ(data.Stage_PropertyList.size(), 1u);
    EXPECT_EQ(data.Stage_PropertyList[0].Tile_Probability, std::vector<int>{100000});
}

// The message is compared as a whole, so a change to the wording in the loader has to be made here
// too.
struct Bad_Case {
    std::string stages;
    std::string kinds;
    std::string message;
};

class Bad_Table : public ::testing::TestWithParam<Bad_Case> {};

TEST_P(Bad_Table, NamesTheResourceLineColumnAndText) {
    const Bad_Case& c = GetParam();
    GM_DataLoad data;
    try {
        data.AssetDataLoad(With_Tables(c.stages, c.kinds));
        // Reached only when the load did not throw; the expected message tells which case it was.
        FAIL() << "loaded without an error; expected: " << c.message;
    } catch (const Table_Error& e) {
        EXPECT_EQ(std::string(e.what()), c.message);
    }
}

// Ten good rows, so that the bad one is line 12 of the file.
std::string Ten_Rows() {
    std::string s = Stage_Header;
    for (int n = 1; n <= 10; ++n)
        s += Stage_Row(n);
    return s;
}

// The cases that break the monster table pair it with a good stage table, because the stage table
// is read first and a fault there would hide theirs.
const std::string Kind_Header = "Idx\tLife_Max\tSkill_Idx\tSkill_Power\tSkill_Turn_Max\n";

// An empty cell and a missing one are different faults: an empty sixth cell is reported as '' in
// column 6, while a row of six cells is reported at column 7, the first it lacks. A list may not
// have an empty entry, so both '5/' and '2//6' are refused. An unprintable byte is shown as an
// escape, '8\x01'.
INSTANTIATE_TEST_SUITE_P(
    Cases, Bad_Table,
    ::testing::Values(
        Bad_Case{Ten_Rows() + "11\t2\t5/\t0\t12\t9\t8\n", Good_Kinds,
                 "Data/Stage_Property line 12, column 3 (Tile_Probability): '5/' is not a list of integers"},
        Bad_Case{Stage_Header + "1\t1\t\t0\t11\t9\t8\n", Good_Kinds,
                 "Data/Stage_Property line 2, column 3 (Tile_Probability): '' is not a list of integers"},
        Bad_Case{Stage_Header + "1\t1\t100000\t0/x\t11\t9\t8\n", Good_Kinds,
                 "Data/Stage_Property line 2, column 4 (Tile_Idx): '0/x' is not a list of integers"},
        Bad_Case{Stage_Header + "1\tone\t100000\t0\t11\t9\t8\n", Good_Kinds,
                 "Data/Stage_Property line 2, column 2 (Tile_Monster_Number): 'one' is not an integer"},
        Bad_Case{Stage_Header + "1\t1\t100000\t0\t1.5\t9\t8\n", Good_Kinds,
                 "Data/Stage_Property line 2, column 5 (StageTile_BasicLife): '1.5' is not an integer"},
        Bad_Case{Stage_Header + "1\t1\t100000\t0\t11\t\t8\n", Good_Kinds,
                 "Data/Stage_Property line 2, column 6 (Limit_ControlTime): '' is not an integer"},
        Bad_Case{Stage_Header + "1\t1\t100000\t0\t11\t9\t2147483648\n", Good_Kinds,
                 "Data/Stage_Property line 2, column 7 (Map_Property): '2147483648' is out of the range of a "
                 "32-bit integer"},
        Bad_Case{Stage_Header + "1\t1\t100000\t0\t11\t9\n", Good_Kinds,
                 "Data/Stage_Property line 2, column 7 (Map_Property): missing, the row has 6 of 7 cells"},
        Bad_Case{Stage_Header + "1 2\t1\t100000\t0\t11\t9\t8\n", Good_Kinds,
                 "Data/Stage_Property line 2, column 1 (StageTile_Idx): '1 2' is not an integer"},
        Bad_Case{Stage_Header + "1\t1\t100000\t0\t11\t9\t8\x01\n", Good_Kinds,
                 "Data/Stage_Property line 2, column 7 (Map_Property): '8\\x01' is not an integer"},
        Bad_Case{Stage_Header + Stage_Row(1), Kind_Header + "0\t6\t1/5\t2//6\t4/6\n",
                 "Data/Tile_Property line 2, column 4 (Skill_Power): '2//6' is not a list of integers"},
        Bad_Case{Stage_Header + Stage_Row(1), Kind_Header + "0\t6\t1/5\n",
                 "Data/Tile_Property line 2, column 4 (Skill_Power): missing, the row has 3 of 5 cells"}));

// Rows are stored as they are read, so the two before the bad line stay in the list after the
// throw. The monster table comes second and is not reached, so a caller that catches the error
// holds partly filled data.
TEST(Bad_Table, KeepsTheRowsBeforeTheBadLineAndSkipsTheMonsterTable) {
    GM_DataLoad data;
    EXPECT_THROW(data.AssetDataLoad(With_Tables(Stage_Header + Stage_Row(1) + Stage_Row(2) + "x\n")),
                 Table_Error);
    EXPECT_EQ(data.Stage_PropertyList.size(), 2u);
    EXPECT_TRUE(data.Tile_PropertyList.empty());
}

// Neither table exists, and the stage table is the one named because it is read first. The path in
// the message is the root, then data, then the table's name with the ending .tsv.
TEST(Bad_Table, AMissingTableNamesItsFile) {
    host::Resources r("/nonexistent/assets");
    GM_DataLoad data;
    try {
        data.AssetDataLoad(r);
        FAIL() << "loaded without tables";
    } catch (const Table_Error& e) {
        EXPECT_EQ(std::string(e.what()), "Data/Stage_Property: the table is missing (no file "
                                         "/nonexistent/assets/data/Stage_Property.tsv)");
    }
}

TEST(Bad_Table, ALastRowWithoutLineFeedIsReportedAsAWarning) {
    host::Log::Capture log;
    GM_DataLoad data;
    data.AssetDataLoad(With_Tables(Stage_Header + Stage_Row(1) + "2\t1\t100000\t0\t12\t9\t8"));
    EXPECT_EQ(data.Stage_PropertyList.size(), 1u);
    EXPECT_EQ(log.Count("Data/Stage_Property line 3: the last line has no line feed and is not read"), 1u);
}

} // namespace
