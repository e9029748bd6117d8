#pragma once
// The game in play on a board drawn as text, without the stage flow: the play screen is up, the given
// monsters stand in their slots, the board and the piece hold the given codes with their skins, and the
// player holds the piece (Game_Playing_BlockSelect). The drop timer is far away unless a test sets it.
// Every effect and floating text the game asks for is kept, with its game time.
#include <string>
#include <vector>

#include "game/GM_ControlCenter.h"
#include "platform/ui/Sprite.h"
#include "support/Board_Text.h"
#include "support/Game_Fixture.h"
#include "views/Controller_Block.h"
#include "views/GM_UI.h"

struct Monster_Setup {
    int type = 1;
    int life = 1000;
};

struct Play_Setup {
    explicit Play_Setup(Game_Fixture& fixture, std::vector<Monster_Setup> monsters = {{}}) : f(fixture) {
        GM_ControlCenter& gm = f.gm();
        gm.m_Watch.effect = [this](const GM_ControlCenter::Effect_Note& e) { effects.push_back(e); };
        gm.m_Watch.text = [this](const GM_ControlCenter::Text_Note& t) { texts.push_back(t); };
        Match m = gm.m_Match;
        m.Monster_Count = static_cast<int>(monsters.size());
        m.Drop_Limit = 1000;
        m.Drop_Count = 0;
        for (std::size_t k = 0; k < monsters.size(); ++k) {
            Monster_Slot& s = m.Monsters[k];
            s.Type = monsters[k].type;
            s.Life = s.Life_Max = monsters[k].life;
            s.Skill = {-1};
            s.Skill_Power = {0};
            s.Skill_Turn = {0};
        }
        m.Target = 0;
        gm.Enter_Play(m);
        gm.Block_NextMake();
        gm.Block_Make();
        gm.m_Match.State = GM_ControlCenter::GameState::Game_Playing_BlockSelect;
    }

    // The board's codes, with their skins; the guides are redrawn for the piece.
    void Board(const Rules::Board& b) {
        GM_ControlCenter& gm = f.gm();
        gm.Arrow_Init();
        for (int i = 0; i < Rules::Board::Size; ++i) {
            gm.m_Match.Board[static_cast<std::size_t>(i)] = b[i];
            gm.m_Board.Block_All[static_cast<std::size_t>(i)]
                .Block_GameObject->Get<Controller_Block>()
                ->SetSkin(GM_ControlCenter::Block_SpriteName(b[i]));
        }
        gm.Arrow_Indicate();
    }

    // The piece's codes at `pivot`, placed as the steering places it.
    void Piece(const Rules::Piece& p, int pivot = 2) {
        GM_ControlCenter& gm = f.gm();
        for (int i = 0; i < Rules::Piece::Size; ++i) {
            GM_ControlCenter::Block_Property& cell = gm.m_Board.Block_Current[static_cast<std::size_t>(i)];
            cell.Block_GameObject->Get<Controller_Block>()->SetSkin(GM_ControlCenter::Block_SpriteName(p[i]));
            cell.Block_GameObject->Set_Active(p[i] != 0);
        }
        gm.m_Match.Piece = p;
        gm.m_Match.Pivot = pivot;
        gm.m_PoolManager->Block_Current_Tris->local_position = {50.0f * static_cast<float>(pivot - 3), 50, 0};
        gm.Arrow_Indicate();
    }

    // The turn of a landing that adds nothing (the piece empty): the board's own runs clear and the turn
    // goes on as a drop's does. Its first steps are taken at once, up to its first rest.
    void Chain() {
        Piece(Rules::Piece{});
        f.gm().Block_Move("Down");
    }

    Rules::Board Board_Codes() const {
        Rules::Board b;
        for (int i = 0; i < Rules::Board::Size; ++i)
            b[i] = static_cast<std::uint8_t>(f.gm().m_Match.Board[static_cast<std::size_t>(i)]);
        return b;
    }
    Rules::Piece Piece_Codes() const {
        Rules::Piece p;
        for (int i = 0; i < Rules::Piece::Size; ++i)
            p[i] = static_cast<std::uint8_t>(f.gm().m_Match.Piece[static_cast<std::size_t>(i)]);
        return p;
    }

    // The effects of one kind, in the order asked for.
    std::vector<GM_ControlCenter::Effect_Note> Effects(Effect_Kind kind) const {
        std::vector<GM_ControlCenter::Effect_Note> out;
        for (const auto& e : effects)
            if (e.Kind == kind) out.push_back(e);
        return out;
    }

    // Frames until the player holds a piece again (or the turn ends the stage); whether it came.
    bool Settle(double max_seconds = 30) {
        using GS = GM_ControlCenter::GameState;
        return f.backend.Run_Until([this] { return f.gm().m_Match.State != GS::Game_Playing_BlockCheck; },
                                   max_seconds);
    }

    Game_Fixture& f;
    std::vector<GM_ControlCenter::Effect_Note> effects;
    std::vector<GM_ControlCenter::Text_Note> texts;
};
