// The whole match shown at once: every view of the play screen brought to what the match holds, as the
// stage's own steps leave them when it is played to that point. A match that is put in place whole (a
// stage resumed, a replay's start, the scenario runner's set-up) is shown by this one operation.
//
// What each view shows: the stage's title; every board cell its shape with its overlay cleared, then the
// match's landing guides; the piece's cells where it stands and the preview's cells, each shown while it
// holds a shape; the monster slots. A living monster shows its kind, its life and, when it has skills,
// the turns left before the one it prepares; a dead one is hidden with its labels as it died ("0"), and
// an empty slot is hidden with whatever it last showed. Under each slot the marker: violet with the
// arrow under the living target, yellow under a living monster, grey and no arrow under a dead monster
// or an empty slot, the target among them (the last monster killed stays the target, as a stage won
// leaves it).
#include "game/GM_ControlCenter.h"
#include "platform/text/Label.h"
#include "views/GM_UI.h"

void GM_ControlCenter::Match_Show() {
    m_UI->Ingame->Stage_Level->text = "Stage " + std::to_string(m_Match.Stage + 1);
    m_Board.Show_Board(m_Match.Board);
    m_Board.Show_Guides(m_Match.Guides);
    m_Board.Show_Piece(m_Match.Piece, m_Match.Pivot_Pos());
    m_Board.Show_Preview(m_Match.Preview);
    for (int k = 0; k < Monster_Slots; ++k)
        Monster_Show(k);
}
