#pragma once
// The parts of an MS-NRBF stream (the .NET remoting binary format) that the save file uses: typed
// writers and readers, little-endian, with the record types by number.
//
// The reader takes its bytes as untrusted. Every read checks how many bytes are left; a length prefix
// has at most 5 bytes and no string is longer than the bytes that follow it; text is strict UTF-8
// (no overlong forms, no surrogates, nothing above U+10FFFF). A failure is an nrbf::Error that says
// what was wrong and at which byte offset.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace nrbf {

enum Record_Type : std::uint8_t {
    Serialized_Stream_Header = 0,
    Class_With_Members_And_Types = 5,
    Binary_Object_String = 6,
    Member_Reference = 9,
    Object_Null = 10,
    Message_End = 11,
    Binary_Library = 12,
};

enum Binary_Type : std::uint8_t { Primitive = 0, String = 1 };
enum Primitive_Type : std::uint8_t { Boolean = 1, Int32 = 8 };

class Error : public std::runtime_error {
public:
    Error(std::size_t offset, const std::string& message);
    std::size_t Offset() const { return m_Offset; }

private:
    std::size_t m_Offset;
};

// The offset of the first byte that breaks strict UTF-8, or nothing when the text is valid.
std::optional<std::size_t> First_Invalid_Utf8(std::string_view text);

class Writer {
public:
    void U8(std::uint8_t v) { m_Bytes += static_cast<char>(v); }
    void I32(std::int32_t v);
    void Bool(bool v) { U8(v ? 1 : 0); }
    // A length-prefixed string: its byte length in 7-bit groups, low group first, then the UTF-8 bytes.
    // Throws std::invalid_argument when the text is not valid UTF-8.
    void String(std::string_view text);

    const std::string& Bytes() const { return m_Bytes; }

private:
    std::string m_Bytes;
};

class Reader {
public:
    explicit Reader(std::string_view bytes) : m_Bytes(bytes) {}

    std::size_t Offset() const { return m_At; }
    std::size_t Left() const { return m_Bytes.size() - m_At; }

    // Each read names what it reads, for the error message.
    std::uint8_t U8(std::string_view what);
    std::int32_t I32(std::string_view what);
    bool Bool(std::string_view what); // exactly 0 or 1
    std::string String(std::string_view what);

    [[noreturn]] void Fail(std::size_t at, const std::string& message) const { throw Error(at, message); }

private:
    void Need(std::size_t n, std::string_view what) const;

    std::string_view m_Bytes;
    std::size_t m_At = 0;
};

} // namespace nrbf
