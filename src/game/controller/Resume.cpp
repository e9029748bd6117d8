// The match in progress kept on disk, and a stage resumed from it.
//
// When: the match is kept at every turn boundary (the banner's end, the end of the monsters' turn: the
// moments the piece is handed to the player), when play pauses because the game went to the background,
// and at a loss while the continue is on offer (so that closing the game on the result screen cannot
// undo the loss). The snapshot is taken and turned into bytes at that moment; the match writer writes
// them on its own thread, so the frame is never held up by the disk's syncs.
//
// Resuming: the match found at start-up (or the last one kept in this run, after going back to the
// lobby) becomes the controller's match whole: board, piece, preview, monsters, target, scores, the time
// counted for the piece and the generator, so every later draw is the one the stage would have made. The
// stage's table row follows from its index. The views are then shown from the match (Match_Show), and the
// stage opens as after any other way in: the banner, after which the piece is the player's. A match kept
// at a loss opens on its result screen instead, with its continue.
//
// The subtle point is what a resumed stage must not redo: no fresh board, no new monsters, no new piece.
// Nothing of Stage_Prepare runs but the taking of the row.
#include <algorithm>

#include "game/GM_ControlCenter.h"
#include "persist/Match_File.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/text/Label.h"
#include "platform/ui/Button.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Tween.h"
#include "util/GeneralClass.h"
#include "views/Controller_Block.h"
#include "views/Controller_Tile.h"
#include "views/GM_UI.h"

namespace {

Match_Expect Expect_Of(const GM_DataLoad& data) {
    return {Tables_Hash(data), static_cast<int>(data.Stage_PropertyList.size())};
}

void Show_Monster(GM_ControlCenter& gm, int k) {
    const Monster_Slot& s = gm.m_Match.Monsters[static_cast<std::size_t>(k)];
    host::Node& view = *gm.Block_Stage_GameObjectList[static_cast<std::size_t>(k)];
    Controller_Ingame& ingame = *gm.m_UI->Ingame;
    const bool living = k < gm.m_Match.Monster_Count && s.Life > 0;
    const bool target = k == gm.m_Match.Target;
    if (auto* marker = ingame.Monster_PosList[static_cast<std::size_t>(k)]->Get<host::Sprite>())
        marker->color = living && target ? GeneralClass::HexToColor("8700FFFF")
                        : living         ? GeneralClass::HexToColor("FFF800FF")
                                         : host::Color{0.5f, 0.5f, 0.5f, 1};
    ingame.Monster_PosEffectList[static_cast<std::size_t>(k)]->Set_Active(target);
    view.Set_Active(living);
    if (k >= gm.m_Match.Monster_Count) return; // an empty slot keeps whatever it last showed, hidden
    // A dead monster's labels say what they said when it died.
    auto* tile = view.Get<Controller_Tile>();
    tile->Character_Life->text = std::to_string(s.Life);
    const bool skilled = !s.Skill.empty() && s.Skill[0] != -1;
    tile->Character_Skill_Count->Owner().Set_Active(skilled);
    if (skilled && s.Skill_Ready())
        tile->Character_Skill_Count->text =
            std::to_string(s.Skill_Turn[static_cast<std::size_t>(s.Select_Number)] - s.CoolTime);
    if (!living) return;
    const std::string name = GM_ControlCenter::Block_SpriteName(s.Type);
    tile->Background_Effect_Switch(name);
    tile->m_character->ReplaceSkel(name);
    GeneralClass::AddOnClickEvent(&gm, *view.Get<host::Button>(), "Change_Tile_Pivot", host::Value(k),
                                  host::Value_Type::Int, 0);
}

} // namespace

void GM_ControlCenter::Match_Load() {
    m_Resume_Match.reset();
    Match_Notice.reset();
    if (!Match_Keep || !Release_Version_Game) return;
    Match_File_Load loaded = Restore_Match_File(Match_Path(), Expect_Of(m_DataLoad));
    m_Resume_Match = std::move(loaded.match);
    Match_Notice = std::move(loaded.notice);
}

void GM_ControlCenter::Match_Save(GameState state) {
    if (!Match_Keep || !Release_Version_Game) return;
    Match snapshot = m_Match;
    snapshot.State = state;
    Replay_Kept(snapshot);
    Submit_Match_File(m_Writer, Match_Path(), snapshot, Expect_Of(m_DataLoad),
                      [](const host::File_Result& r) {
                          if (!r.ok) host::Log::Warning("the match in progress was not kept: " + r.error);
                      });
    m_Resume_Match = std::move(snapshot);
}

void GM_ControlCenter::Match_Keep_As_Left() {
    const bool paused_in_turn = m_Match.State == GameState::Game_Pause && m_UI &&
                                m_UI->Option_Page->Active_Self() &&
                                option_State == GameState::Game_Playing_BlockSelect;
    if (m_GameMode == GameMode::Game_Ingame &&
        (m_Match.State == GameState::Game_Playing_BlockSelect || paused_in_turn))
        Match_Save(GameState::Game_Playing_BlockSelect);
}

void GM_ControlCenter::Match_Remove() {
    const bool kept = m_Resume_Match.has_value();
    m_Resume_Match.reset();
    if (!Match_Keep || !Release_Version_Game) return;
    if (kept || std::filesystem::symlink_status(Match_Path()).type() != std::filesystem::file_type::not_found)
        Submit_Match_Removal(m_Writer, Match_Path());
}

void GM_ControlCenter::Match_Show() {
    m_UI->Ingame->Stage_Level->text = "Stage " + std::to_string(m_Match.Stage + 1);
    for (std::size_t i = 0; i < Block_All.size(); ++i) {
        auto* view = Block_All[i].Block_GameObject->Get<Controller_Block>();
        view->SetSkin(Block_SpriteName(m_Match.Board[static_cast<int>(i)]));
        if (view->Block_sprite)
            if (auto* overlay = view->Block_sprite->Get<host::Sprite>()) {
                overlay->name = "Box";
                overlay->alpha = 1;
            }
    }
    Show_Guides();
    for (std::size_t i = 0; i < Block_Current.size(); ++i) {
        const int code = m_Match.Piece[static_cast<int>(i)];
        Block_Current[i].Block_GameObject->Get<Controller_Block>()->SetSkin(Block_SpriteName(code));
        Block_Current[i].Block_GameObject->Set_Active(code != Rules::Empty);
    }
    Show_Pivot();
    for (std::size_t i = 0; i < Block_Next.size(); ++i) {
        const int code = m_Match.Preview[static_cast<int>(i)];
        Block_Next[i].Block_GameObject->Get<Controller_Block>()->SetSkin(Block_SpriteName(code));
        Block_Next[i].Block_GameObject->Set_Active(i < 3);
    }
    for (int k = 0; k < Monster_Slots; ++k)
        Show_Monster(*this, k);
}

void GM_ControlCenter::Match_Resume() {
    if (!m_Resume_Match) return;
    m_Stage_Routines.Cancel();
    ++m_Result_Serial;
    ++m_Banner_Serial;
    Danger_Reset();
    m_GameMode = GameMode::Game_Ingame;
    Controller_Lobby& lobby = *m_UI->Lobby;
    lobby.Game_Start_Button->Set_Active(false);
    lobby.Game_Option_Button->Set_Active(false);
    lobby.Game_Continue_Button->Set_Active(false);
    for (host::Node* panel : BackSpace_List)
        panel->Set_Active(false);
    BackSpace_List.clear();
    m_UI->Result->Owner().Set_Active(false);

    const GameState saved = m_Resume_Match->State;
    m_Match = *m_Resume_Match;
    // Nothing of play acts until the banner hands the piece over (or under the result screen).
    m_Match.State = GameState::Game_Pause;
    Stage_Row_Take(m_Match.Stage);
    m_Match.Monster_Count = m_Resume_Match->Monster_Count; // the match's own, should a row say otherwise
    Match_Show();
    Replay_Resumed(*m_Resume_Match);
    Music_For_Stage();
    {
        const host::Routine_Scope own(Own_Routines()); // the title's leaving is no routine of the stage
        GameStart_Title_Tween();
    }
    if (saved == GameState::Game_Result_Lose) {
        m_Match.State = saved;
        Controller_Result& r = *m_UI->Result;
        if (auto* alpha = r.Tween->Get<host::Tween_Alpha>()) alpha->Restart();
        if (auto* scale = r.Tween->Get<host::Tween_Scale>()) scale->Restart();
        Result_Lose_Fill(true);
        r.Owner().Set_Active(true);
        return;
    }
    Start_Stage_Title();
}
