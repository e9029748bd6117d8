#pragma once
// The screens of the game as view sets: components that only hold references to the nodes and widgets
// of a screen, so that the controller reaches every part of a screen by a named slot. The scene
// (app/Scene.cpp) builds the nodes and fills the slots; nothing here draws or decides anything.
#include <array>
#include <vector>

#include "platform/Node.h"
#include "rules/Board_Codes.h"

namespace host {
class Label;
class Sprite;
class Progress_Bar;
class Tween_Alpha;
class Tween_Position;
class Tween_Scale;
} // namespace host

class Controller_Touch_Area;
class Controller_Tutorial;

// The title menu.
class Controller_Lobby : public host::Component {
public:
    // Fades the lobby out when a game starts, in on the way back.
    host::Tween_Alpha* Lobby_Title_Tween = nullptr;
    host::Node* Game_Start_Button = nullptr;
    host::Node* Game_Continue_Button = nullptr;
    host::Node* Game_Option_Button = nullptr;
    host::Node* Record = nullptr; // the record panel, hidden until the record control opens it
    host::Label* Record_Text = nullptr;
    host::Node* Copy_Replay_Button = nullptr;    // on the record panel, where the system has a clipboard
    std::array<host::Sprite*, 2> Sound_Sprite{}; // the sound control's icon and the record panel's
    std::array<host::Label*, 2> Sound_Text{};    // their captions
    host::Node* Google_LogIn = nullptr;          // shown while signed in to the games service
    host::Node* Goolge_LogOut = nullptr;         // shown while not signed in
    host::Label* Notice = nullptr;               // a one-time message (a save that could not be read)
    host::Label* Stage_Progress = nullptr;       // "Stage N of 201": the furthest stage reached
    host::Label* Record_Stars = nullptr;         // on the record panel: the stars won of all there are
};

// The play screen.
class Controller_Ingame : public host::Component {
public:
    // The three monster positions; the monster slot views hang under them. Each carries a Sprite whose
    // colour marks the target.
    std::array<host::Node*, 3> Monster_PosList{};
    std::array<host::Node*, 3> Monster_PosEffectList{}; // target marks
    host::Node* Timer_Bar = nullptr;                    // carries a Progress_Bar: the drop timer
    host::Label* Stage_Level = nullptr;                 // "Stage " and the stage number
    host::Node* Tutorial = nullptr;                     // the tutorial view (a Controller_Tutorial)
    host::Node* Tween_Pos = nullptr;                    // not used
    host::Node* Option_Button = nullptr;

    // Warnings before a loss: the dead line and one glow per board column, which pulse while a column's
    // top cell is one or two rows below the line; the rings that mark the cells a loss was caused by.
    host::Sprite* Dead_Line = nullptr;
    std::array<host::Node*, Rules::Board_Width> Column_Warning{}; // hidden while the column is safe
    std::vector<host::Node*> Loss_Marks; // one per dead-zone cell (its board index), hidden
    // Likewise, the cells the drop as it stands would leave above the line: a ring each, and a child
    // "Shape" whose sprite shows the shape that would end there.
    std::vector<host::Node*> Losing_Marks;
    // The touch area of the gestures, drawn on the first stages, and the ring of a touch outside it.
    Controller_Touch_Area* Touch_Area = nullptr;
    // A one-line hint at the foot of the screen, the first time something new appears.
    host::Node* Hint = nullptr;
    host::Label* Hint_Text = nullptr;
    // The small card of a monster, shown while it is held (or the mouse rests on it).
    host::Node* Monster_Card = nullptr;
    host::Sprite* Card_Shape = nullptr;
    host::Label* Card_Title = nullptr; // the shape and the life
    host::Label* Card_Skill = nullptr; // what its next skill does and in how many turns
    host::Sprite* Card_Icon = nullptr; // the skill's family
};

// The stage result.
class Controller_Result : public host::Component {
public:
    host::Label* Result_Label = nullptr;
    host::Label* Stage_Number = nullptr;
    host::Node* new_Stage_Number = nullptr;
    host::Label* Score_Number = nullptr;
    host::Node* new_Score_Number = nullptr;
    host::Node* Tween = nullptr; // carries an alpha tween and a scale tween: the panel's entrance
    host::Node* Clear = nullptr; // next stage
    host::Node* Fail = nullptr;  // back to the first stage
    host::Node* Fail_Continue_Button = nullptr;
    host::Node* Fail_Retry_Button = nullptr;
    host::Label* Report_Note = nullptr; // after a win while signed out: it was not reported
    host::Label* Best_Note = nullptr;   // after a win that beat a record: "New best" and the next milestone
    host::Node* Stars_Row = nullptr;    // after a win: the stars it earned, shown when the stage has any
    std::array<host::Sprite*, 3> Stars{};
    host::Label* Stars_Note = nullptr; // the turns it took, and what the next star asks
};

// The stage banner.
class Controller_Start : public host::Component {
public:
    host::Node* StartSprite = nullptr; // carries an alpha tween
    host::Node* StartLabel = nullptr;  // carries a Label and alpha, position and scale tweens
};

// The option page.
class Controller_Option : public host::Component {
public:
    host::Sprite* Sound_Sprite = nullptr;
    host::Label* Sound_Label = nullptr;
    host::Node* Back_Stage_Button = nullptr; // shown only in play: there is no stage to leave in the lobby
    host::Node* Lobby_Button = nullptr;      // back to the lobby, shown only in play
};

// A question before a step that cannot be undone: what the step does, and the two answers.
class Controller_Confirm : public host::Component {
public:
    host::Label* Text = nullptr;
    host::Node* Yes = nullptr; // its caption names the step
    host::Label* Yes_Label = nullptr;
    host::Node* No = nullptr; // "Cancel", or "Try again" after a failed save
    host::Label* No_Label = nullptr;
};

// The screens.
class GM_UI : public host::Component {
public:
    Controller_Confirm* Confirm = nullptr;
    host::Node* Toast = nullptr; // a short message over everything, gone by itself
    host::Label* Toast_Text = nullptr;
    Controller_Lobby* Lobby = nullptr;
    Controller_Ingame* Ingame = nullptr;
    Controller_Result* Result = nullptr;
    Controller_Start* Start = nullptr;
    host::Node* Option_Page = nullptr; // carries a Controller_Option
};

// The parents of the cell views and of the pools. Block_Tris rests at the world origin (its
// Controller_Shake puts it back there); the board, piece, preview, effect and text parents share one
// coordinate frame.
class GM_PoolManager : public host::Component {
public:
    host::Node* Block_Tris = nullptr;         // the 91 board cells
    host::Node* Block_Current_Tris = nullptr; // the 9 piece cells; moved sideways with the piece
    host::Node* Block_Next_Tris = nullptr;    // the 6 preview cells
    host::Node* Text = nullptr;               // the floating-text pool
    host::Node* Effect = nullptr;             // the effect pool
};
