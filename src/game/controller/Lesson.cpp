// The lesson, played by hand on its own small board (game/lesson/Lesson.h): each frame while it is open
// the first finger goes to it, and what the finger did is shown at once.
//
// The order of a lesson: it opens at a step (the first, unless asked for another), with the line and the
// finger of that step. The move step's drags are measured: when the drag that brought the piece back onto
// its second outline ends and the drags of the step landed further or shorter than meant, the lesson asks
// whether to take the drag step that would have hit (Drag_Fit). Yes sets that step, the same setting as
// the settings screen's, and the move step runs again to try it (the question comes at most Lesson_Rounds
// times); No keeps the step and goes on. The drop plays its turn (the landing, the run, the chain) as a
// routine of the lesson, which closing the lesson ends; the aim goes on to the goal a moment after the tap.
//
// Gestures begin only inside the touch area, as in play; while a step teaches one, a touch outside it (and
// on no control) rings where it landed, and the first time says where to touch. While a question is open
// or the drop plays, the board takes no touch.
#include <algorithm>

#include "game/GM_ControlCenter.h"
#include "platform/Engine.h"
#include "platform/ui/Ui_Camera.h"
#include "views/Controller_Touch_Area.h"
#include "views/Controller_Tutorial.h"
#include "views/GM_UI.h"

namespace {

using Step = Lesson::Step;

// What each step asks for.
const char* Step_Line(Step step) {
    switch (step) {
    case Step::Move:
        return "Drag the piece two columns";
    case Step::Turn:
        return "Tap to turn the piece";
    case Step::Drop:
        return "Swipe down to drop it";
    case Step::Chain:
        return "";
    case Step::Aim:
        return "Tap a monster to aim at it";
    case Step::Goal:
        return "Clear every monster\nto win the stage";
    }
    return "";
}

// The steps the finger shows: the ones the player does.
bool Finger_Shows(Step step) {
    return step == Step::Move || step == Step::Turn || step == Step::Drop || step == Step::Aim;
}

std::string Columns_Text(int n) {
    static const char* words[] = {"one column", "two columns", "three columns"};
    return n >= 1 && n <= 3 ? words[n - 1] : std::to_string(n) + " columns";
}

} // namespace

std::string GM_ControlCenter::Lesson_Offer_Text(int miss) {
    if (miss > 0) return "Pieces went " + Columns_Text(miss) + " too far.\nUse a longer drag step?";
    return "Pieces went " + Columns_Text(-miss) + " short.\nUse a shorter drag step?";
}

Controller_Tutorial* GM_ControlCenter::Lesson_View() const {
    return m_UI && m_UI->Ingame && m_UI->Ingame->Tutorial ? m_UI->Ingame->Tutorial->Get<Controller_Tutorial>()
                                                          : nullptr;
}

void GM_ControlCenter::Lesson_Open(int step) {
    m_Lesson_Routines.Cancel();
    m_Lesson.Begin(static_cast<Step>(std::clamp(step, 0, Lesson::Step_Count - 1)));
    m_Lesson_Round = 0;
    m_Lesson_Offer = 0;
    Lesson_Show();
}

void GM_ControlCenter::Lesson_Show() {
    Controller_Tutorial* view = Lesson_View();
    if (!view) return;
    const Step step = m_Lesson.Current();
    view->Show_Step(m_Lesson.Step_Number(), Lesson::Step_Count, Finger_Shows(step));
    view->Show_Line(step != Step::Move      ? Step_Line(step)
                    : m_Lesson.Going_Back() ? "Now two columns back"
                    : m_Lesson_Round > 0    ? "Now try the new drag step"
                                            : Step_Line(step));
    const Rules::Board& board = m_Lesson.Board();
    for (int i = 0; i < Rules::Board::Size; ++i)
        view->Show_Cell(i, Block_SpriteName(board[i]));
    Lesson_Piece_Show();
    const Rules::Piece outline = Lesson::Start_Piece();
    for (int i = 0; i < Rules::Piece::Size; ++i)
        view->Show_Outline_Cell(i, step == Step::Move ? Block_SpriteName(outline[i]) : "", m_Lesson.Mark());
    view->Show_Aim(m_Lesson.Target());
    // The finger drags from the piece towards its outline as far as the columns between them take at the
    // player's drag step, on this screen (half a column more, short of the next step): two at the start of
    // each way, the one or two left after a drag that missed.
    const auto* camera = m_UICamera ? m_UICamera->Get<host::Ui_Camera>() : nullptr;
    const float scale = camera ? camera->View().scale : 1.0f;
    const float column = static_cast<float>(m_Settings.Drag_Step) / 1000.0f *
                         static_cast<float>(m_Engine.Input().screen_width) / scale;
    const int columns = m_Lesson.Mark() - m_Lesson.Pivot();
    view->Set_Drag_Demo(Controller_Tutorial::Piece_Position(4, m_Lesson.Pivot()).x,
                        (static_cast<float>(columns) + (columns < 0 ? -0.5f : 0.5f)) * column);
}

void GM_ControlCenter::Lesson_Piece_Show() {
    Controller_Tutorial* view = Lesson_View();
    if (!view) return;
    const Rules::Piece& piece = m_Lesson.Piece();
    for (int i = 0; i < Rules::Piece::Size; ++i)
        view->Show_Piece_Cell(i, Block_SpriteName(piece[i]), m_Lesson.Pivot());
    view->Hide_Guides();
    for (const Rules::Guide& g : m_Lesson.Guides())
        view->Show_Guide(g.Index, Block_SpriteName(g.Code));
}

void GM_ControlCenter::Lesson_Input() {
    Controller_Tutorial* view = Lesson_View();
    if (!view || !m_UI->Ingame->Tutorial->Active_Self()) return;
    // Where the board's gestures begin, while a step teaches one and the board takes them (not while the
    // question of the drag step waits for its answer).
    const Step step = m_Lesson.Current();
    const bool gestures =
        (step == Step::Move || step == Step::Turn || step == Step::Drop) && !view->Offer_Open();
    if (view->Area) {
        Touch_Area_Place(*view->Area);
        view->Area->Show(gestures);
    }
    const host::Input_State& input = m_Engine.Input();
    if (input.touches.size() != 1 || view->Offer_Open() || m_Lesson_Routines.Live() > 0) return;
    const host::Touch& touch = input.touches.front();
    switch (m_Lesson.Read(touch, input.screen_width, input.screen_height, m_Settings.Drag_Step)) {
    case Lesson::Event::Outside:
        if (gestures && view->Area && Touch_Outside(*view->Area, touch, view->Blocker))
            view->Show_Hint(Touch_Area_Hint);
        break;
    case Lesson::Event::Moved:
        Lesson_Piece_Show();
        break;
    case Lesson::Event::Off_Mark:
        // The finger starts again from where the piece is, towards the outline.
        Lesson_Show();
        view->Show_Line(m_Lesson.Off_Mark() > 0 ? "Too far: drag it back" : "Not far enough: drag on");
        break;
    case Lesson::Event::Way_Done:
        Lesson_Show();
        break;
    case Lesson::Event::Move_Done:
        Lesson_Move_Done();
        break;
    case Lesson::Event::Turned:
        Lesson_Show();
        break;
    case Lesson::Event::Dropped:
        m_Lesson_Routines.Run([this] { return Lesson_Drop(); });
        break;
    case Lesson::Event::None:
        break;
    }
}

void GM_ControlCenter::Lesson_Move_Done() {
    const Drag_Fit::Advice advice = m_Lesson_Round < Lesson_Rounds
                                        ? Drag_Fit::Fit(m_Lesson.Drags(), m_Settings.Drag_Step)
                                        : Drag_Fit::Advice{};
    if (advice.step != 0) {
        m_Lesson_Offer = advice.step;
        if (Controller_Tutorial* view = Lesson_View()) view->Show_Offer(Lesson_Offer_Text(advice.miss));
        return;
    }
    m_Lesson.Move_Done();
    Lesson_Show();
}

void GM_ControlCenter::Lesson_Answer(bool yes) {
    if (m_Lesson_Offer == 0) return;
    const int step = m_Lesson_Offer;
    m_Lesson_Offer = 0;
    if (yes) {
        m_Settings.Drag_Step = step;
        Settings_Changed();
        ++m_Lesson_Round;
        m_Lesson.Retry_Move();
    } else {
        m_Lesson.Move_Done();
    }
    Lesson_Show();
}

void GM_ControlCenter::Lesson_Aim(int slot) {
    if (!m_Lesson.Aim(slot)) return;
    if (Controller_Tutorial* view = Lesson_View()) {
        view->Show_Aim(slot);
        view->Show_Line("Runs hurt the monster you aim at");
        view->Show_Step(static_cast<int>(Step::Aim), Lesson::Step_Count, false);
    }
    m_Lesson_Routines.Run([this] { return Lesson_Goal_Later(); });
}

host::Routine GM_ControlCenter::Lesson_Goal_Later() {
    co_await host::Wait_Seconds(Lesson_Read_Seconds);
    Lesson_Show();
}

// The drop's turn as play shows one, shorter: the cells land, each clear bursts its runs and closes the
// gaps, the chain says so; then the aim.
host::Routine GM_ControlCenter::Lesson_Drop() {
    Controller_Tutorial* view = Lesson_View();
    if (!view) co_return;
    view->Show_Step(m_Lesson.Step_Number(), Lesson::Step_Count, false);
    view->Show_Line("");
    view->Hide_Guides();
    const int pivot = m_Lesson.Pivot();
    for (const auto& rest : m_Lesson.Last_Drop().landing.Rests) {
        view->Show_Piece_Cell(rest.Id, "", pivot);
        view->Fall(rest.Index, Block_SpriteName(rest.Code),
                   Controller_Tutorial::Piece_Position(rest.Id, pivot), 0.3f);
    }
    co_await host::Wait_Seconds(0.45);
    const std::size_t clears = m_Lesson.Last_Drop().clears.size();
    for (std::size_t k = 0; k < clears; ++k) {
        view = Lesson_View();
        view->Show_Line(k == 0 ? "Three in a row clear" : "A new run forms: a chain!");
        for (const Rules::Cleared_Cell& cell : m_Lesson.Last_Drop().clears[k].cleared.Cells)
            view->Burst(cell.Index);
        if (k > 0) view->Show_Chain();
        co_await host::Wait_Seconds(0.5);
        view = Lesson_View();
        const Rules::Clear_Result& cleared = m_Lesson.Last_Drop().clears[k].cleared;
        for (const Rules::Cleared_Cell& cell : cleared.Cells)
            view->Show_Cell(cell.Index, "");
        for (const Rules::Cell_Move& move : cleared.Moves) {
            view->Show_Cell(move.From, "");
            view->Fall(move.To, Block_SpriteName(move.Code), Controller_Tutorial::Cell_Position(move.From),
                       0.2f);
        }
        co_await host::Wait_Seconds(k + 1 < clears ? 0.8 : Lesson_Read_Seconds);
    }
    m_Lesson.Chain_Seen();
    Lesson_Show();
}
