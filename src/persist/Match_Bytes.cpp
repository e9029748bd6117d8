// The match's bytes: a typed writer and a typed reader, both visitors of Visit_Fields (the walk that the
// hash takes too, rules/Match_Fields.h), and the tables' hash. The walk is the one place that says
// which fields there are and in which order; a change of it changes Match_Bytes_Version.
//
// The reader trusts nothing: every length is bounded before anything is allocated, every code and count
// must be one a game can hold, and the checksum over the whole file is tested before the payload is
// read, so that a single changed byte is refused as damaged instead of playing a different stage.
#include "persist/Match_Bytes.h"

#include <cmath>
#include <cstring>

#include "rules/Match_Fields.h"
#include "rules/Tables.h"

namespace {

// The file is the magic, the version, the tables' hash and the payload's length, then the payload,
// then the checksum. A payload of 100 bytes makes a file of 24 + 100 + 8 = 132 bytes.
constexpr std::string_view Magic = "SFMATCH\n";
constexpr std::size_t Header_Bytes = 8 + 4 + 8 + 4;
constexpr std::size_t Checksum_Bytes = 8;

// The 64-bit FNV-1a hash, used both for the file's checksum and for the tables' hash. It finds
// accidental changes; it is no signature, since anyone can compute it.
class Fnv {
public:
    void Bytes(std::string_view b) {
        // The bytes are taken as unsigned: a negative char would be sign-extended and flip the
        // upper bits of the hash too, giving other values where char is signed.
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
    // Integers go out lowest byte first whatever the machine's own order, so 0x01020304 is written
    // as 04 03 02 01.
    void U32(std::uint32_t v) {
        for (int k = 0; k < 4; ++k)
            U8(static_cast<std::uint8_t>(v >> (8 * k)));
    }
    void U64(std::uint64_t v) {
        for (int k = 0; k < 8; ++k)
            U8(static_cast<std::uint8_t>(v >> (8 * k)));
    }
    // A negative number keeps its two's complement bits: -1 becomes FF FF FF FF, and the reader's
    // I32 turns it back.
    void I32(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }
    void F32(float f) {
        std::uint32_t bits = 0;
        // The bits are copied, not the number converted, so a float comes back exactly as it was.
        std::memcpy(&bits, &f, sizeof bits);
        U32(bits);
    }

    // The visitor of Visit_Fields: integers as four bytes, lengths as four unsigned, a flag as one byte.
    template <int W, int H>
    void Grid(const Rules::Grid<W, H>& g, const char*) {
        // No length is written, because the grid's type fixes the number of cells for both sides.
        for (std::uint8_t c : g.Cells)
            U8(c);
    }
    // The bounds and names the walk passes are ignored when writing; the reader is the side that
    // enforces them.
    void Int(int v, int, int, const char*) { I32(v); }
    void Float(float f, float, const char*) { F32(f); }
    void Flag(bool b, const char*) { U8(b ? 1 : 0); }
    void Count(int n, int, const char*) { U32(static_cast<std::uint32_t>(n)); }
    void List(const std::vector<int>& v, int, const char*) {
        U32(static_cast<std::uint32_t>(v.size()));
        for (int x : v)
            I32(x);
    }
    void Random(const host::Random& r) {
        U64(r.State());
        U64(r.Increment());
    }
    // The test is not even called here: the walk's conditions are checked only on reading.
    template <class Test>
    void Require(const Test&, const char*) {}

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
        // Every read ends up here, so this one test keeps all the wider reads inside the input.
        if (m_At >= m_In.size()) Fail("the match ends too early");
        return static_cast<std::uint8_t>(m_In[m_At++]);
    }
    std::uint32_t U32() {
        std::uint32_t v = 0;
        // Each byte is widened before the shift; a plain byte would be promoted to int, too narrow
        // for the shifts of U64.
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
    // The visitor of Visit_Fields: every value is tested as it is read, and refused with its byte.
    // An integer that must lie in lo .. hi.
    void Int(int& out, int lo, int hi, const char* name) {
        // The start is kept so that the error names the value's first byte, not the one after it.
        const std::size_t at = m_At;
        const std::int32_t v = I32();
        if (v < lo || v > hi) {
            m_At = at;
            Fail(std::string(name) + " " + std::to_string(v) + " is out of range");
        }
        out = v;
    }
    // A float that must be finite and lie in 0 .. hi.
    void Float(float& out, float hi, const char* name) {
        const std::size_t at = m_At;
        const std::uint32_t bits = U32();
        float f = 0;
        std::memcpy(&f, &bits, sizeof f);
        // NaN would pass both comparisons, as each is false for it, so finiteness is tested as
        // well.
        if (!std::isfinite(f) || f < 0 || f > hi) {
            m_At = at;
            Fail(std::string(name) + " is out of range");
        }
        out = f;
    }
    void Flag(bool& out, const char* name) {
        const std::uint8_t b = U8();
        if (b > 1) Fail(std::string(name) + " is neither 0 nor 1");
        out = b == 1;
    }
    template <int W, int H>
    void Grid(Rules::Grid<W, H>& g, const char* name) {
        for (std::uint8_t& c : g.Cells) {
            c = U8();
            // Disturb is the highest code accepted. The step back makes the error point at the
            // offending cell.
            if (c > Rules::Disturb) {
                --m_At;
                Fail(std::string(name) + " holds the cell code " + std::to_string(c));
            }
        }
    }
    void Count(int& n, int most, const char* what) {
        const std::uint32_t v = U32();
        // Compared as unsigned, before the cast: FF FF FF FF is refused as 4294967295, where a
        // cast first would make it -1 and let it through.
        if (v > static_cast<std::uint32_t>(most)) Fail(what);
        n = static_cast<int>(v);
    }
    void List(std::vector<int>& out, int most, const char* name) {
        const std::uint32_t n = U32();
        // The length is tested before the vector grows, so a damaged one cannot ask for billions
        // of entries. Only the number of entries is bounded here, not their values.
        if (n > static_cast<std::uint32_t>(most)) {
            m_At -= 4;
            Fail(std::string(name) + " has " + std::to_string(n) + " entries");
        }
        out.assign(n, 0);
        for (int& x : out)
            x = I32();
    }
    void Random(host::Random& r) {
        const std::uint64_t state = U64();
        const std::uint64_t increment = U64();
        // Tested before Restore, so a refused pair never reaches the generator.
        if ((increment & 1u) == 0) Fail("the generator's increment is even");
        r.Restore(state, increment);
    }
    template <class Test>
    void Require(const Test& test, const char* what) {
        if (!test()) Fail(what);
    }

    bool At_End() const { return m_At == m_In.size(); }
    std::size_t At() const { return m_At; }

private:
    std::string_view m_In;
    std::size_t m_At = 0;
    std::size_t m_Base; // where m_In begins in the file, for the byte numbers of the errors
};

// ---- The tables' hash ---------------------------------------------------------------------------------

class Table_Hasher {
public:
    // Every number is hashed as eight bytes, lowest first, so the result does not depend on the
    // machine's int size or byte order.
    void Int(std::int64_t v) {
        char b[8];
        for (int k = 0; k < 8; ++k)
            b[k] = static_cast<char>(static_cast<std::uint64_t>(v) >> (8 * k));
        m_Fnv.Bytes(std::string_view(b, 8));
    }
    void List(const std::vector<int>& v) {
        // The length goes in first to keep neighbouring lists apart: {1},{2,3} feeds 1,1,2,2,3
        // while {1,2},{3} feeds 2,1,2,1,3.
        Int(static_cast<std::int64_t>(v.size()));
        for (int x : v)
            Int(x);
    }
    std::uint64_t Value() const { return m_Fnv.Value(); }

private:
    Fnv m_Fnv;
};

} // namespace

// The order of the fields and rows is part of the value. Hashing another field, or moving one,
// makes Match_From_Bytes refuse matches saved before as played on other tables.
std::uint64_t Tables_Hash(const Game_Tables& data) {
    Table_Hasher h;
    h.Int(static_cast<std::int64_t>(data.Stage_PropertyList.size()));
    for (const Game_Tables::Stage_Property& s : data.Stage_PropertyList) {
        h.Int(s.StageTile_Idx);
        h.Int(s.Tile_Monster_Number);
        h.List(s.Tile_Probability);
        h.List(s.Tile_Idx);
        h.Int(s.StageTile_BasicLife);
        h.Int(s.Limit_ControlTime);
        h.Int(s.Map_Property);
    }
    h.Int(static_cast<std::int64_t>(data.Tile_PropertyList.size()));
    for (const Game_Tables::Tile_Property& t : data.Tile_PropertyList) {
        h.Int(t.Idx);
        h.Int(t.Life_Max);
        h.List(t.Skill_Idx);
        h.List(t.Skill_Power);
        h.List(t.Skill_Turn_Max);
    }
    return h.Value();
}

std::string Match_To_Bytes(const Match& match, std::uint64_t tables_hash) {
    // The payload is written on its own first, because its length stands in the header before it.
    Writer payload;
    Visit_Fields(match, payload);
    Writer w;
    w.Out() = Magic;
    w.U32(Match_Bytes_Version);
    w.U64(tables_hash);
    w.U32(static_cast<std::uint32_t>(payload.Out().size()));
    w.Out() += payload.Out();
    // The sum covers the header and the payload, and is taken before its own eight bytes are
    // added.
    Fnv sum;
    sum.Bytes(w.Out());
    w.U64(sum.Value());
    // Out() returns a reference, so without the move the whole string would be copied.
    return std::move(w.Out());
}

// The order of the tests decides which error is reported. The version comes before the length and
// checksum, so a file in another format is named as such; the tables' hash is compared after the
// checksum, so a damaged hash counts as damage, not as other tables.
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
    // Once the sizes agree, the cuts below all lie inside the file.
    if (bytes.size() != Header_Bytes + length + Checksum_Bytes)
        head.Fail("the file's length does not agree with the match's (" + std::to_string(bytes.size()) +
                  " bytes, " + std::to_string(Header_Bytes + std::size_t{length} + Checksum_Bytes) +
                  " expected)");
    Fnv sum;
    sum.Bytes(bytes.substr(0, Header_Bytes + length));
    // The second argument is the cut's place in the file, so errors still give file positions.
    Reader tail(bytes.substr(Header_Bytes + length), Header_Bytes + length);
    if (tail.U64() != sum.Value()) tail.Fail("the checksum does not agree: the file was changed or damaged");
    if (tables != expect.tables_hash)
        throw Match_Bytes_Error(Kind::Other_Tables, "the match was played on other stage and monster tables");
    // This reader sees the payload alone, so a field that runs too far fails instead of eating
    // into the checksum.
    Reader payload(bytes.substr(Header_Bytes, length), Header_Bytes);
    // The match is built locally: when a test throws, the caller gets no half-read one.
    Match m;
    Visit_Fields(m, payload, expect.stages);
    // A payload longer than the walk needs is refused too, even though its checksum agreed.
    if (!payload.At_End()) payload.Fail("bytes follow the match");
    return m;
}
