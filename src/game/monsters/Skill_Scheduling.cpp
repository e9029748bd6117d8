// The monsters' turn. Until the skills are here, it only gives the player the next piece.
#include "game/GM_ControlCenter.h"

host::Routine GM_ControlCenter::Monster_Skill_Check() {
    m_GameState = GameState::Game_Playing_BlockSelect;
    co_return;
}
