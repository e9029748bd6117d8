// The stage result and the records.
//
// Game_Result runs once per finished stage, when the turn has ended it (the rules' Stage_End has added
// the stage score to the run and, after a win, advanced the stage index). It fills the result screen with
// the controls that fit (next stage after a win; back, retry and, once per retry, continue after a loss),
// and after a win the records: the furthest stage, the best single stage score, the stage reached for
// the leaderboard and the milestone achievements. Win or loss, the record is saved; the screen does not
// wait for the save.
//
// The subtle point is the last stage: its win leaves the index where it is, so the next-stage control
// would replay it; the screen shows "Clear all Stage" with the back control alone instead.
#include "game/GM_ControlCenter.h"
#include "platform/Engine.h"
#include "platform/text/Label.h"
#include "platform/ui/Tween.h"
#include "views/GM_Sound.h"
#include "views/GM_UI.h"

void GM_ControlCenter::Game_Result(const Match_Rules::Stage_Outcome& outcome) {
    const bool win = outcome.Win;
    if (m_Watch.result) m_Watch.result(win);
    m_Sound->Audio_Play_Jingle(win ? GM_Sound::Jingle_Win : GM_Sound::Jingle_Lose);
    Controller_Result& r = *m_UI->Result;
    const int played = outcome.Played;
    const bool continue_offered = outcome.Continue_Offered;
    m_Pause_Wanted = false; // the stage is over: there is no play left to pause
    r.Stage_Number->text = std::to_string(played + 1);
    r.Score_Number->text = std::to_string(m_Match.Total_Score);
    r.new_Stage_Number->Set_Active(false);
    r.new_Score_Number->Set_Active(false);
    // The panel's entrance plays again from its beginning.
    if (auto* alpha = r.Tween->Get<host::Tween_Alpha>()) alpha->Restart();
    if (auto* scale = r.Tween->Get<host::Tween_Scale>()) scale->Restart();

    if (win) {
        r.Result_Label->text = "Clear";
        r.Clear->Set_Active(true);
        r.Fail->Set_Active(false);
        r.Fail_Continue_Button->Set_Active(false);
        r.Fail_Retry_Button->Set_Active(false);
        if (m_Match.Stage == played) {
            r.Result_Label->text = "Clear all Stage";
            r.Fail->local_position = {0, -132, 0};
            r.Clear->Set_Active(false);
            r.Fail->Set_Active(true);
        }
        Player_Property& p = m_PlayerProperty;
        const int level_before = p.Level_Max, score_before = p.Score_Max;
        if (p.Level_Max < m_Match.Stage) p.Level_Max = m_Match.Stage;
        if (p.Score_Max < m_Match.Stage_Score) p.Score_Max = m_Match.Stage_Score;
        p.Level_Continued_Current = m_Match.Stage;
        Best_Note_Show(p.Level_Max > level_before, p.Score_Max > score_before);
        Stars_Award(played);

        struct Milestone {
            int level;
            const std::string* achievement;
            const std::string* event;
        };
        const Milestone milestones[] = {
            {10, &m_GamesIds.achievement_10_stage_clear, &m_AnalyticsTokens.stage_10},
            {20, &m_GamesIds.achievement_20_stage_clear, &m_AnalyticsTokens.stage_20},
            {40, &m_GamesIds.achievement_40_stage_clear, &m_AnalyticsTokens.stage_40},
            {60, &m_GamesIds.achievement_60_stage_clear, &m_AnalyticsTokens.stage_60},
            {80, &m_GamesIds.achievement_80_stage_clear, &m_AnalyticsTokens.stage_80},
            // The 100-stage milestone has no event of its own: the 80-stage one goes again.
            {100, &m_GamesIds.achievement_100_stage_clear, &m_AnalyticsTokens.stage_80},
            {200, &m_GamesIds.achievement_max_stage_clear, &m_AnalyticsTokens.stage_200},
        };
        for (const Milestone& m : milestones) {
            if (p.Level_Continued_Current != m.level) continue;
            Analytics_Event(*m.event);
            Google_SendMessageToGoogle("Achievement", *m.achievement, 0);
            Show_Toast("Trophy: Stage " + std::to_string(m.level) + " cleared");
        }
        Google_SendMessageToGoogle("LeaderBoard", m_GamesIds.leaderboard_ranking, p.Level_Continued_Current);
        // A win that went nowhere is said so, not dropped in silence.
        const bool unreported = m_GamesService && !googleLogin;
        r.Report_Note->text = unreported ? "Signed out: this win was not reported" : "";
        r.Report_Note->Owner().Set_Active(unreported);
    } else {
        Result_Lose_Fill(continue_offered);
    }
    // The stage in progress: gone with a win or a loss past its continue, once the record that holds
    // its end is on disk; a loss with the continue on offer is kept as lost, so that the continue stays
    // and the loss stays.
    if (!win && continue_offered) {
        Match_Save(m_Match.State);
        Stage_Turns_Keep();
        host::Let_Run(DataSave(false, ""));
    } else {
        Stage_End_Save();
    }
    // After a loss the player sees first what lost it: the cells above the line are ringed, and the
    // result screen follows a moment later.
    const int serial = ++m_Result_Serial;
    if (win) {
        r.Owner().Set_Active(true);
    } else {
        Loss_Mark_Show();
        m_Stage_Routines.Run([this, serial] { return Result_Show_Later(serial); });
    }
    Replay_End(win);
    Stage_Report(win);
}

void GM_ControlCenter::Result_Lose_Fill(bool continue_offered) {
    Controller_Result& r = *m_UI->Result;
    r.Stage_Number->text = std::to_string(m_Match.Stage + 1);
    r.Score_Number->text = std::to_string(m_Match.Total_Score);
    r.new_Stage_Number->Set_Active(false);
    r.new_Score_Number->Set_Active(false);
    r.Report_Note->Owner().Set_Active(false);
    r.Best_Note->Owner().Set_Active(false);
    if (r.Stars_Row) r.Stars_Row->Set_Active(false);
    r.Result_Label->text = "Fail";
    r.Clear->Set_Active(false);
    r.Fail->Set_Active(true);
    r.Fail_Retry_Button->Set_Active(true);
    if (continue_offered) {
        r.Fail_Retry_Button->local_position = {128, -132, 0};
        r.Fail_Continue_Button->local_position = {0, -132, 0};
        r.Fail->local_position = {-128, -132, 0};
        r.Fail_Continue_Button->Set_Active(true);
    } else {
        r.Fail->local_position = {-64, -132, 0};
        r.Fail_Retry_Button->local_position = {64, -132, 0};
        r.Fail_Continue_Button->Set_Active(false);
    }
}

void GM_ControlCenter::Show_Record(bool show) {
    if (!show) {
        BackSpace(nullptr);
        return;
    }
    Controller_Lobby& lobby = *m_UI->Lobby;
    lobby.Record_Text->text = "Clear Stage\n" + std::to_string(m_PlayerProperty.Level_Max) +
                              "\n\nHigh Score\n" + std::to_string(m_PlayerProperty.Score_Max);
    if (lobby.Record_Stars) lobby.Record_Stars->text = Stars_Text();
    if (lobby.Copy_Replay_Button)
        lobby.Copy_Replay_Button->Set_Active(static_cast<bool>(m_Engine.Services().copy_text));
    lobby.Record->Set_Active(true);
    BackSpace(lobby.Record);
}
