#include "game/lesson/Lesson.h"

#include "game/controller/Gesture.h"

namespace {

using Rules::Code;

// The lesson's board: a few cells at its foot. The piece turned once and dropped from Drop_Pivot lands
// its triangle beside the two triangles of the bottom row (the run), and its square on the second one;
// when the run goes, the squares above it fall beside the square of the bottom row (the chain).
//   row 11   S . . S . . .
//   row 12   C T S T T . .
Rules::Board Start_Board() {
    Rules::Board b;
    b.At(11, 0) = Code::Square;
    b.At(11, 3) = Code::Square;
    b.At(12, 0) = Code::Circle;
    b.At(12, 1) = Code::Triangle;
    b.At(12, 2) = Code::Square;
    b.At(12, 3) = Code::Triangle;
    b.At(12, 4) = Code::Triangle;
    return b;
}

} // namespace

Rules::Piece Lesson::Start_Piece() {
    // The L as a new piece comes: a circle and a triangle over a square.
    Rules::Piece p;
    p[1] = Code::Circle;
    p[2] = Code::Triangle;
    p[4] = Code::Square;
    return p;
}

void Lesson::Begin(Step step) {
    m_Step = step;
    m_Board = Start_Board();
    m_Piece = Start_Piece();
    m_Pivot = Drop_Pivot;
    m_Target = First_Target;
    m_Back = false;
    m_Touching = false;
    m_Drags.clear();
    m_Drop = {};
    if (step >= Step::Drop) m_Pivot = Rules::Turn_Piece(m_Piece, m_Pivot);
    if (step >= Step::Chain) Drop();
    m_Step = step;
}

void Lesson::Retry_Move() {
    Begin(Step::Move);
}

void Lesson::Move_Done() {
    if (m_Step == Step::Move) m_Step = Step::Turn;
}

void Lesson::Chain_Seen() {
    if (m_Step == Step::Chain) m_Step = Step::Aim;
}

bool Lesson::Aim(int slot) {
    if (m_Step != Step::Aim || slot < 0 || slot >= Monster_Count) return false;
    m_Target = slot;
    m_Step = Step::Goal;
    return true;
}

Rules::Guide_List Lesson::Guides() const {
    Rules::Guide_List guides;
    Rules::Find_Guides(m_Board, m_Piece, m_Pivot, guides);
    return guides;
}

Lesson::Event Lesson::Read(const host::Touch& touch, double W, double H, int drag_step) {
    using P = host::Touch_Phase;
    if (touch.phase == P::Began) return Began(touch, W, H);
    if (!m_Touching) return Event::None;
    if (touch.phase == P::Canceled) {
        m_Touching = false;
        return Event::None;
    }
    m_Gesture.samples.push_back({touch.phase, touch.x, touch.y});
    if (touch.phase == P::Ended) return Lifted(touch, W, H);
    const int side = Gesture::Sideways_Step(m_Ref, touch.x, touch.y, W, H, drag_step);
    if (side == 0) return Event::None;
    // As in play, the reference follows the finger whether or not the piece could step.
    m_Ref = {touch.x, touch.y, 0};
    ++m_Gesture_Steps;
    if (m_Step != Step::Move ||
        !Rules::Can_Step(m_Piece, m_Pivot, side < 0 ? Rules::Side::Left : Rules::Side::Right))
        return Event::None;
    m_Pivot += side;
    return Event::Moved;
}

Lesson::Event Lesson::Began(const host::Touch& touch, double W, double H) {
    m_Touching = Gesture::Begins_Inside(touch.x, touch.y, W, H);
    if (!m_Touching) return Event::Outside;
    m_Init = m_Ref = {touch.x, touch.y, 0};
    m_Gesture = {};
    m_Gesture.samples.push_back({touch.phase, touch.x, touch.y});
    m_Gesture.intended = Mark() - m_Pivot;
    m_Gesture.width = W;
    m_Gesture.height = H;
    m_Gesture_Steps = 0;
    return Event::None;
}

Lesson::Event Lesson::Lifted(const host::Touch& touch, double W, double H) {
    m_Touching = false;
    const Gesture::Lift lift = Gesture::Lifted(m_Init, m_Ref, touch.x, touch.y, W, H);
    switch (m_Step) {
    case Step::Move:
        if (m_Gesture_Steps == 0) return Event::None;
        // Measured: the drags meant to go as far as the step asks (a correction of one column says
        // little of the player's two-column drag).
        if (m_Gesture.intended == Drop_Pivot - Away_Pivot || m_Gesture.intended == Away_Pivot - Drop_Pivot)
            m_Drags.push_back(m_Gesture);
        if (Off_Mark() != 0) return Event::Off_Mark;
        if (m_Back) return Event::Move_Done;
        m_Back = true;
        return Event::Way_Done;
    case Step::Turn:
        if (lift != Gesture::Lift::Tap) return Event::None;
        m_Pivot = Rules::Turn_Piece(m_Piece, m_Pivot);
        m_Step = Step::Drop;
        return Event::Turned;
    case Step::Drop:
        if (lift != Gesture::Lift::Drop) return Event::None;
        Drop();
        m_Step = Step::Chain;
        return Event::Dropped;
    default:
        return Event::None;
    }
}

void Lesson::Drop() {
    m_Drop = {};
    m_Drop.landing = Rules::Land_Piece(m_Board, m_Piece, m_Pivot);
    m_Piece = {};
    for (int runs = 0;;) {
        Clear clear;
        Rules::Find_Runs(m_Board, runs, clear.check);
        if (clear.check.Stable()) break;
        runs += clear.check.Runs.Size();
        Rules::Clear_And_Collapse(m_Board, clear.check, clear.cleared);
        m_Drop.clears.push_back(clear);
    }
}
