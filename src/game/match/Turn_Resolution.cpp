// The one routine that plays a turn.
//
// The rules' turn (rules/Turn.h) decides everything: the order of the steps, every draw, the landing,
// the chain, the damage, the monsters' skills, the hand-over. Turn_Pass asks it for one step at a time,
// shows that step (the board's view shows the cells, the controller the monsters, the texts, the result)
// and rests for the pause the step names, in seconds of game time from the table below. The player's
// input waits meanwhile: the state of play is Game_Playing_BlockCheck from the drop until the hand-over.
//
// The waits of a turn, as the player sees them: 0.02 s between passes of falling cells; a found run
// bursts for 0.6 s before it clears; 0.5 s after a clear that removed a shape, and again after the chain
// when its last clear did; 0.45 s after the damage step; 0.5 s before a won stage's result; a skill's
// flights take 0.8 s (a heal shows after 0.5 s); a turn's resolution ends a frame after its last step.
#include "game/GM_ControlCenter.h"
#include "views/GM_UI.h"

double GM_ControlCenter::Pause_Seconds(Match_Rules::Pause pause) {
    using P = Match_Rules::Pause;
    switch (pause) {
    case P::None:
    case P::Frame:
        return 0;
    case P::Pass:
        return 0.02;
    case P::Burst:
        return 0.6;
    case P::Collapse:
    case P::Test:
    case P::Win:
    case P::Heal:
        return 0.5;
    case P::Damage:
        return 0.45;
    case P::Flight:
        return 0.8;
    }
    return 0;
}

host::Routine GM_ControlCenter::Turn_Pass(Match_Rules::Turn turn) {
    const Match_Rules::Setup setup = Rules_Setup();
    while (turn.Next(m_Match, setup)) {
        Show_Step(turn);
        const Match_Rules::Pause pause = turn.Last().Then;
        if (pause == Match_Rules::Pause::Frame)
            co_await host::Next_Frame();
        else if (pause != Match_Rules::Pause::None)
            co_await host::Wait_Seconds(Pause_Seconds(pause));
    }
}

void GM_ControlCenter::Show_Step(const Match_Rules::Turn& turn) {
    using Kind = Match_Rules::Step_Kind;
    const Match_Rules::Step& step = turn.Last();
    host::Vec3 target, monster;
    switch (step.What) {
    case Kind::Block_LeftMove: {
        // The cleared shapes fly to the target.
        const host::Vec3 world =
            Block_Stage_GameObjectList[static_cast<std::size_t>(m_Match.Target)]->World_Position();
        target = m_UICamera ? m_UICamera->World_To_Local(world) : world;
        break;
    }
    case Kind::Monster_SkillUse:
        Show_Skill_Begin(step);
        monster = Monster_Position(step.Slot);
        break;
    default:
        break;
    }
    m_Board.Show_Step(turn, m_Match, *this, target, monster);
    switch (step.What) {
    case Kind::Block_LeftMove:
        if (turn.Clear().Shapes_Cleared) Clear_Buzz();
        return;
    case Kind::Stage_Tile_Check:
        Show_Hit(step);
        return;
    case Kind::Retarget:
        Show_Retarget(step.Slot);
        return;
    case Kind::Stage_End:
        Game_Result(step.Outcome);
        return;
    case Kind::Monster_Skill_Check:
        if (!step.Due) Show_Count(step.Slot, step.Turns_Left);
        return;
    case Kind::Skill_Apply:
        if (turn.Effect().What == Match_Rules::Skill_Effect::Kind::Heal) Show_Heal(turn);
        return;
    case Kind::Skill_End:
        Show_Skill_End(step.Slot);
        return;
    case Kind::Skill_Done:
        if (step.Ready) Show_Count(step.Slot, step.Turns_Left);
        return;
    case Kind::Hand_Over:
        Replay_Hand_Over();
        Match_Save(m_Match.State); // a turn boundary: the piece is the player's
        return;
    default:
        return;
    }
}
