#pragma once
// The real game with a stage laid out by hand for the monsters' skills: the play screen up, a board drawn
// as text, monsters placed in their slots with the skills a test gives them, and the state the turn
// leaves when the monsters' turn begins.
#include <string>
#include <vector>

#include "game/GM_ControlCenter.h"
#include "platform/text/Label.h"
#include "support/Board_Text.h"
#include "support/Game_Fixture.h"
#include "views/Controller_Block.h"
#include "views/Controller_Tile.h"
#include "views/GM_UI.h"

struct Monster_Setup {
    int Type = 1;
    int Life = 50;
    int Life_Max = 100;
    std::vector<int> Skill{-1};
    std::vector<int> Power{0};
    std::vector<int> Turn{1};
    int Select = 0;
};

struct Skill_Stage {
    explicit Skill_Stage(std::uint64_t seed = 1) : f(seed) {
        Match m = gm().m_Match;
        m.Monster_Count = 0;
        m.Target = 0;
        m.State = GM_ControlCenter::GameState::Game_Playing_BlockCheck;
        gm().Enter_Play(m);
    }

    GM_ControlCenter& gm() { return f.gm(); }
    host::Random& rng() { return gm().m_Match.Random; }

    void Set_Board(const Rules::Board& b) {
        gm().m_Match.Board = b;
        gm().m_Board.Show_Board(b);
    }
    Rules::Board Board() { return gm().m_Match.Board; }

    // The preview's six cells; empty cells are hidden, as the game keeps them.
    void Set_Preview(const Rules::Preview& p) {
        gm().m_Match.Preview = p;
        gm().m_Board.Show_Preview(p);
    }
    Rules::Preview Preview() { return gm().m_Match.Preview; }

    // Puts a monster in `slot` and takes the stage's monster count up to it.
    void Set_Monster(int slot, const Monster_Setup& m) {
        GM_ControlCenter& g = gm();
        auto& s = g.m_Match.Monsters[static_cast<std::size_t>(slot)];
        s.Type = m.Type;
        s.Life = m.Life;
        s.Life_Max = m.Life_Max;
        s.Skill = m.Skill;
        s.Skill_Power = m.Power;
        s.Skill_Turn = m.Turn;
        s.Select_Number = m.Select;
        s.CoolTime = 0;
        if (g.m_Match.Monster_Count < slot + 1) g.m_Match.Monster_Count = slot + 1;
        g.Monster_Show(slot);
    }
    Monster_Slot& Slot(int slot) { return gm().m_Match.Monsters[static_cast<std::size_t>(slot)]; }
    Controller_Tile& Tile(int slot) {
        return *gm().Block_Stage_GameObjectList[static_cast<std::size_t>(slot)]->Get<Controller_Tile>();
    }
    std::string Count_Label(int slot) { return Tile(slot).Character_Skill_Count->text; }
    std::string Life_Label(int slot) { return Tile(slot).Character_Life->text; }

    // Runs frames until `r` has ended; whether it did within `max_seconds`.
    bool Finish(const host::Routine& r, double max_seconds = 10) {
        return f.backend.Run_Until([&] { return r.Done(); }, max_seconds);
    }

    Game_Fixture f;
};
