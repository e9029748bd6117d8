// A stage's monsters drawn (see Monster_Draw.h). A draw past the last threshold falls back on kind 0,
// so a row whose thresholds stop short still gives a monster the table has.
#include "rules/Monster_Draw.h"

namespace Match_Rules {

int Monster_Kind(const std::vector<int>& thresholds, int r) {
    for (std::size_t i = 0; i < thresholds.size(); ++i)
        if (thresholds[i] >= r) return static_cast<int>(i);
    return 0;
}

void Draw_Monster(Monster_Slot& slot, const Game_Tables::Stage_Property& row, const Game_Tables& tables,
                  host::Random& random) {
    const auto kind = static_cast<std::size_t>(Monster_Kind(row.Tile_Probability, random.Range(0, 100000)));
    const Game_Tables::Tile_Property& k = tables.Tile_PropertyList.at(kind);
    slot.Life = random.Range(row.StageTile_BasicLife, row.StageTile_BasicLife + k.Life_Max);
    slot.Life_Max = slot.Life;
    slot.Skill = k.Skill_Idx;
    slot.Skill_Power = k.Skill_Power;
    slot.Skill_Turn = k.Skill_Turn_Max;
    slot.Type = static_cast<int>(kind) + 1;
    if (!slot.Skill.empty() && slot.Skill[0] != -1) {
        slot.Select_Number = random.Range(0, static_cast<int>(slot.Skill.size()));
        slot.CoolTime = 0;
    }
}

void Draw_Monsters(Match& m, const Game_Tables::Stage_Property& row, const Game_Tables& tables) {
    m.Target = 0;
    for (Monster_Slot& s : m.Monsters)
        s.Life = 0;
    for (int t = 0; t < m.Monster_Count; ++t)
        Draw_Monster(m.Monsters.at(static_cast<std::size_t>(t)), row, tables, m.Random);
}

} // namespace Match_Rules
