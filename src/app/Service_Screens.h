#pragma once
// The game's own screens of the local games service: the leaderboard of reached stages and the
// achievements of the stage milestones. The lobby's controls open them (through the service's show
// hook); the back key or their close control closes them.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/Node.h"
#include "services/Local_Services.h"
#include "services/Server_Api.h"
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
    host::Label* achievements_status = nullptr; // under the title: how current the server's copy is
    host::Node* achievements_close = nullptr;

    // Fills the screens from the service's state (the identifiers say which entries are the game's).
    void Fill_Leaderboard(const Local_Games_State& state, const Games_Service_Ids& ids) const;
    void Fill_Achievements(const Local_Games_State& state, const Games_Service_Ids& ids) const;
    // The games server's achievements (the milestones unlocked, with their dates) and the status line (in
    // amber when `offline`: the copy is the last one).
    void Fill_Achievements(const std::vector<Server_Api::Achievement>& unlocked, const std::string& status,
                           bool offline) const;

private:
    // Each milestone's row: its date when unlocked, else locked.
    void Fill_Milestones(const std::array<std::optional<std::string>, 7>& dates) const;
};

// Builds both screens, hidden, under `ui_root`.
Service_Screens Build_Service_Screens(host::Node& ui_root);

// A screen of the services: a dimmed backdrop that takes the touches meant for the lobby, and a panel
// ("Panel") with its title, hidden; over the lobby and its record panel.
host::Node& Service_Panel(host::Node& ui_root, const char* name, const char* title);
// The games server's status line when what a screen shows is the last copy.
inline constexpr host::Color Status_Offline{1.00f, 0.66f, 0.40f, 1};
