/*
 * Checks the values of stage and monster rows that have already been read, and throws a
 * Table_Error at the first one it refuses. Check_Playable turns away empty tables, then passes
 * each stage row to Check_Stage and each monster row to Check_Kind, with a Row_Context that places
 * the fault in its table. Both tables must be filled beforehand, since stage rows are measured
 * against the number of monster kinds. The data is only read, never corrected.
 */
#include "data/Table_Check.h"

#include <algorithm>
#include <string>
#include <vector>

#include "data/GM_DataLoad.h"
#include "data/Table_Reader.h"

namespace {

// Both the test in Is_Known_Skill and the list printed in the error come from this array, so they
// cannot disagree.
constexpr int Known_Skills[] = {-1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 12, 14, 15};
// Skills 2 and 15 drop their cells into that many different columns, and the board has seven.
constexpr int Board_Columns = 7;
constexpr int Monster_Slots = 3;

std::string Joined(const std::vector<int>& list) {
    std::string s;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i) s += '/';
        s += std::to_string(list[i]);
    }
    return s;
}

std::string Entries(std::size_t n) {
    return std::to_string(n) + (n == 1 ? " entry" : " entries");
}

std::string Known_Skill_List() {
    std::string s;
    for (int k : Known_Skills) {
        if (!s.empty()) s += ", ";
        s += std::to_string(k);
    }
    return s;
}

// Borrows the resource name and the column names, and is built afresh for each row. The column
// given to Fail indexes names directly, so it must be a valid position in that table's column
// array.
struct Row_Context {
    std::string_view resource;
    int line;
    const std::string_view* names;

    [[noreturn]] void Fail(std::size_t column, const std::string& text, const std::string& problem) const {
        throw Table_Error(Table_Message(resource, line, column, names[column], text, problem));
    }
};

void Check_Stage(const GM_DataLoad::Stage_Property& s, const Row_Context& at, std::size_t kinds) {
    if (s.Tile_Monster_Number < 1 || s.Tile_Monster_Number > Monster_Slots)
        at.Fail(1, std::to_string(s.Tile_Monster_Number), "is not 1, 2 or 3 (the monster slots of a stage)");
    // Only a surplus is refused: with 3 kinds, a list of 2 or 3 entries passes and one of 4 fails.
    if (s.Tile_Probability.size() > kinds)
        at.Fail(2, Joined(s.Tile_Probability),
                "has " + Entries(s.Tile_Probability.size()) + ", but the monster table has " +
                    std::to_string(kinds) + (kinds == 1 ? " kind" : " kinds"));
    // Zero passes here and for the time limit below; only negative values are refused.
    if (s.StageTile_BasicLife < 0) at.Fail(4, std::to_string(s.StageTile_BasicLife), "is a negative life");
    if (s.Limit_ControlTime < 0) at.Fail(5, std::to_string(s.Limit_ControlTime), "is a negative time limit");
}

void Check_Kind(const GM_DataLoad::Tile_Property& k, const Row_Context& at) {
    if (k.Life_Max < 0) at.Fail(1, std::to_string(k.Life_Max), "is a negative life");
    for (int skill : k.Skill_Idx)
        if (!Is_Known_Skill(skill))
            at.Fail(2, Joined(k.Skill_Idx),
                    "holds " + std::to_string(skill) + ", which is no skill (the skills are " +
                        Known_Skill_List() + ")");
    auto lengths_differ = [&k](std::size_t n) {
        return "has " + Entries(n) + ", but Skill_Idx has " + std::to_string(k.Skill_Idx.size());
    };
    // Entry i of Skill_Power and of Skill_Turn_Max belongs to entry i of Skill_Idx. The sizes must
    // be compared before the last loop, which indexes Skill_Power by positions in Skill_Idx and
    // would otherwise read past a shorter list.
    if (k.Skill_Power.size() != k.Skill_Idx.size())
        at.Fail(3, Joined(k.Skill_Power), lengths_differ(k.Skill_Power.size()));
    if (k.Skill_Turn_Max.size() != k.Skill_Idx.size())
        at.Fail(4, Joined(k.Skill_Turn_Max), lengths_differ(k.Skill_Turn_Max.size()));
    // A negative power would take cells away or lower a life without the monster ever dying of it.
    for (int power : k.Skill_Power)
        if (power < 0)
            at.Fail(3, Joined(k.Skill_Power), "holds " + std::to_string(power) + ", a negative power");
    for (int turns : k.Skill_Turn_Max)
        if (turns < 0)
            at.Fail(4, Joined(k.Skill_Turn_Max),
                    "holds " + std::to_string(turns) + ", a negative number of turns");
    // The upper limit depends on the paired skill. With Skill_Idx 1/2 and Skill_Power 9/8, the 9
    // passes because skill 1 has no limit here, while the 8 is refused because skill 2 may not
    // exceed 7.
    for (std::size_t i = 0; i < k.Skill_Idx.size(); ++i) {
        int skill = k.Skill_Idx[i];
        if ((skill == 2 || skill == 15) && k.Skill_Power[i] > Board_Columns)
            at.Fail(3, Joined(k.Skill_Power),
                    "gives skill " + std::to_string(skill) + " the power " +
                        std::to_string(k.Skill_Power[i]) + ", more than the " +
                        std::to_string(Board_Columns) + " columns it drops into");
    }
}

} // namespace

bool Is_Known_Skill(int number) {
    return std::find(std::begin(Known_Skills), std::end(Known_Skills), number) != std::end(Known_Skills);
}

// Emptiness is tested first because the loops below would accept an empty table without a word.
void Check_Playable(const GM_DataLoad& data) {
    if (data.Stage_PropertyList.empty())
        throw Table_Error(std::string(Stage_Table_Resource) + ": the table has no rows");
    if (data.Tile_PropertyList.empty())
        throw Table_Error(std::string(Tile_Table_Resource) + ": the table has no rows");
    for (std::size_t i = 0; i < data.Stage_PropertyList.size(); ++i)
        Check_Stage(data.Stage_PropertyList[i],
                    {Stage_Table_Resource, data.Stage_Line(i), Stage_Property_Columns.data()},
                    data.Tile_PropertyList.size());
    for (std::size_t i = 0; i < data.Tile_PropertyList.size(); ++i)
        Check_Kind(data.Tile_PropertyList[i],
                   {Tile_Table_Resource, data.Tile_Line(i), Tile_Property_Columns.data()});
}
