// Finding the runs of the board after a landing or a collapse.
//
// Block_Check changes no cell. It lists the cells of every run in Block_Clear (a crossing cell twice),
// the obstacles beside them in Block_Disturb_Clear, one combo entry per run, and credits each run's
// damage to the shape of its first cell. Which runs there are, and which of their cells are recorded, is
// the rule of Rules::Find_Runs: rows first, then columns; a run of six or seven keeps five cells (its
// first five inside a row, its last five at the row's end or the column's bottom); a column run that
// ends at another cell keeps all of them. The runs are then recorded here one by one in the order found,
// each with its obstacles and its damage, as the turn's combo count rises.
#include "game/GM_ControlCenter.h"
#include "game/rules/Runs.h"

namespace {

Rules::Board Board_Codes(const std::vector<GM_ControlCenter::Block_Property>& cells) {
    Rules::Board b;
    for (std::size_t i = 0; i < cells.size() && i < b.Cells.size(); ++i)
        b.Cells[i] = static_cast<std::uint8_t>(cells[i].Block_Type);
    return b;
}

} // namespace

bool GM_ControlCenter::Block_Check() {
    Combo_ScoreList.clear();
    Block_Clear.clear();
    Block_Disturb_Clear.clear();

    Rules::Combo_Scores scores = Rules::Default_Combo_Score;
    for (std::size_t k = 0; k < scores.size() && k < Combo_Score.size(); ++k)
        scores[k] = Combo_Score[k];
    Rules::Check_Result check;
    Rules::Find_Runs(Board_Codes(Block_All), Check_Combo, check, scores);

    for (const Rules::Run& run : check.Runs) {
        for (int k = 0; k < run.Count; ++k)
            Block_Clear.push_back(check.Clear[run.Clear_Begin + k]);
        ++Check_Combo;
        Block_DisturbCheck(run.First, run.Count, run.Dir == Rules::Direction::Width ? "Width" : "Height");
        BlockDamage_Calculate(Block_All[static_cast<std::size_t>(run.First)], run.Damage);
    }
    return check.Stable();
}

void GM_ControlCenter::Block_DisturbCheck(int idx, int lineCount, const std::string& direction) {
    Rules::Direction dir;
    if (direction == "Width")
        dir = Rules::Direction::Width;
    else if (direction == "Height")
        dir = Rules::Direction::Height;
    else
        return;
    Rules::Disturb_List found;
    Rules::Disturb_Check(Board_Codes(Block_All), idx, lineCount, dir, found);
    for (int x : found)
        Block_Disturb_Clear.push_back(x);
}
