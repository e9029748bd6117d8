// The controller's creation and start.
//
// At creation the loader is filled before anything else, since every other step reads the tables and
// templates. At start, before the first frame, the player record is restored; the scene (cells, slots,
// pools, lobby, music) is built around it by Game_Init.
#include "game/GM_ControlCenter.h"
#include "platform/Engine.h"

void GM_ControlCenter::Awake() { m_DataLoad.Dataload(m_Engine.Assets()); }

void GM_ControlCenter::Start() { PlayerData_Load(); }
