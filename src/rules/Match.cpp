// The match value's own operations: the skill test of a slot and the stable hash.
#include "rules/Match.h"

#include <cstring>

#include "rules/Match_Fields.h"

bool Monster_Slot::Skill_Ready() const {
    if (Select_Number < 0) return false;
    const auto u = static_cast<std::size_t>(Select_Number);
    return u < Skill.size() && u < Skill_Power.size() && u < Skill_Turn.size() && Skill[u] != -1;
}

namespace {

// FNV-1a over the fields as Visit_Fields walks them: integers as eight bytes (sign-extended), floats by
// their bits, lengths as integers, the generator by its state and increment.
class Fnv {
public:
    void Byte(std::uint8_t b) {
        m_Hash ^= b;
        m_Hash *= 0x100000001b3ULL;
    }
    void U64(std::uint64_t v) {
        for (int k = 0; k < 8; ++k)
            Byte(static_cast<std::uint8_t>(v >> (8 * k)));
    }
    void Int(int v) { U64(static_cast<std::uint64_t>(static_cast<std::int64_t>(v))); }

    // The visitor of Visit_Fields.
    template <int W, int H>
    void Grid(const Rules::Grid<W, H>& g, const char*) {
        for (std::uint8_t c : g.Cells)
            Byte(c);
    }
    void Int(int v, int, int, const char*) { Int(v); }
    void Float(float f, float, const char*) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &f, sizeof bits);
        U64(bits);
    }
    void Flag(bool b, const char*) { Int(b ? 1 : 0); }
    void Count(int n, int, const char*) { Int(n); }
    void List(const std::vector<int>& v, int, const char*) {
        Int(static_cast<int>(v.size()));
        for (int x : v)
            Int(x);
    }
    void Random(const host::Random& r) {
        U64(r.State());
        U64(r.Increment());
    }
    template <class Test>
    void Require(const Test&, const char*) {}

    std::uint64_t Value() const { return m_Hash; }

private:
    std::uint64_t m_Hash = 0xcbf29ce484222325ULL;
};

} // namespace

std::uint64_t Hash(const Match& m) {
    Fnv h;
    Visit_Fields(m, h);
    return h.Value();
}
