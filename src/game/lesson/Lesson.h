#pragma once
// The lesson's own small game, played by hand: a board of the game's seven columns with a few cells at
// its foot, a piece above it and three monsters, on the game's own rules (gestures, steps, turns,
// landing, runs and their collapse).
//
// Its steps, in order, each waiting for the one thing it teaches: Move (drag the piece two columns onto
// its outline, and back two columns onto it again), Turn (tap), Drop (swipe down: the piece lands in a
// run of three), Chain (the run clears, the cells above fall into a new run, which clears too), Aim (tap
// a monster), and Goal (how a stage is won and lost). A step takes only its own command and ignores the
// others, so the board always comes to the next step as that step needs it: the piece starts where one
// turn makes its drop land in the run, and the run's collapse makes the chain.
//
// The gestures are read as play reads them (Gesture.h), with the player's drag step, from touches that
// begin inside the same touch area. The move step's drags that were meant to go two columns (the first
// of each way, and any other that began two columns from the outline) are kept, frame by frame, for the
// drag step's fit (Drag_Fit.h): one each way, as a hand may reach further one way than the other.
#include <vector>

#include "base/Math.h"
#include "game/lesson/Drag_Fit.h"
#include "platform/Input.h"
#include "rules/Board_Codes.h"
#include "rules/Collapse.h"
#include "rules/Landing.h"
#include "rules/Piece.h"
#include "rules/Runs.h"

class Lesson {
public:
    enum class Step { Move, Turn, Drop, Chain, Aim, Goal };
    static constexpr int Step_Count = 6;
    static constexpr int Drop_Pivot = 3;              // where the piece starts, and drops from
    static constexpr int Away_Pivot = Drop_Pivot - 2; // two columns left: the move step's first mark
    static constexpr int Monster_Count = 3;
    static constexpr int First_Target = 1; // the middle monster is aimed at first

    // What a touch did to the lesson.
    enum class Event {
        None,
        Outside,   // a touch began outside the touch area
        Moved,     // the piece stepped sideways
        Off_Mark,  // a drag of the move step ended with the piece beside its outline
        Way_Done,  // a drag of the move step brought the piece onto its first outline: now back
        Move_Done, // a drag of the move step brought the piece back onto its second outline
        Turned,    // the turn step's tap turned the piece
        Dropped,   // the drop step's swipe dropped it: Last_Drop() holds its turn
    };

    // One clear of the drop's turn: the runs found, and what clearing them and the collapse did.
    struct Clear {
        Rules::Check_Result check;
        Rules::Clear_Result cleared;
    };
    struct Drop_Turn {
        Rules::Landing_Result landing;
        std::vector<Clear> clears; // the run, then the chain
    };

    Lesson() { Begin(Step::Move); }

    // The lesson at the beginning of `step`: the board, the piece and the aim as that step finds them.
    void Begin(Step step);
    Step Current() const { return m_Step; }
    int Step_Number() const { return static_cast<int>(m_Step); }

    // The frame's first touch on a screen of W x H pixels, with the player's drag step.
    Event Read(const host::Touch& touch, double W, double H, int drag_step);

    // The move step again from its start (a new drag step to try), its drags forgotten.
    void Retry_Move();
    // The move step is over: on to the turn.
    void Move_Done();
    // The chain has been seen: on to aiming.
    void Chain_Seen();
    // A monster tapped in the aim step: aimed at, and on to the goal. False in any other step.
    bool Aim(int slot);

    const Rules::Board& Board() const { return m_Board; }
    const Rules::Piece& Piece() const { return m_Piece; }
    int Pivot() const { return m_Pivot; }
    int Target() const { return m_Target; }
    // The piece as it stands on its outline at the start of the move step.
    static Rules::Piece Start_Piece();
    // Where the piece's cells would rest if dropped now.
    Rules::Guide_List Guides() const;
    const Drop_Turn& Last_Drop() const { return m_Drop; }
    // The move step's two-column drags since it began, as the game saw them.
    const std::vector<Drag_Fit::Drag>& Drags() const { return m_Drags; }
    // Where the move step wants the piece now: its outline's pivot.
    int Mark() const { return m_Back ? Drop_Pivot : Away_Pivot; }
    // The move step's second way: back onto the start.
    bool Going_Back() const { return m_Back; }
    // The columns the piece is beside its outline, beyond it (+) or short of it (-), seen from where this
    // way began.
    int Off_Mark() const { return m_Back ? m_Pivot - Drop_Pivot : Away_Pivot - m_Pivot; }

private:
    Event Began(const host::Touch& touch, double W, double H);
    Event Lifted(const host::Touch& touch, double W, double H);
    void Drop();

    Step m_Step = Step::Move;
    Rules::Board m_Board;
    Rules::Piece m_Piece;
    int m_Pivot = Drop_Pivot;
    int m_Target = First_Target;
    bool m_Back = false; // the move step's second way
    Drop_Turn m_Drop;
    // The gesture being read: its start, its reference, and its frames.
    bool m_Touching = false;
    host::Vec3 m_Init, m_Ref;
    Drag_Fit::Drag m_Gesture;
    int m_Gesture_Steps = 0; // the sideways steps it made
    std::vector<Drag_Fit::Drag> m_Drags;
};
