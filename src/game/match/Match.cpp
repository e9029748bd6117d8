// The match value's own operations: the skill test of a slot and the stable hash.
#include "game/match/Match.h"

#include <cstring>

// True when the selected skill can be read from all three lists, which lets Count_Skill and
// Monster_Turn index them without further checks. A skill of -1 counts as none.
bool Monster_Slot::Skill_Ready() const {
    if (Select_Number < 0) return false;
    const auto u = static_cast<std::size_t>(Select_Number);
    return u < Skill.size() && u < Skill_Power.size() && u < Skill_Turn.size() && Skill[u] != -1;
}

namespace {

// FNV-1a over 64 bits: every value ends up in Byte, so the result depends on the order and the
// width in which values are fed.
class Fnv {
public:
    void Byte(std::uint8_t b) {
        m_Hash ^= b;
        m_Hash *= 0x100000001b3ULL;
    }
    void U64(std::uint64_t v) {
        // Lowest byte first by shifting, so the hash does not depend on the machine's byte order.
        for (int k = 0; k < 8; ++k)
            Byte(static_cast<std::uint8_t>(v >> (8 * k)));
    }
    // Sign extension makes -1 eight bytes of 0xFF, whatever the width of int.
    void Int(int v) { U64(static_cast<std::uint64_t>(static_cast<std::int64_t>(v))); }
    void Float(float f) {
        std::uint32_t bits = 0;
        // The bit pattern is hashed, not the value: 0.0f and -0.0f give different hashes.
        std::memcpy(&bits, &f, sizeof bits);
        U64(bits);
    }
    template <int W, int H>
    void Grid(const Rules::Grid<W, H>& g) {
        for (std::uint8_t c : g.Cells)
            Byte(c);
    }
    void List(const std::vector<int>& v) {
        // The length goes first so that neighbouring lists cannot run together: {1},{2,3} and
        // {1,2},{3} differ.
        Int(static_cast<int>(v.size()));
        for (int x : v)
            Int(x);
    }
    void Damage(const Rules::Shape_Damage& d) {
        Int(d.Circle);
        Int(d.Triangle);
        Int(d.Square);
    }
    std::uint64_t Value() const { return m_Hash; }

private:
    std::uint64_t m_Hash = 0xcbf29ce484222325ULL;
};

} // namespace

std::uint64_t Hash(const Match& m) {
    Fnv h;
    h.Grid(m.Board);
    h.Grid(m.Piece);
    h.Grid(m.Preview);
    h.Int(m.Pivot);
    h.Int(m.Guides.Size());
    for (const Rules::Guide& g : m.Guides) {
        h.Int(g.Piece_Cell);
        h.Int(g.Index);
        h.Int(g.Code);
    }
    // All slots are hashed, also those from Monster_Count on, so values left in them count.
    for (const Monster_Slot& s : m.Monsters) {
        h.Int(s.Type);
        h.Int(s.Life_Max);
        h.Int(s.Life);
        h.List(s.Skill);
        h.List(s.Skill_Power);
        h.List(s.Skill_Turn);
        h.Int(s.Select_Number);
        h.Int(s.CoolTime);
    }
    h.Int(m.Monster_Count);
    h.Int(m.Target);
    h.Damage(m.Account);
    h.Damage(m.Turn_Damage);
    h.Int(m.Check_Combo);
    h.Int(m.Stage_Score);
    h.Int(m.Total_Score);
    h.Float(m.Drop_Limit);
    h.Float(m.Drop_Count);
    h.Int(static_cast<int>(m.State));
    h.Int(m.Stage);
    h.Int(m.Continue_Offer ? 1 : 0);
    h.U64(m.Random.State());
    h.U64(m.Random.Increment());
    return h.Value();
}
