#pragma once
// Every field of a match, walked in one fixed order: the hash, the bytes written for the resume file and
// the bytes read back all go through Visit_Fields, so that they cannot disagree about what a match holds.
// The walk names every field of Match, Monster_Slot, Shape_Damage and Guide in a structured binding: a
// field added to one of them and not to the walk fails to compile here.
//
// The walk also says what a value may be (its range, the longest list, the tests across fields); only the
// reader of the bytes, which trusts nothing, acts on that. What it allows is what play can go on from: a
// monster's skills within the tables' bounds (rules/Table_Check.h, the same test the tables pass), its
// life within its starting life, the monsters that take part of a shape and the others empty, the target
// a living one of them, scores within what the rules' sums reach (Rules::Max_Score).
//
// A visitor has these operations (`value` is a const reference when the match is const, else a reference):
//   Grid(grid, name)            a grid of cell codes, each at most Rules::Disturb
//   Int(value, lo, hi, name)    an integer in lo .. hi
//   Float(value, hi, name)      a finite number in 0 .. hi
//   Flag(value, name)           yes or no
//   Count(int& n, most, name)   the length of the list that follows, at most `most`
//   List(vector<int>, most, name)  integers, their number first, at most `most` of them
//   Random(generator)           the generator's state and increment
//   Require(test, what)         a test over the fields walked so far; `test` is a callable giving a bool
#include <type_traits>

#include "rules/Match.h"
#include "rules/Table_Check.h"

namespace Match_Fields {

// Bounds of the values a game can reach. A turn's damage stays far inside Max_Damage (a board's runs
// deal tens), so that the target's double share and the scores' sums stay inside an int.
constexpr int Max_Damage = Table_Bounds::Max_Life;
constexpr int Most = 2'000'000'000;
constexpr float Most_Seconds = 1e6f;

// Every cell of the piece that holds one stands over a column of the board.
inline bool Piece_On_Board(const Rules::Piece& piece, int pivot) {
    for (int i = 0; i < Rules::Piece::Size; ++i)
        if (piece[i] != Rules::Empty) {
            const int column = pivot + i % Rules::Piece::Width;
            if (column < 0 || column >= Rules::Board_Width) return false;
        }
    return true;
}

template <class S, class V>
void Visit_Slot(S& slot, V& v) {
    static_assert(std::is_same_v<std::remove_const_t<S>, Monster_Slot>);
    auto& [type, life_max, life, skill, skill_power, skill_turn, select_number, cool_time] = slot;
    v.Int(type, 0, Rules::Square, "a monster's type");
    v.Int(life_max, 0, Table_Bounds::Max_Monster_Life, "a monster's life");
    v.Int(life, 0, Table_Bounds::Max_Monster_Life, "a monster's life");
    v.Require([&slot] { return slot.Life <= slot.Life_Max; }, "a monster's life is above its starting life");
    v.List(skill, Table_Bounds::Max_Skills, "a monster's skills");
    v.List(skill_power, Table_Bounds::Max_Skills, "a monster's skill powers");
    v.List(skill_turn, Table_Bounds::Max_Skills, "a monster's skill turns");
    v.Require(
        [&slot] {
            return slot.Skill_Power.size() == slot.Skill.size() &&
                   slot.Skill_Turn.size() == slot.Skill.size();
        },
        "a monster's skill lists differ in length");
    v.Require([&slot] { return Skills_Playable(slot.Skill, slot.Skill_Power, slot.Skill_Turn); },
              "a monster's skills are beyond what the tables allow");
    v.Int(select_number, -1, Table_Bounds::Max_Skills, "a monster's skill in preparation");
    v.Int(cool_time, 0, Table_Bounds::Max_Skill_Turns, "a monster's count");
}

// The monsters that take part are monsters (a shape each), the slots after them are empty, and the
// target is one of them: a turn's damage step and its views act on the target's slot. Until the stage is
// decided the target lives (a decided stage's end, kept by the games server, may have none living).
inline bool Monsters_Playable(const Match& m) {
    for (int k = 0; k < Monster_Slots; ++k) {
        const Monster_Slot& s = m.Monsters[static_cast<std::size_t>(k)];
        if (k < m.Monster_Count ? s.Type < Rules::Circle : s.Life != 0) return false;
    }
    const bool decided = m.State == Game_State::Game_Result_Win || m.State == Game_State::Game_Result_Lose;
    return m.Target < m.Monster_Count && (decided || m.Monsters[static_cast<std::size_t>(m.Target)].Life > 0);
}

template <class D, class V>
void Visit_Damage(D& damage, V& v) {
    static_assert(std::is_same_v<std::remove_const_t<D>, Rules::Shape_Damage>);
    auto& [circle, triangle, square] = damage;
    v.Int(circle, 0, Max_Damage, "damage");
    v.Int(triangle, 0, Max_Damage, "damage");
    v.Int(square, 0, Max_Damage, "damage");
}

template <class L, class V>
void Visit_Guides(L& guides, V& v) {
    constexpr bool Writable = !std::is_const_v<L>;
    int n = guides.Size();
    v.Count(n, Rules::Guide_List::Capacity, "too many guides");
    // A walk that writes the list builds it anew from the guides it had (a reader starts from none).
    std::conditional_t<Writable, const Rules::Guide_List, const Rules::Guide_List&> before = guides;
    if constexpr (Writable) guides.Clear();
    for (int k = 0; k < n; ++k) {
        Rules::Guide g = k < before.Size() ? before[k] : Rules::Guide{};
        auto& [piece_cell, index, code] = g;
        v.Int(piece_cell, 0, Rules::Piece::Size - 1, "a guide's piece cell");
        v.Int(index, 0, Rules::Board_Cells - 1, "a guide's board cell");
        v.Int(code, 0, Rules::Disturb, "a guide's code");
        if constexpr (Writable) guides.Push(g);
    }
}

} // namespace Match_Fields

// Walks every field of `m` (a Match or a const Match) with `v`, in the order of the hash and the bytes.
// `stages` is the number of stages a match may be at (only the reader knows it; the others pass none).
template <class M, class V>
void Visit_Fields(M& m, V& v, int stages = Match_Fields::Most) {
    static_assert(std::is_same_v<std::remove_const_t<M>, Match>);
    using namespace Match_Fields;
    auto& [board, piece, preview, pivot, guides, monsters, monster_count, target, account, turn_damage,
           check_combo, stage_score, total_score, drop_limit, drop_count, state, stage, continue_offer,
           random] = m;
    v.Grid(board, "the board");
    v.Grid(piece, "the piece");
    v.Grid(preview, "the preview");
    v.Int(pivot, -2, Rules::Board_Width - 1, "the pivot");
    v.Require([&m] { return Piece_On_Board(m.Piece, m.Pivot); }, "the piece stands off the board");
    Visit_Guides(guides, v);
    for (auto& slot : monsters)
        Visit_Slot(slot, v);
    v.Int(monster_count, 1, Monster_Slots, "the number of monsters");
    v.Int(target, 0, Monster_Slots - 1, "the target");
    Visit_Damage(account, v);
    Visit_Damage(turn_damage, v);
    v.Int(check_combo, 0, Most, "the runs of the turn");
    v.Int(stage_score, 0, Rules::Max_Score, "the stage score");
    v.Int(total_score, 0, Rules::Max_Score, "the run's score");
    v.Float(drop_limit, Most_Seconds, "the time for a piece");
    v.Float(drop_count, Most_Seconds, "the time counted");
    int state_number = static_cast<int>(state);
    v.Int(state_number, 0, static_cast<int>(Game_State::Game_Result_Win), "the state");
    if constexpr (!std::is_const_v<M>) state = static_cast<Game_State>(state_number);
    v.Require([&m] { return Monsters_Playable(m); },
              "the monsters are no stage's: a slot taking part without a shape, a living one beyond them, or "
              "a target that is no monster of them (or dead while the stage goes on)");
    v.Int(stage, 0, stages - 1, "the stage");
    v.Flag(continue_offer, "the continue's mark");
    v.Random(random);
}
