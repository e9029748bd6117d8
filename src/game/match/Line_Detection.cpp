// Finding the runs of the board after a landing or a collapse.
//
// Block_Check changes no cell. It lists the cells of every run in Block_Clear (a crossing cell twice),
// the obstacles beside them in Block_Disturb_Clear, one combo entry per run, and credits each run's
// damage to the shape of its first cell. Which runs there are, and which of their cells are recorded, is
// the rule of Rules::Find_Runs: rows first, then columns; a run of six or seven keeps five cells (its
// first five inside a row, its last five at the row's end or the column's bottom); a column run that
// ends at another cell keeps all of them. The match's rules (Match_Rules::Check_Lines) count the runs and
// credit their damage; here they are listed one by one in the order found, each with its obstacles and
// the combo text at its first cell.
#include "game/GM_ControlCenter.h"
#include "rules/Runs.h"

bool GM_ControlCenter::Block_Check() {
    Combo_ScoreList.clear();
    Block_Clear.clear();
    Block_Disturb_Clear.clear();

    Rules::Check_Result check;
    const bool found = Match_Rules::Check_Lines(m_Match, check, Rules_Setup());
    for (const Rules::Run& run : check.Runs) {
        for (int k = 0; k < run.Count; ++k)
            Block_Clear.push_back(check.Clear[run.Clear_Begin + k]);
        for (int k = 0; k < run.Disturb_Count; ++k)
            Block_Disturb_Clear.push_back(check.Disturb[run.Disturb_Begin + k]);
        Combo_ScoreList.emplace_back(run.Combo, Board_Cell_Position(run.First));
    }
    return !found;
}
