#pragma once
// The game's one scene, built by code: the interface camera, the screens with their view sets, the
// parents of the cell views and of the pools. The layouts are ours; the controller only reaches them
// through the named slots of GM_UI, GM_PoolManager and the screen controllers.
//
// Coordinates are interface units: the design screen is 720 x 1280, the origin at its centre, y up.
// The board's parent rests at the origin, so board cell (r, c) stands at (-150 + 50c, 67 - 50r) and the
// board fills the middle half of the width from y = -558 to 92 (the touch area of the gestures), on any
// screen. On a screen of another shape than 9 by 16 the screen layout (on the camera's node) spreads the
// room there is among the parts of the screens around the board.
#include "app/Tutorial_Scene.h"
#include "platform/Node.h"
#include "views/GM_UI.h"

namespace host {
class Engine;
class Ui_Camera;
class Screen_Layout;
class Button;
} // namespace host

// Drawing orders of the layers, low to high. A screen's Draw_Group raises the orders of all it holds.
namespace Layer {
constexpr int Backdrop = -100;
constexpr int Board = -10;
constexpr int Cells = 0; // board cells; monsters draw at 1 and the piece at 2
constexpr int Hud = 5;
constexpr int Effects = 10;
constexpr int Texts = 20;
constexpr int Banner = 40;
constexpr int Result = 80;
constexpr int Option = 140; // above the lobby too: the lobby opens it
constexpr int Lobby = 120;
constexpr int Tutorial = 160; // over the option page that opens it, in play or in the lobby
constexpr int Confirm = 180;  // over whatever asked the question
constexpr int Toast = 200;
} // namespace Layer

struct Scene_Refs {
    host::Node* root = nullptr;
    host::Node* camera = nullptr; // carries the Ui_Camera and the Ui_Input of the buttons
    host::Ui_Camera* ui_camera = nullptr;
    host::Screen_Layout* layout =
        nullptr; // on the camera's node: the parts of the screens laid out for its shape
    GM_UI* ui = nullptr;
    GM_PoolManager* pools = nullptr;
    host::Node* controller = nullptr; // the node that is to carry GM_ControlCenter, at the origin

    // Controls that the screen controllers do not name; wired to the controller's operations.
    struct Lobby_Controls {
        host::Node* record = nullptr;
        host::Node* sound = nullptr;
        host::Node* record_close = nullptr;
        host::Node* record_sound = nullptr;
        host::Node* sign_in = nullptr;
        host::Node* leaderboard = nullptr;
        host::Node* achievements = nullptr;
        host::Node* sign_out = nullptr;
    } lobby;
    struct Option_Controls {
        host::Node* sound = nullptr;
        host::Node* quit = nullptr;
        host::Node* how_to_play = nullptr;
        host::Node* back_stage = nullptr;
        host::Node* lobby = nullptr;
        host::Node* terms = nullptr;
        host::Node* privacy = nullptr;
        host::Node* close = nullptr;
    } option;
    Tutorial_Refs tutorial;
};

// Builds the scene under the engine's scene root: its camera follows the engine's input, and the lobby's
// monsters are the engine's skeletons (when they are loaded).
Scene_Refs Build_Scene(host::Engine& engine);
