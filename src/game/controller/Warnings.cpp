// Warnings before a loss, and the moment after one.
//
// While the player holds the piece the board is at rest, so each frame reads it as it is: a column whose
// top cell is in row Dead_Line or Dead_Line + 1 (one or two rows below the red line) glows, and the line
// pulses with it; the glow never fades below Glow_Least of its strength. The drop as it stands is played
// on a copy of the board by the turn's own rules (the landing and every chain it sets off): when it
// would lose, each cell it would leave above the line is ringed where it ends, its shape drawn there
// faintly, in the warning colour. With Timer_Warning_Seconds or less left for the piece the timer bar turns
// red and a soft tick sounds as each of the last whole seconds begins (3, 2, 1). A loss rings the cells of
// the dead zone that lost it; the result screen comes Loss_Mark_Seconds later, unless another result or a new
// stage came first. None of this changes the play: the board, the timer and the turn are only read.
#include <cmath>

#include "game/GM_ControlCenter.h"
#include "platform/Engine.h"
#include "platform/render/Art.h"
#include "platform/ui/Sprite.h"
#include "rules/Chain.h"
#include "views/GM_Sound.h"
#include "views/GM_UI.h"

namespace {

constexpr host::Color Line_Color{0.95f, 0.40f, 0.45f, 0.55f};
constexpr host::Color Line_Danger{1.0f, 0.30f, 0.35f, 1};
constexpr host::Color Bar_Fill{0.35f, 0.85f, 0.55f, 1};
constexpr host::Color Bar_Warning{1.0f, 0.33f, 0.30f, 1};
constexpr float Glow_Least = 0.6f; // the column glow's weakest, of its strongest

} // namespace

void GM_ControlCenter::Danger_Show() {
    Controller_Ingame& in = *m_UI->Ingame;
    if (!in.Dead_Line) return;
    const bool holding =
        m_GameMode == GameMode::Game_Ingame && m_Match.State == GameState::Game_Playing_BlockSelect;
    // 0 to 1 and back, twice a second.
    const float pulse = 0.5f + 0.5f * static_cast<float>(std::sin(m_Engine.Time() * 2 * 3.14159265 * 2));
    bool danger = false;
    for (int c = 0; c < Rules::Board_Width; ++c) {
        int top = Rules::Board_Height;
        for (int r = 0; r < Rules::Board_Height; ++r)
            if (m_Match.Board.At(r, c) != Rules::Code::Empty) {
                top = r;
                break;
            }
        const bool near = holding && (top == Rules::Dead_Line || top == Rules::Dead_Line + 1);
        host::Node* glow = in.Column_Warning[static_cast<std::size_t>(c)];
        glow->Set_Active(near);
        if (near) glow->Get<host::Sprite>()->alpha = Glow_Least + (1 - Glow_Least) * pulse;
        danger = danger || near;
    }
    Losing_Drop_Show(holding);
    in.Dead_Line->color = danger ? host::Mix(Line_Color, Line_Danger, pulse) : Line_Color;
    in.Dead_Line->height = danger ? 3 + 4 * pulse : 3;

    auto* bar = in.Timer_Bar->Get<host::Progress_Bar>();
    const float left = m_Match.Drop_Limit - m_Match.Drop_Count;
    const bool hurry = holding && m_Match.Drop_Limit > 0 && left <= Timer_Warning_Seconds;
    if (bar)
        bar->fill = hurry ? host::Mix(Bar_Warning, host::Color{1, 0.75f, 0.7f, 1}, 0.35f * pulse) : Bar_Fill;
    if (!hurry) {
        m_Tick_Second = 0;
        return;
    }
    const int second = static_cast<int>(std::ceil(left));
    if (second >= 1 && second != m_Tick_Second) {
        m_Tick_Second = second;
        if (m_Sound) m_Sound->Audio_Play_Warning();
    }
}

void GM_ControlCenter::Losing_Drop_Show(bool holding) {
    Controller_Ingame& in = *m_UI->Ingame;
    Losing_Cells ending{};
    if (holding) {
        Rules::Board board = m_Match.Board;
        if (Rules::Play_Turn(board, m_Match.Piece, m_Match.Pivot).Lost)
            for (std::size_t i = 0; i < ending.size(); ++i)
                ending[i] = board[static_cast<int>(i)];
    }
    if (ending == m_Losing_Cells) return;
    m_Losing_Cells = ending;
    for (std::size_t i = 0; i < ending.size() && i < in.Losing_Marks.size(); ++i) {
        in.Losing_Marks[i]->Set_Active(ending[i] != Rules::Code::Empty);
        if (ending[i] == Rules::Code::Empty) continue;
        if (host::Node* shape = in.Losing_Marks[i]->Find("Shape"))
            shape->Get<host::Sprite>()->name = Block_SpriteName(ending[i]);
    }
}

void GM_ControlCenter::Danger_Reset() {
    Controller_Ingame& in = *m_UI->Ingame;
    Losing_Drop_Show(false);
    for (host::Node* n : in.Column_Warning)
        if (n) n->Set_Active(false);
    for (host::Node* n : in.Loss_Marks)
        n->Set_Active(false);
    m_Tick_Second = 0;
}

void GM_ControlCenter::Loss_Mark_Show() {
    Controller_Ingame& in = *m_UI->Ingame;
    for (host::Node* n : in.Column_Warning)
        if (n) n->Set_Active(false);
    Losing_Drop_Show(false);
    for (std::size_t i = 0; i < in.Loss_Marks.size(); ++i) {
        const int cell = static_cast<int>(i);
        in.Loss_Marks[i]->Set_Active(cell < Rules::Dead_Line * Rules::Board_Width &&
                                     m_Match.Board[cell] != Rules::Code::Empty);
    }
}

host::Routine GM_ControlCenter::Result_Show_Later(int serial) {
    co_await host::Wait_Seconds(Loss_Mark_Seconds);
    if (serial == m_Result_Serial) m_UI->Result->Owner().Set_Active(true);
}
