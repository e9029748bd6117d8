/*
 * Encodes and decodes bytes, 32-bit integers, booleans and length-prefixed strings, one after
 * another. Writer appends to its own buffer, while Reader moves an offset through a view, so the
 * viewed bytes must outlive it. Both put text through First_Invalid_Utf8, so neither side lets
 * malformed text pass. Reader's methods check the remaining length through Need before touching a
 * byte, and failures leave as exceptions.
 */
#include "persist/Nrbf.h"

namespace nrbf {

Error::Error(std::size_t offset, const std::string& message)
    : std::runtime_error("byte " + std::to_string(offset) + ": " + message), m_Offset(offset) {}

// Goes from lead byte to lead byte: the lead fixes the sequence length and narrows the second
// byte's range where needed. The offset returned is that of the broken sequence's lead byte, even
// when a later byte is at fault.
std::optional<std::size_t> First_Invalid_Utf8(std::string_view text) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t len = 0;
        unsigned char lo = 0x80, hi = 0xBF; // the allowed range of the second byte
        // 0xC0 and 0xC1 are left out because they could only begin overlong forms of ASCII.
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            if (c == 0xE0) lo = 0xA0; // no overlong forms
            if (c == 0xED) hi = 0x9F; // no surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            if (c == 0xF0) lo = 0x90; // no overlong forms
            if (c == 0xF4) hi = 0x8F; // nothing above U+10FFFF
        } else {
            return i;
        }
        // Must come before the reads below, which would otherwise run past the end on a sequence
        // cut short.
        if (i + len > n) return i;
        if (s[i + 1] < lo || s[i + 1] > hi) return i;
        for (std::size_t k = 2; k < len; ++k)
            if (s[i + k] < 0x80 || s[i + k] > 0xBF) return i;
        i += len;
    }
    return std::nullopt;
}

void Writer::I32(std::int32_t v) {
    // The unsigned copy gives the two's complement bytes: -2 is written as FE FF FF FF.
    auto u = static_cast<std::uint32_t>(v);
    for (int k = 0; k < 4; ++k)
        U8(static_cast<std::uint8_t>(u >> (8 * k)));
}

void Writer::String(std::string_view text) {
    if (auto bad = First_Invalid_Utf8(text))
        throw std::invalid_argument("the text is not valid UTF-8 at byte " + std::to_string(*bad));
    if (text.size() > 0x7FFFFFFF) throw std::invalid_argument("the text is longer than a stream can hold");
    auto length = static_cast<std::uint32_t>(text.size());
    // A length of 300 gives AC 02: the low seven bits are 2C, marked with 80 because 2 remains.
    // The test at the end lets an empty string still write its single zero byte.
    do {
        std::uint8_t group = length & 0x7F;
        length >>= 7;
        U8(length ? group | 0x80 : group);
    } while (length);
    m_Bytes.append(text);
}

void Reader::Need(std::size_t n, std::string_view what) const {
    if (Left() < n)
        Fail(m_At, "the stream ends inside " + std::string(what) + " (" + std::to_string(n) +
                       " bytes needed, " + std::to_string(Left()) + " left)");
}

std::uint8_t Reader::U8(std::string_view what) {
    Need(1, what);
    return static_cast<std::uint8_t>(m_Bytes[m_At++]);
}

std::int32_t Reader::I32(std::string_view what) {
    Need(4, what);
    std::uint32_t u = 0;
    // Without the cast to an unsigned byte, a negative char would sign-extend and set the higher
    // bits.
    for (int k = 0; k < 4; ++k)
        u |= std::uint32_t{static_cast<std::uint8_t>(m_Bytes[m_At + k])} << (8 * k);
    m_At += 4;
    return static_cast<std::int32_t>(u);
}

bool Reader::Bool(std::string_view what) {
    std::size_t at = m_At;
    std::uint8_t b = U8(what);
    if (b > 1) Fail(at, std::string(what) + " is " + std::to_string(b) + ", not a boolean (0 or 1)");
    return b == 1;
}

std::string Reader::String(std::string_view what) {
    const std::size_t start = m_At;
    // Five groups carry up to 35 bits, so 64 bits hold any prefix and the range check below sees
    // the true value.
    std::uint64_t length = 0;
    for (int k = 0;; ++k) {
        if (k == 5) Fail(start, "the length prefix of " + std::string(what) + " is longer than 5 bytes");
        std::uint8_t group = U8(what);
        length |= std::uint64_t{group & 0x7Fu} << (7 * k);
        if (!(group & 0x80)) break;
    }
    if (length > 0x7FFFFFFF) Fail(start, "the length of " + std::string(what) + " is out of range");
    // Checked before the text is taken, since substr would quietly shorten a length that is too
    // large.
    if (length > Left())
        Fail(start, std::string(what) + " claims " + std::to_string(length) + " bytes, but only " +
                        std::to_string(Left()) + " are left");
    std::string_view text = m_Bytes.substr(m_At, static_cast<std::size_t>(length));
    if (auto bad = First_Invalid_Utf8(text)) Fail(m_At + *bad, std::string(what) + " is not valid UTF-8");
    m_At += text.size();
    return std::string(text);
}

} // namespace nrbf
