/*
 * Goes through the loaded tables and throws a Table_Error at the first value outside the bounds,
 * stage rows before monster rows. Each row is checked together with a Row_Context, which lets the
 * small Need_ helpers name the resource, line and column at fault. Column numbers are positions in
 * the column name arrays, so they must follow the order in which the reader fills the fields.
 * Skills_Playable checks loose skill lists instead and answers yes or no without a message. Limits
 * on a skill's power come from the skill table, the others from Table_Bounds.
 */
#include "rules/Table_Check.h"

#include <string>
#include <vector>

#include "rules/Skill_Table.h"
#include "rules/Table_Reader.h"
#include "rules/Tables.h"

namespace {

using namespace Table_Bounds;

// Writes a list the way a table cell holds it, 5/12/40. The text is rebuilt from the parsed
// numbers, so spaces or plus signs from the file do not show up in the message.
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

// "-1, 0, 1, ...": no skill, then every skill's number.
std::string Known_Skill_List() {
    std::string s = "-1";
    for (const Rules::Skill_Row& row : Rules::Skill_Rows())
        s += ", " + std::to_string(row.Number);
    return s;
}

// Where a row came from. It owns nothing: the resource text and the array of column names must
// outlive it. The names are indexed without a check, so a column must be below the table's number
// of columns.
struct Row_Context {
    std::string_view resource;
    int line;
    const std::string_view* names;

    // Never returns, and the checks rely on that: code after a failed test may assume the value
    // was good. The column counts from 0 here and is shown from 1.
    [[noreturn]] void Fail(std::size_t column, const std::string& text, const std::string& problem) const {
        throw Table_Error(Table_Message(resource, line, column, names[column], text, problem));
    }
};

std::string Range(int lo, int hi) {
    return std::to_string(lo) + " to " + std::to_string(hi);
}

// A single value inside lo .. hi, or the row is refused with the bound and what it bounds.
void Need_Within(const Row_Context& at, std::size_t column, int value, int lo, int hi,
                 const std::string& what) {
    if (value < lo || value > hi)
        at.Fail(column, std::to_string(value), "is outside " + Range(lo, hi) + " (" + what + ")");
}

// Every entry of a list inside lo .. hi.
void Need_Entries_Within(const Row_Context& at, std::size_t column, const std::vector<int>& list, int lo,
                         int hi, const std::string& what) {
    // Stops at the first bad entry but shows the whole list, so that the cell can be found in the
    // table.
    for (int v : list)
        if (v < lo || v > hi)
            at.Fail(column, Joined(list),
                    "holds " + std::to_string(v) + ", outside " + Range(lo, hi) + " (" + what + ")");
}

// Only the upper limit is checked here; a shorter or empty list passes.
void Need_Length_At_Most(const Row_Context& at, std::size_t column, const std::vector<int>& list,
                         std::size_t most, const std::string& what) {
    if (list.size() > most)
        at.Fail(column, Joined(list),
                "has " + Entries(list.size()) + ", more than the " + std::to_string(most) + " " + what);
}

// `kinds` is the number of rows in the monster table, so that table must be loaded before any
// stage is checked.
void Check_Stage(const Game_Tables::Stage_Property& s, const Row_Context& at, std::size_t kinds) {
    Need_Within(at, 0, s.StageTile_Idx, 0, Max_Stages, "a stage number");
    if (s.Tile_Monster_Number < 1 || s.Tile_Monster_Number > Monster_Slots)
        at.Fail(1, std::to_string(s.Tile_Monster_Number), "is not 1, 2 or 3 (the monster slots of a stage)");
    // A shorter list passes. With two rows in the monster table, a list of three thresholds is
    // refused.
    if (s.Tile_Probability.size() > kinds)
        at.Fail(2, Joined(s.Tile_Probability),
                "has " + Entries(s.Tile_Probability.size()) + ", but the monster table has " +
                    std::to_string(kinds) + (kinds == 1 ? " kind" : " kinds"));
    Need_Entries_Within(at, 2, s.Tile_Probability, 0, Max_Probability, "thresholds in 1/100000");
    Need_Length_At_Most(at, 3, s.Tile_Idx, Monster_Slots, "monster slots of a stage");
    Need_Entries_Within(at, 3, s.Tile_Idx, 0, Max_Kinds - 1, "the monster kinds");
    // Tested ahead of the range so that a negative life gets its own wording; the range below
    // would refuse it too, with a message about bounds. The time limit is handled the same way.
    if (s.StageTile_BasicLife < 0) at.Fail(4, std::to_string(s.StageTile_BasicLife), "is a negative life");
    Need_Within(at, 4, s.StageTile_BasicLife, 0, Max_Life, "the life of a monster");
    if (s.Limit_ControlTime < 0) at.Fail(5, std::to_string(s.Limit_ControlTime), "is a negative time limit");
    Need_Within(at, 5, s.Limit_ControlTime, 0, Max_Control_Time, "seconds to place a piece");
    Need_Within(at, 6, s.Map_Property, 0, Layout_Count - 1, "the board layouts");
}

// The order matters: the skill numbers are checked first, then that the three lists are equally
// long, and only then are powers matched to skills by position.
void Check_Kind(const Game_Tables::Tile_Property& k, const Row_Context& at) {
    Need_Within(at, 0, k.Idx, 0, Max_Kinds - 1, "the monster kinds");
    if (k.Life_Max < 0) at.Fail(1, std::to_string(k.Life_Max), "is a negative life");
    Need_Within(at, 1, k.Life_Max, 0, Max_Life, "the life of a monster");
    Need_Length_At_Most(at, 2, k.Skill_Idx, Max_Skills, "skills a monster may have");
    for (int skill : k.Skill_Idx)
        if (!Is_Known_Skill(skill))
            at.Fail(2, Joined(k.Skill_Idx),
                    "holds " + std::to_string(skill) + ", which is no skill (the skills are " +
                        Known_Skill_List() + ")");
    auto lengths_differ = [&k](std::size_t n) {
        return "has " + Entries(n) + ", but Skill_Idx has " + std::to_string(k.Skill_Idx.size());
    };
    // The last loop of this function reads Skill_Power with an index of Skill_Idx; without this
    // test a short power list would be read past its end.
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
    // Negative counts were refused just above, so only the upper limit can fail here.
    Need_Entries_Within(at, 4, k.Skill_Turn_Max, 0, Max_Skill_Turns, "monster turns before a skill fires");
    for (std::size_t i = 0; i < k.Skill_Idx.size(); ++i) {
        // Unknown numbers were refused above, so a missing row can only mean -1, no skill, and the
        // entry is passed over.
        const Rules::Skill_Row* row = Rules::Skill_Of(k.Skill_Idx[i]);
        if (!row || k.Skill_Power[i] <= row->Most_Power) continue;
        std::string why = row->Too_Much;
        // Too_Much must contain "%d", which is replaced by the limit. Without it find gives npos
        // and replace throws std::out_of_range instead of the Table_Error.
        why.replace(why.find("%d"), 2, std::to_string(row->Most_Power));
        at.Fail(3, Joined(k.Skill_Power),
                "gives skill " + std::to_string(row->Number) + " the power " +
                    std::to_string(k.Skill_Power[i]) + ", " + why);
    }
}

} // namespace

// A number without a row, such as an unknown one, gets the number of board cells, 91, as its
// limit.
int Max_Skill_Power(int number) {
    const Rules::Skill_Row* row = Rules::Skill_Of(number);
    return row ? row->Most_Power : Board_Cells;
}

bool Skills_Playable(const std::vector<int>& skills, const std::vector<int>& powers,
                     const std::vector<int>& turns) {
    // The lengths come first because the loop reads all three lists with one index. Three empty
    // lists pass.
    if (skills.size() > static_cast<std::size_t>(Max_Skills) || powers.size() != skills.size() ||
        turns.size() != skills.size())
        return false;
    for (std::size_t i = 0; i < skills.size(); ++i)
        if (!Is_Known_Skill(skills[i]) || powers[i] < 0 || powers[i] > Max_Skill_Power(skills[i]) ||
            turns[i] < 0 || turns[i] > Max_Skill_Turns)
            return false;
    return true;
}

// -1 is accepted before the skill table is asked, so it needs no row there.
bool Is_Known_Skill(int number) {
    return number == -1 || Rules::Skill_Of(number) != nullptr;
}

// Expects both tables to be read already. Empty tables are refused first, without a line number
// since there is no row to point at. Each row's line comes from the tables themselves, because its
// index is not its line: the header, for one, shifts it.
void Check_Playable(const Game_Tables& data) {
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
