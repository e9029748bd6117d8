// The player's input: once per frame (after the results of the writes finished since the last one) the
// run-start event, the piece's gestures and keys, and the back key with its stack of open panels; once
// per fixed step the drop timer.
//
// A gesture begins with one finger inside the touch area (the middle half of the width, from 5 % to 60 %
// of the height, bounds included). While it lasts, every 4.1 % of the width sideways from the reference
// is one step, and the reference moves to the finger, whether or not the edge let the piece move; a
// finger more than 1.5 % of the height below the reference makes no step. Lifted within 3.5 % of the
// width of where it began the gesture is a tap and turns the piece; lifted 11.5 % of the height or more
// below the reference it drops the piece. Keys act after the gesture, first match only, and only if the
// gesture has not dropped the piece; Up and Space turn as Left Shift does, 1, 2 and 3 aim at a monster,
// a held arrow repeats after a delay, and P pauses (and resumes) as the back key does, or, pressed while
// the stage plays on by itself, as soon as the piece is the player's again. Piece input and
// the timer act only in Game_Playing_BlockSelect. The sideways step is the player's drag step (4.1 % of
// the width unless the settings give another).
//
// The drop timer counts whole fixed steps: when the counted time has reached the stage's time for one
// piece, the piece drops (a limit of 0 drops it on the first step the player has it); otherwise the bar
// shows the time left and one step is counted. Each frame the bar is brought up to the frame's time.
// The clock stands still while the game talks: while a first-time hint waits to be read and while a
// touch holds a monster (for its card, or on its way to one).
//
// The back stack holds the panels in the order they were opened (the record panel in the lobby; the
// tutorial or the option page in play); the back key closes the last one, and in play an empty stack
// gives the option page. Closing the last panel in play restores the state of play the page took away.
//
// Away from the game (the window in the background or minimised) the sound is silent and, in play, the
// option page opens as soon as the player holds the piece, and the drop timer stands still until then,
// so that it never runs while nobody is there. Coming back gives the sound its setting again; the page
// stays until it is closed.
#include "game/GM_ControlCenter.h"
#include "game/controller/Gesture.h"
#include "platform/Engine.h"
#include "platform/audio/Mixer.h"
#include "platform/ui/Sprite.h"
#include "views/GM_UI.h"

unsigned GM_ControlCenter::Phases() const {
    return host::Phase_Update | host::Phase_Fixed;
}

void GM_ControlCenter::Update(float dt) {
    m_Writer.Deliver();                         // the results of writes finished since the last frame
    if (m_GamesService) m_GamesService->Poll(); // the games service's answers that came
    if (!adjust_Finish && m_Analytics && m_Analytics->Is_Enabled() && m_Settings.Usage_Data) {
        Analytics_Event(m_AnalyticsTokens.run_start);
        adjust_Finish = true;
    }
    Away_Check();
    if (m_Input_Feed) m_Input_Feed();
    const host::Input_State& input = m_Engine.Input();
    Lesson_Input();
    if (m_Match.State == GameState::Game_Playing_BlockSelect && input.touches.size() == 1) {
        const Input_From touch(*this, Replay::Origin::Touch);
        Touch_Gesture();
    }
    const bool typing = Name_Input(); // the name being typed has the keys
    if (!typing) {
        const Input_From keys(*this, Replay::Origin::Key);
        Key_Input(dt);
    }
    Pause_When_Allowed();
    if (!typing && input.Key_Down(host::Key::Escape)) BackSpace(nullptr);
    if (m_Match.State == GameState::Game_Playing_BlockSelect) Timer_Bar_Show();
    Guide_Show();
}

void GM_ControlCenter::Key_Input(float dt) {
    using K = host::Key;
    const host::Input_State& input = m_Engine.Input();
    if (m_Match.State == GameState::Game_Playing_BlockSelect) {
        if (input.Key_Down(K::Right) || input.Key_Down(K::Left)) {
            m_Repeat_Dir = input.Key_Down(K::Right) ? 1 : -1;
            m_Repeat_Time = 0;
        }
        if (input.Key_Down(K::Right))
            Block_Move(Piece_Command::Right);
        else if (input.Key_Down(K::Left))
            Block_Move(Piece_Command::Left);
        else if (input.Key_Down(K::Down))
            Block_Move(Piece_Command::Down);
        else if (input.Key_Down(K::Left_Shift) || input.Key_Down(K::Up) || input.Key_Down(K::Space))
            Block_Move(Piece_Command::Rotation);
        else
            Key_Repeat(dt);
        const K aim[Monster_Slots] = {K::Num_1, K::Num_2, K::Num_3};
        for (int k = 0; k < Monster_Slots; ++k)
            if (input.Key_Down(aim[k])) Change_Tile_Pivot(k);
    } else {
        m_Repeat_Time = 0; // a key held through a turn repeats on the next piece after the delay again
    }
    // P pauses as the back key does in play, and gives play back from the option page it opened. While
    // the stage plays on by itself (runs clearing, a skill, the banner) it asks for the pause, which
    // comes as soon as the piece is the player's; P again takes the wish back.
    if (!input.Key_Down(K::P) || m_GameMode != GameMode::Game_Ingame) return;
    const bool stage_busy = m_Match.State == GameState::Game_Playing_BlockCheck ||
                            (m_UI->Start && m_UI->Start->Owner().Active_Self());
    if (BackSpace_List.empty() && m_Match.State != GameState::Game_Playing_BlockSelect && stage_busy)
        m_Pause_Wanted = !m_Pause_Wanted;
    else if (BackSpace_List.empty() || BackSpace_List.back() == m_UI->Option_Page)
        BackSpace(nullptr);
}

void GM_ControlCenter::Pause_When_Allowed() {
    if (!m_Pause_Wanted || m_Match.State != GameState::Game_Playing_BlockSelect || !BackSpace_List.empty())
        return;
    m_Pause_Wanted = false;
    Option_Page(true);
}

void GM_ControlCenter::Key_Repeat(float dt) {
    const host::Input_State& input = m_Engine.Input();
    if (m_Repeat_Dir == 0 || !input.Key_Held(m_Repeat_Dir > 0 ? host::Key::Right : host::Key::Left)) {
        m_Repeat_Dir = 0;
        return;
    }
    m_Repeat_Time += dt;
    // A long frame catches up, but never by more than a few steps.
    for (int steps = 0; steps < 4 && m_Repeat_Time >= Repeat_Delay; ++steps) {
        Block_Move(m_Repeat_Dir > 0 ? "Right" : "Left");
        m_Repeat_Time -= Repeat_Interval;
    }
}

// The fixed steps count the piece's time at 50 a second, the screen shows 60 frames: between steps the
// bar goes on from the step's value by the time since that step, so it drains on every frame. It never
// runs ahead of the next step's value.
void GM_ControlCenter::Timer_Bar_Show() {
    if (m_Match.Drop_Limit <= 0) return;
    auto* bar = m_UI->Ingame->Timer_Bar->Get<host::Progress_Bar>();
    if (!bar) return;
    const float since = Clock_Held() ? 0.0f : m_Engine.Fixed_Remainder(); // a held clock shows no more
    const float counted = m_Match.Drop_Count - m_Engine.Fixed_Step() + since;
    bar->Set_Value(1 - counted / m_Match.Drop_Limit);
}

void GM_ControlCenter::Touch_Gesture() {
    const host::Input_State& input = m_Engine.Input();
    const host::Touch& touch = input.touches.front();
    const double W = input.screen_width;
    const double H = input.screen_height;
    if (touch.phase == host::Touch_Phase::Began && Gesture::Begins_Inside(touch.x, touch.y, W, H)) {
        On_Touch_Check(true);
    } else if ((touch.phase == host::Touch_Phase::Moved || touch.phase == host::Touch_Phase::Stationary) &&
               Touch_Check) {
        if (const int side =
                Gesture::Sideways_Step(OriginPos, touch.x, touch.y, W, H, m_Settings.Drag_Step)) {
            Block_Move(side < 0 ? Piece_Command::Left : Piece_Command::Right);
            OriginPos = {touch.x, touch.y, 0};
        }
    } else if (touch.phase == host::Touch_Phase::Ended && Touch_Check) {
        const Gesture::Lift lift = Gesture::Lifted(OriginPos_Init, OriginPos, touch.x, touch.y, W, H);
        if (lift == Gesture::Lift::Tap)
            Block_Move(Piece_Command::Rotation);
        else if (lift == Gesture::Lift::Drop)
            Block_Move(Piece_Command::Down);
        Touch_Check = false;
    }
}

void GM_ControlCenter::Fixed_Update(float step) {
    if (m_Input_Feed) m_Input_Feed();
    if (m_Match.State != GameState::Game_Playing_BlockSelect || !m_Engine.Input().focused || Clock_Held())
        return;
    if (m_Match.Drop_Limit <= m_Match.Drop_Count) {
        // The drop sets the count back to 0 (Block_Move), once the replay has its count.
        const Input_From timer(*this, Replay::Origin::Timer);
        Block_Move(Piece_Command::Down);
        return;
    }
    if (auto* bar = m_UI->Ingame->Timer_Bar->Get<host::Progress_Bar>())
        bar->Set_Value(1 - m_Match.Drop_Count / m_Match.Drop_Limit);
    m_Match.Drop_Count += step;
}

bool GM_ControlCenter::Clock_Held() const {
    return m_Engine.Time() < m_Hint_Hold_Until || m_Card_Held >= 0 || m_Card_Press_Slot >= 0;
}

void GM_ControlCenter::Away_Check() {
    if (m_Engine.Input().focused) {
        if (m_Away) {
            m_Away = false;
            Sound_Switch(Sound_Change::Reapply);
        }
        return;
    }
    m_Away = true;
    // The page opens in the first frame that allows it: a landing, a turn or the banner runs on, and the
    // page comes up as soon as the piece is the player's again.
    if (m_GameMode == GameMode::Game_Ingame && m_Match.State == GameState::Game_Playing_BlockSelect) {
        Option_Page(true);
        // The game may be put away for good: the match is kept at once, as the player's turn.
        if (m_Match.State == GameState::Game_Pause) Match_Save(GameState::Game_Playing_BlockSelect);
    }
    m_Engine.Audio().Set_Master_Volume(0);
}

void GM_ControlCenter::On_Touch_Check(bool check) {
    if (!check) {
        Touch_Check = false;
        return;
    }
    const auto& touches = m_Engine.Input().touches;
    if (touches.empty()) return;
    OriginPos_Init = OriginPos = {touches.front().x, touches.front().y, 0};
    Touch_Check = true;
}

void GM_ControlCenter::BackSpace(host::Node* nextOpen) {
    if (nextOpen) {
        BackSpace_List.push_back(nextOpen);
        return;
    }
    if (BackSpace_List.empty()) {
        if (m_GameMode == GameMode::Game_Menu) {
            m_UI->Lobby->Record->Set_Active(true);
            BackSpace_List.push_back(m_UI->Lobby->Record);
        } else if (m_GameMode == GameMode::Game_Ingame) {
            Option_Page(true);
        }
        return;
    }
    if (m_GameMode != GameMode::Game_Menu && m_GameMode != GameMode::Game_Ingame) return;
    BackSpace_List.back()->Set_Active(false);
    BackSpace_List.pop_back();
    if (m_GameMode == GameMode::Game_Ingame && BackSpace_List.empty()) m_Match.State = option_State;
}
