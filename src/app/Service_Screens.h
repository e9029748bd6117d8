#pragma once
// The game's own screens of the local games service: the leaderboard of reached stages and the
// achievements of the stage milestones. The lobby's controls open them (through the service's show
// hook); the back key or their close control closes them.
#include <array>

#include "platform/Node.h"
#include "services/Local_Services.h"
#include "services/Service_Config.h"

namespace host {
class Label;
class Sprite;
} // namespace host

struct Service_Screens {
    host::Node* leaderboard = nullptr;
    host::Label* best = nullptr;
    host::Label* entries = nullptr;
    host::Node* leaderboard_close = nullptr;

    host::Node* achievements = nullptr;
    std::array<host::Sprite*, 7> badges{};
    std::array<host::Label*, 7> rows{};
    host::Node* achievements_close = nullptr;

    // Fills the screens from the service's state (the identifiers say which entries are the game's).
    void Fill_Leaderboard(const Local_Games_State& state, const Games_Service_Ids& ids) const;
    void Fill_Achievements(const Local_Games_State& state, const Games_Service_Ids& ids) const;
};

// Builds both screens, hidden, under `ui_root`.
Service_Screens Build_Service_Screens(host::Node& ui_root);
