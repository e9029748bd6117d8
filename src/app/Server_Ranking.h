#pragma once
// The Ranking screen of the games server: the top ten of the board of reached stages, and the player's
// own neighbourhood on it (their row marked), under a line that says whether this is the server's answer
// or the last copy (and from when). A control at the panel's corner turns to the week's board (the
// stages accepted since Monday) and back. Built only when the game plays against a server; the lobby's
// Ranking control opens it through the service's show hook, the back key or its close control closes it.
#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "platform/Node.h"
#include "services/Server_State.h"

namespace host {
class Label;
class Sprite;
} // namespace host

struct Server_Ranking {
    static constexpr int Top_Rows = 10;
    static constexpr int Around_Rows = 5;
    struct Row {
        host::Node* node = nullptr;
        host::Label* rank = nullptr;
        host::Label* name = nullptr;
        host::Label* stage = nullptr;
        host::Sprite* mark = nullptr; // behind the player's own row
    };

    host::Node* screen = nullptr;
    host::Label* status = nullptr;
    host::Label* top_caption = nullptr;
    host::Label* around_caption = nullptr;
    host::Label* empty = nullptr; // "No one is ranked yet." and the like
    std::array<Row, Top_Rows> top{};
    std::array<Row, Around_Rows> around{};
    host::Node* close = nullptr;
    host::Node* board_switch = nullptr; // the week's board, or all time again (its Ranking_Switch)
    bool weekly = false;                // the week's board is shown

    // Fills the rows from the copy's board in view and the status line (in amber when `offline`: the copy
    // is the last one); rows beyond the entries are hidden.
    void Fill(const Server_Copy& copy, const std::string& status, bool offline) const;
};

// The board switch's control: Switch_Board calls `on_switch` (the program turns the board and fills the
// screen again from the copy it has).
class Ranking_Switch : public host::Component {
public:
    std::function<void()> on_switch;
    bool Call(std::string_view method, const host::Args& args) override;
};

// Builds the screen, hidden, under `ui_root`.
Server_Ranking Build_Server_Ranking(host::Node& ui_root);
