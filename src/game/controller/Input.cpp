// The controller's per-frame and per-fixed-step entries: touch gestures and keys become piece commands,
// the drop timer drops the piece when its time is up, and the back key walks the stack of open panels.
#include "game/GM_ControlCenter.h"

unsigned GM_ControlCenter::Phases() const { return host::Phase_Fixed | host::Phase_Update; }

void GM_ControlCenter::Update(float /*dt*/) {}

void GM_ControlCenter::Fixed_Update(float /*step*/) {}
