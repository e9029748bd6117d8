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
#include "platform/ui/Sprite.h"
#include "util/GeneralClass.h"
#include "views/Controller_Block.h"
#include "views/Controller_Tile.h"
#include "views/GM_UI.h"

void GM_ControlCenter::Show_Board() {
    for (std::size_t i = 0; i < Block_All.size(); ++i) {
        auto* view = Block_All[i].Block_GameObject->Get<Controller_Block>();
        view->SetSkin(Block_SpriteName(m_Match.Board[static_cast<int>(i)]));
        if (view->Block_sprite)
            if (auto* overlay = view->Block_sprite->Get<host::Sprite>()) {
                overlay->name = "Box";
                overlay->alpha = 1;
            }
    }
}

void GM_ControlCenter::Match_Show() {
    m_UI->Ingame->Stage_Level->text = "Stage " + std::to_string(m_Match.Stage + 1);
    Show_Board();
    Show_Guides();
    Show_Piece();
    Show_Preview();
    for (int k = 0; k < Monster_Slots; ++k)
        Monster_Show(k);
}
