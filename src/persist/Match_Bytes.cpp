// The match's bytes: a typed writer and a typed reader that mirror each other field by field, and the
// tables' hash. The payload's order is the order of Hash(Match); Write_Match and Read_Match below are the
// one place that says it, and must change together (and with Match_Bytes_Version) when a field is added.
//
// The reader trusts nothing: every length is bounded before anything is allocated, every code and count
// must be one a game can hold, and the checksum over the whole file is tested before the payload is
// read, so that a single changed byte is refused as damaged instead of playing a different stage.
#include "persist/Match_Bytes.h"

#include <cmath>
#include <cstring>

#include "data/GM_DataLoad.h"

namespace {

constexpr std::string_view Magic = "SFMATCH\n";
constexpr std::size_t Header_Bytes = 8 + 4 + 8 + 4;
constexpr std::size_t Checksum_Bytes = 8;
// A monster kind's skill lists: far more than any table holds, few enough to refuse nonsense at once.
constexpr std::uint32_t Max_Skills = 64;
// Bounds of the values a game can reach: lives and scores stay far inside them.
constexpr std::int32_t Max_Life = 100'000'000;

class Fnv {
public:
    void Bytes(std::string_view b) {
        for (unsigned char c : b) {
            m_Hash ^= c;
            m_Hash *= 0x100000001b3ULL;
        }
    }
    std::uint64_t Value() const { return m_Hash; }

private:
    std::uint64_t m_Hash = 0xcbf29ce484222325ULL;
};

// ---- The writer -------------------------------------------------------------------------------------

class Writer {
public:
    void U8(std::uint8_t v) { m_Out.push_back(static_cast<char>(v)); }
    void U32(std::uint32_t v) {
        for (int k = 0; k < 4; ++k)
            U8(static_cast<std::uint8_t>(v >> (8 * k)));
    }
    void U64(std::uint64_t v) {
        for (int k = 0; k < 8; ++k)
            U8(static_cast<std::uint8_t>(v >> (8 * k)));
    }
    void I32(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }
    void F32(float f) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &f, sizeof bits);
        U32(bits);
    }
    template <int W, int H>
    void Grid(const Rules::Grid<W, H>& g) {
        for (std::uint8_t c : g.Cells)
            U8(c);
    }
    void List(const std::vector<int>& v) {
        U32(static_cast<std::uint32_t>(v.size()));
        for (int x : v)
            I32(x);
    }
    void Damage(const Rules::Shape_Damage& d) {
        I32(d.Circle);
        I32(d.Triangle);
        I32(d.Square);
    }
    std::string& Out() { return m_Out; }

private:
    std::string m_Out;
};

// ---- The reader -------------------------------------------------------------------------------------

class Reader {
public:
    Reader(std::string_view bytes, std::size_t base) : m_In(bytes), m_Base(base) {}

    [[noreturn]] void Fail(const std::string& what) const {
        throw Match_Bytes_Error(Match_Bytes_Error::Kind::Damaged,
                                "byte " + std::to_string(m_Base + m_At) + ": " + what);
    }
    std::uint8_t U8() {
        if (m_At >= m_In.size()) Fail("the match ends too early");
        return static_cast<std::uint8_t>(m_In[m_At++]);
    }
    std::uint32_t U32() {
        std::uint32_t v = 0;
        for (int k = 0; k < 4; ++k)
            v |= static_cast<std::uint32_t>(U8()) << (8 * k);
        return v;
    }
    std::uint64_t U64() {
        std::uint64_t v = 0;
        for (int k = 0; k < 8; ++k)
            v |= static_cast<std::uint64_t>(U8()) << (8 * k);
        return v;
    }
    std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
    // An integer that must lie in lo .. hi.
    int Int(int lo, int hi, const char* name) {
        const std::size_t at = m_At;
        const std::int32_t v = I32();
        if (v < lo || v > hi) {
            m_At = at;
            Fail(std::string(name) + " " + std::to_string(v) + " is out of range");
        }
        return v;
    }
    // A float that must be finite and lie in 0 .. hi.
    float F32(float hi, const char* name) {
        const std::size_t at = m_At;
        const std::uint32_t bits = U32();
        float f = 0;
        std::memcpy(&f, &bits, sizeof f);
        if (!std::isfinite(f) || f < 0 || f > hi) {
            m_At = at;
            Fail(std::string(name) + " is out of range");
        }
        return f;
    }
    template <int W, int H>
    void Grid(Rules::Grid<W, H>& g, const char* name) {
        for (std::uint8_t& c : g.Cells) {
            c = U8();
            if (c > Rules::Disturb) {
                --m_At;
                Fail(std::string(name) + " holds the cell code " + std::to_string(c));
            }
        }
    }
    std::vector<int> List(const char* name) {
        const std::uint32_t n = U32();
        if (n > Max_Skills) {
            m_At -= 4;
            Fail(std::string(name) + " has " + std::to_string(n) + " entries");
        }
        std::vector<int> v(n);
        for (int& x : v)
            x = I32();
        return v;
    }
    void Damage(Rules::Shape_Damage& d) {
        d.Circle = Int(0, Max_Life, "damage");
        d.Triangle = Int(0, Max_Life, "damage");
        d.Square = Int(0, Max_Life, "damage");
    }
    bool At_End() const { return m_At == m_In.size(); }
    std::size_t At() const { return m_At; }

private:
    std::string_view m_In;
    std::size_t m_At = 0;
    std::size_t m_Base; // where m_In begins in the file, for the byte numbers of the errors
};

// ---- The payload, in the order of Hash(Match) ---------------------------------------------------------

void Write_Match(Writer& w, const Match& m) {
    w.Grid(m.Board);
    w.Grid(m.Piece);
    w.Grid(m.Preview);
    w.I32(m.Pivot);
    w.U32(static_cast<std::uint32_t>(m.Guides.Size()));
    for (const Rules::Guide& g : m.Guides) {
        w.I32(g.Piece_Cell);
        w.I32(g.Index);
        w.I32(g.Code);
    }
    for (const Monster_Slot& s : m.Monsters) {
        w.I32(s.Type);
        w.I32(s.Life_Max);
        w.I32(s.Life);
        w.List(s.Skill);
        w.List(s.Skill_Power);
        w.List(s.Skill_Turn);
        w.I32(s.Select_Number);
        w.I32(s.CoolTime);
    }
    w.I32(m.Monster_Count);
    w.I32(m.Target);
    w.Damage(m.Account);
    w.Damage(m.Turn_Damage);
    w.I32(m.Check_Combo);
    w.I32(m.Stage_Score);
    w.I32(m.Total_Score);
    w.F32(m.Drop_Limit);
    w.F32(m.Drop_Count);
    w.I32(static_cast<int>(m.State));
    w.I32(m.Stage);
    w.U8(m.Continue_Offer ? 1 : 0);
    w.U64(m.Random.State());
    w.U64(m.Random.Increment());
}

Match Read_Match(Reader& r, const Match_Expect& expect) {
    constexpr int Most = 2'000'000'000;
    Match m;
    r.Grid(m.Board, "the board");
    r.Grid(m.Piece, "the piece");
    r.Grid(m.Preview, "the preview");
    m.Pivot = r.Int(-2, Rules::Board_Width - 1, "the pivot");
    for (int i = 0; i < Rules::Piece::Size; ++i)
        if (m.Piece[i] != Rules::Empty) {
            const int column = m.Pivot + i % Rules::Piece::Width;
            if (column < 0 || column >= Rules::Board_Width) r.Fail("the piece stands off the board");
        }
    const std::uint32_t guides = r.U32();
    if (guides > static_cast<std::uint32_t>(Rules::Guide_List::Capacity)) r.Fail("too many guides");
    for (std::uint32_t k = 0; k < guides; ++k) {
        Rules::Guide g;
        g.Piece_Cell = r.Int(0, Rules::Piece::Size - 1, "a guide's piece cell");
        g.Index = r.Int(0, Rules::Board_Cells - 1, "a guide's board cell");
        g.Code = r.Int(0, Rules::Disturb, "a guide's code");
        m.Guides.Push(g);
    }
    for (Monster_Slot& s : m.Monsters) {
        s.Type = r.Int(0, Rules::Square, "a monster's type");
        s.Life_Max = r.Int(0, Max_Life, "a monster's life");
        s.Life = r.Int(0, Max_Life, "a monster's life");
        s.Skill = r.List("a monster's skills");
        s.Skill_Power = r.List("a monster's skill powers");
        s.Skill_Turn = r.List("a monster's skill turns");
        if (s.Skill_Power.size() != s.Skill.size() || s.Skill_Turn.size() != s.Skill.size())
            r.Fail("a monster's skill lists differ in length");
        s.Select_Number = r.Int(-1, static_cast<int>(Max_Skills), "a monster's skill in preparation");
        s.CoolTime = r.Int(0, Most, "a monster's count");
    }
    m.Monster_Count = r.Int(0, Monster_Slots, "the number of monsters");
    m.Target = r.Int(0, Monster_Slots - 1, "the target");
    r.Damage(m.Account);
    r.Damage(m.Turn_Damage);
    m.Check_Combo = r.Int(0, Most, "the runs of the turn");
    m.Stage_Score = r.Int(0, Most, "the stage score");
    m.Total_Score = r.Int(0, Most, "the run's score");
    m.Drop_Limit = r.F32(1e6f, "the time for a piece");
    m.Drop_Count = r.F32(1e6f, "the time counted");
    m.State = static_cast<Game_State>(r.Int(0, static_cast<int>(Game_State::Game_Result_Win), "the state"));
    m.Stage = r.Int(0, expect.stages - 1, "the stage");
    const std::uint8_t offer = r.U8();
    if (offer > 1) r.Fail("the continue's mark is neither 0 nor 1");
    m.Continue_Offer = offer == 1;
    const std::uint64_t state = r.U64();
    const std::uint64_t increment = r.U64();
    if ((increment & 1u) == 0) r.Fail("the generator's increment is even");
    m.Random.Restore(state, increment);
    return m;
}

// ---- The tables' hash ---------------------------------------------------------------------------------

class Table_Hasher {
public:
    void Int(std::int64_t v) {
        char b[8];
        for (int k = 0; k < 8; ++k)
            b[k] = static_cast<char>(static_cast<std::uint64_t>(v) >> (8 * k));
        m_Fnv.Bytes(std::string_view(b, 8));
    }
    void List(const std::vector<int>& v) {
        Int(static_cast<std::int64_t>(v.size()));
        for (int x : v)
            Int(x);
    }
    std::uint64_t Value() const { return m_Fnv.Value(); }

private:
    Fnv m_Fnv;
};

} // namespace

std::uint64_t Tables_Hash(const GM_DataLoad& data) {
    Table_Hasher h;
    h.Int(static_cast<std::int64_t>(data.Stage_PropertyList.size()));
    for (const GM_DataLoad::Stage_Property& s : data.Stage_PropertyList) {
        h.Int(s.StageTile_Idx);
        h.Int(s.Tile_Monster_Number);
        h.List(s.Tile_Probability);
        h.List(s.Tile_Idx);
        h.Int(s.StageTile_BasicLife);
        h.Int(s.Limit_ControlTime);
        h.Int(s.Map_Property);
    }
    h.Int(static_cast<std::int64_t>(data.Tile_PropertyList.size()));
    for (const GM_DataLoad::Tile_Property& t : data.Tile_PropertyList) {
        h.Int(t.Idx);
        h.Int(t.Life_Max);
        h.List(t.Skill_Idx);
        h.List(t.Skill_Power);
        h.List(t.Skill_Turn_Max);
    }
    return h.Value();
}

std::string Match_To_Bytes(const Match& match, std::uint64_t tables_hash) {
    Writer payload;
    Write_Match(payload, match);
    Writer w;
    w.Out() = Magic;
    w.U32(Match_Bytes_Version);
    w.U64(tables_hash);
    w.U32(static_cast<std::uint32_t>(payload.Out().size()));
    w.Out() += payload.Out();
    Fnv sum;
    sum.Bytes(w.Out());
    w.U64(sum.Value());
    return std::move(w.Out());
}

Match Match_From_Bytes(std::string_view bytes, const Match_Expect& expect) {
    using Kind = Match_Bytes_Error::Kind;
    if (bytes.size() > Max_Match_Bytes)
        throw Match_Bytes_Error(Kind::Damaged,
                                "byte " + std::to_string(Max_Match_Bytes) + ": longer than a match can be");
    Reader head(bytes, 0);
    for (char c : Magic)
        if (head.U8() != static_cast<std::uint8_t>(c)) head.Fail("not a match of this game");
    const std::uint32_t version = head.U32();
    if (version != Match_Bytes_Version)
        throw Match_Bytes_Error(Kind::Other_Version, "the match was written by another version of the game "
                                                     "(format " +
                                                         std::to_string(version) + ", this one reads " +
                                                         std::to_string(Match_Bytes_Version) + ")");
    const std::uint64_t tables = head.U64();
    const std::uint32_t length = head.U32();
    if (bytes.size() != Header_Bytes + length + Checksum_Bytes)
        head.Fail("the file's length does not agree with the match's (" + std::to_string(bytes.size()) +
                  " bytes, " + std::to_string(Header_Bytes + std::size_t{length} + Checksum_Bytes) +
                  " expected)");
    Fnv sum;
    sum.Bytes(bytes.substr(0, Header_Bytes + length));
    Reader tail(bytes.substr(Header_Bytes + length), Header_Bytes + length);
    if (tail.U64() != sum.Value()) tail.Fail("the checksum does not agree: the file was changed or damaged");
    if (tables != expect.tables_hash)
        throw Match_Bytes_Error(Kind::Other_Tables, "the match was played on other stage and monster tables");
    Reader payload(bytes.substr(Header_Bytes, length), Header_Bytes);
    Match m = Read_Match(payload, expect);
    if (!payload.At_End()) payload.Fail("bytes follow the match");
    return m;
}
