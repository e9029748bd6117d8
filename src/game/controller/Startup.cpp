// The controller's creation.
//
// At creation the loader is filled before anything else, since every later step reads the tables and
// the templates. A table the game cannot play throws a Table_Error out of here: the program refuses to
// start with its message rather than run a stage from a broken row.
#include "game/GM_ControlCenter.h"
#include "platform/Engine.h"

void GM_ControlCenter::Awake() {
    m_DataLoad.Dataload(m_Engine.Assets());
}
