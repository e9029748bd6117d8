// The frames between the server and its checkers (see Check_Wire.h).
#include "server/check/Check_Wire.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace Server::Wire {

namespace {

// Appends fields to one string with no names or type marks, so a reader must take them in the
// order they were written.
class Out {
public:
    // Shifting gives the low byte first whatever the machine's own byte order: 258 becomes 2, 1
    // and six zeros.
    void U64(std::uint64_t v) {
        for (int i = 0; i < 8; ++i)
            s += static_cast<char>((v >> (8 * i)) & 0xff);
    }
    void Str(std::string_view v) {
        U64(v.size());
        s += v;
    }
    std::string s;
};

// Reads back what Out wrote. m_At never passes the end of the data, so the size left,
// m_Data.size() - m_At, cannot wrap below zero.
class In {
public:
    explicit In(std::string_view d) : m_Data(d) {}
    bool U64(std::uint64_t& v) {
        if (m_Data.size() - m_At < 8) return Fail();
        v = 0;
        for (int i = 0; i < 8; ++i)
            v |= static_cast<std::uint64_t>(
                     static_cast<unsigned char>(m_Data[m_At + static_cast<std::size_t>(i)]))
                 << (8 * i);
        m_At += 8;
        return true;
    }
    // A negative int was sign-extended when written, so -1 travels as eight 0xff bytes and comes
    // back as -1.
    bool Int(int& v) {
        std::uint64_t u = 0;
        if (!U64(u)) return false;
        v = static_cast<int>(static_cast<std::int64_t>(u));
        return true;
    }
    bool Flag(bool& v) {
        std::uint64_t u = 0;
        if (!U64(u) || u > 1) return Fail();
        v = u == 1;
        return true;
    }
    bool Str(std::string& v) {
        std::uint64_t n = 0;
        // The length is held against the bytes left, not added to m_At, where a huge one could
        // wrap and pass.
        if (!U64(n) || n > m_Data.size() - m_At) return Fail();
        v.assign(m_Data.substr(m_At, n));
        m_At += n;
        return true;
    }
    // Bytes left over after the last field fail the frame too.
    bool Done() const { return m_Ok && m_At == m_Data.size(); }

private:
    bool Fail() {
        m_Ok = false;
        return false;
    }
    // A view, not a copy: the frame must outlive the reader.
    std::string_view m_Data;
    std::size_t m_At = 0;
    bool m_Ok = true;
};

} // namespace

// The order here is the format: a change must be made in Read_Request as well.
std::string Request(std::string_view text, const Run_State& run) {
    Out o;
    o.U64(run.seed);
    o.U64(static_cast<std::uint64_t>(run.first_stage));
    o.U64(static_cast<std::uint64_t>(run.accepted));
    o.Str(run.last_start);
    o.Str(run.last_end);
    o.Str(run.last_end_at_result);
    o.U64(run.last_won);
    o.Str(text);
    return o.s;
}

// Stops at the first bad field, so on false `text` and `run` may be partly filled.
bool Read_Request(std::string_view frame, std::string& text, Run_State& run) {
    In i(frame);
    return i.U64(run.seed) && i.Int(run.first_stage) && i.Int(run.accepted) && i.Str(run.last_start) &&
           i.Str(run.last_end) && i.Str(run.last_end_at_result) && i.Flag(run.last_won) && i.Str(text) &&
           i.Done();
}

std::string Answer(const Verdict& v) {
    Out o;
    o.U64(v.accepted);
    o.Str(v.error);
    o.U64(static_cast<std::uint64_t>(v.line));
    o.U64(static_cast<std::uint64_t>(v.stage));
    o.U64(v.won);
    o.U64(static_cast<std::uint64_t>(v.turns));
    o.U64(static_cast<std::uint64_t>(v.kind));
    o.Str(v.start);
    o.Str(v.end);
    o.Str(v.end_at_result);
    return o.s;
}

bool Read_Answer(std::string_view frame, Verdict& v) {
    In i(frame);
    int kind = 0;
    const bool ok = i.Flag(v.accepted) && i.Str(v.error) && i.Int(v.line) && i.Int(v.stage) &&
                    i.Flag(v.won) && i.Int(v.turns) && i.Int(kind) && i.Str(v.start) && i.Str(v.end) &&
                    i.Str(v.end_at_result) && i.Done();
    // The range is checked before the cast; a kind added after Back_To_First would be refused
    // until this bound moves.
    if (!ok || kind < 0 || kind > static_cast<int>(Start_Kind::Back_To_First)) return false;
    v.kind = static_cast<Start_Kind>(kind);
    return true;
}

bool Write_Frame(int fd, std::string_view payload) {
    if (payload.size() > Max_Frame) return false;
    std::string all(4, '\0');
    for (int i = 0; i < 4; ++i)
        all[static_cast<std::size_t>(i)] = static_cast<char>((payload.size() >> (8 * i)) & 0xff);
    all += payload;
    std::size_t done = 0;
    while (done < all.size()) {
        const ssize_t n = ::write(fd, all.data() + done, all.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

namespace {

// An end of input before `size` bytes is a failure, even half-way through.
bool Read_All(int fd, char* out, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, out + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

bool Read_Frame(int fd, std::string& payload) {
    unsigned char head[4];
    if (!Read_All(fd, reinterpret_cast<char*>(head), 4)) return false;
    // The top byte is widened before its shift, as 128 or more shifted by 24 would not fit an int.
    // Bytes 44, 1, 0, 0 give 300.
    const std::size_t size =
        head[0] | (head[1] << 8) | (head[2] << 16) | (static_cast<std::size_t>(head[3]) << 24);
    // Refused before the resize, so a bad length cannot cause a huge allocation.
    if (size > Max_Frame) return false;
    payload.resize(size);
    return Read_All(fd, payload.data(), size);
}

} // namespace Server::Wire
