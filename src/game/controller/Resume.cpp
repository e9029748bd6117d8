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
// stage's table row follows from its index. The views are then shown from the match (Match_Show,
// game/controller/Match_View.cpp), and the stage opens as after any other way in: the banner, after which the
// piece is the player's. A match kept at a loss opens on its result screen instead, with its continue.
//
// The subtle point is what a resumed stage must not redo: no fresh board, no new monsters, no new piece.
// Nothing of Stage_Prepare runs but the taking of the row.
#include <filesystem>

#include "base/Log.h"
#include "game/GM_ControlCenter.h"
#include "persist/Match_File.h"
#include "platform/Engine.h"
#include "platform/ui/Tween.h"
#include "views/GM_UI.h"

namespace {

Match_Expect Expect_Of(const GM_DataLoad& data) {
    return {Tables_Hash(data), static_cast<int>(data.Stage_PropertyList.size())};
}

} // namespace

void GM_ControlCenter::Match_Load() {
    m_Resume_Match.reset();
    Match_Notice.reset();
    Match_Unreadable.reset();
    if (!Match_Keep || !Release_Version_Game) return;
    Match_File_Load loaded = Restore_Match_File(Match_Path(), Expect_Of(m_DataLoad));
    m_Resume_Match = std::move(loaded.match);
    Match_Notice = std::move(loaded.notice);
    Match_Unreadable = std::move(loaded.unreadable);
}

void GM_ControlCenter::Match_Save(GameState state) {
    if (!Match_Keep || !Release_Version_Game || Match_Unreadable) return;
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
        (m_Match.State == GameState::Game_Playing_BlockSelect || paused_in_turn)) {
        Match_Save(GameState::Game_Playing_BlockSelect);
        Stage_Turns_Keep();
    }
}

bool GM_ControlCenter::Match_Removal_Due() {
    const bool kept = m_Resume_Match.has_value();
    m_Resume_Match.reset();
    if (!Match_Keep || !Release_Version_Game || Match_Unreadable) return false;
    return kept ||
           std::filesystem::symlink_status(Match_Path()).type() != std::filesystem::file_type::not_found;
}

void GM_ControlCenter::Match_Remove() {
    if (Match_Removal_Due()) Submit_Match_Removal(m_Writer, Match_Path());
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
    Stage_Turns_Resume();
    Match_Show();
    Replay_Resumed(*m_Resume_Match);
    Music_For_Stage();
    Title_Leave();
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
