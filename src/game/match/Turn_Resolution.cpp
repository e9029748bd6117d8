// Placeholder: the turn resolution is being written in its own branch; this stands in for it so that
// the skills that resolve the board (7 and 15) link. It resolves nothing.
#include "game/GM_ControlCenter.h"

host::Routine GM_ControlCenter::Turn_Pass(bool, bool) {
    co_return;
}
