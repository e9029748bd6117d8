/*
 * Converts the player record to the bytes of a save file and back. Writer and reader walk
 * Player_Property_Members several times, for names, binary types, primitive types and values, so
 * the order of that list is the order in the file, and changing it makes files already written
 * unreadable. The reader takes the offset before each value it checks, so an error points at the
 * value's first byte. Both directions work wholly in memory, and the ids of strings already read
 * live in an Objects that belongs to a single call.
 */
#include "persist/Player_Stream.h"

#include <map>
#include <stdexcept>
#include <type_traits>

#include "persist/Nrbf.h"

namespace {

// The writer uses these ids as they are. The reader insists on Header_Id and Library_Id but takes
// another root id, as long as it is positive, is not 2 and is repeated by the class record.
constexpr std::int32_t Root_Id = 1;
constexpr std::int32_t Header_Id = -1;
constexpr std::int32_t Library_Id = 2;
constexpr std::int32_t First_String_Id = 3;

// A pointer to a member of the record; a Player_Member holds one of these in its variant `field`,
// and the type it points to decides how the value is stored.
template <class T>
using Field = T Player_Property::*;

// The binary type of a member, and for a primitive its primitive type.
struct Member_Type {
    nrbf::Binary_Type binary;
    nrbf::Primitive_Type primitive; // used only when binary is Primitive
};

// Whatever is neither text nor int counts as Boolean, so another kind of field needs a case here
// and in both visits below. The Boolean given with String is a filler that is not written.
Member_Type Type_Of(const Player_Member& m) {
    if (std::holds_alternative<Field<std::string>>(m.field)) return {nrbf::String, nrbf::Boolean};
    if (std::holds_alternative<Field<int>>(m.field)) return {nrbf::Primitive, nrbf::Int32};
    return {nrbf::Primitive, nrbf::Boolean};
}

std::string Quoted(std::string_view s) {
    std::string q = "'";
    q.append(s);
    q += '\'';
    return q;
}

// Reads one record type byte and checks it.
void Expect_Record(nrbf::Reader& in, nrbf::Record_Type type, const std::string& name) {
    std::size_t at = in.Offset();
    std::uint8_t found = in.U8(name);
    if (found != type)
        in.Fail(at, "expected " + name + " (record type " + std::to_string(type) + "), found record type " +
                        std::to_string(found));
}

void Expect_I32(nrbf::Reader& in, std::int32_t expected, const std::string& what) {
    std::size_t at = in.Offset();
    std::int32_t found = in.I32(what);
    if (found != expected)
        in.Fail(at, what + " is " + std::to_string(found) + ", expected " + std::to_string(expected));
}

// The text is read whole before it is compared, so the message can quote what the file holds.
void Expect_String(nrbf::Reader& in, std::string_view expected, const std::string& what) {
    std::size_t at = in.Offset();
    std::string found = in.String(what);
    if (found != expected) in.Fail(at, what + " is " + Quoted(found) + ", expected " + Quoted(expected));
}

void Expect_U8(nrbf::Reader& in, std::uint8_t expected, const std::string& what) {
    std::size_t at = in.Offset();
    std::uint8_t found = in.U8(what);
    if (found != expected)
        in.Fail(at, what + " is " + std::to_string(found) + ", expected " + std::to_string(expected));
}

// The strings of the stream by object id, for member references, and the ids already taken.
struct Objects {
    // Filled while members are read, which is why a reference can reach only an earlier string.
    std::map<std::int32_t, std::string> strings;
    // Set from the class record before any member is read, so that no string can take the same id.
    std::int32_t class_id = 0;
};

// Takes the three forms a text may have. A null gives the empty text and takes no id; a reference
// gives a copy of the earlier string. With Name stored as object 3, a later member holding a
// reference to 3 gets Name's text.
std::string Read_Text_Member(nrbf::Reader& in, Objects& objects, const std::string& what) {
    std::size_t at = in.Offset();
    std::uint8_t type = in.U8(what);
    if (type == nrbf::Object_Null) return {};
    if (type == nrbf::Member_Reference) {
        std::size_t ref_at = in.Offset();
        std::int32_t id = in.I32(what + " reference");
        auto found = objects.strings.find(id);
        // Fail must not return here, since the next step dereferences `found`.
        if (found == objects.strings.end())
            in.Fail(ref_at,
                    what + " refers to object " + std::to_string(id) + ", which is no earlier string");
        return found->second;
    }
    if (type != nrbf::Binary_Object_String)
        in.Fail(at, "expected " + what +
                        " as a string, a reference or null (record type 6, 9 or 10), found "
                        "record type " +
                        std::to_string(type));
    std::size_t id_at = in.Offset();
    std::int32_t id = in.I32(what + " object id");
    // Ids must be positive and used once: after a string with id 3, another with id 3 is refused,
    // as is the class's own id or the library's 2. Otherwise a reference could mean two objects.
    if (id <= 0 || id == objects.class_id || id == Library_Id || objects.strings.count(id))
        in.Fail(id_at, what + " has the object id " + std::to_string(id) + ", which is not a new object id");
    std::string text = in.String(what);
    objects.strings.emplace(id, text);
    return text;
}

} // namespace

std::string Player_Property_To_Stream(const Player_Property& record) {
    nrbf::Writer out;
    out.U8(nrbf::Serialized_Stream_Header);
    out.I32(Root_Id);
    out.I32(Header_Id);
    out.I32(1); // major version
    out.I32(0); // minor version

    out.U8(nrbf::Binary_Library);
    out.I32(Library_Id);
    out.String(Player_Library_Name);

    out.U8(nrbf::Class_With_Members_And_Types);
    out.I32(Root_Id);
    out.String(Player_Class_Name);
    out.I32(static_cast<std::int32_t>(Player_Property_Members.size()));
    // The format wants all names first, then all binary types, then primitive types for the
    // primitives alone, hence three loops. Seven members, two of them strings, give 7 names, 7
    // type bytes and 5 primitive type bytes.
    for (const Player_Member& m : Player_Property_Members)
        out.String(m.name);
    for (const Player_Member& m : Player_Property_Members)
        out.U8(Type_Of(m).binary);
    for (const Player_Member& m : Player_Property_Members)
        if (Type_Of(m).binary == nrbf::Primitive) out.U8(Type_Of(m).primitive);
    out.I32(Library_Id);

    // Only strings take an id; the visitor captures the counter by reference, so it runs on from
    // member to member.
    std::int32_t next_id = First_String_Id;
    for (const Player_Member& m : Player_Property_Members) {
        std::visit(
            [&](auto field) {
                using T = std::remove_cvref_t<decltype(record.*field)>;
                if constexpr (std::is_same_v<T, std::string>) {
                    // A text is written out even when it is empty or equals an earlier one; the
                    // writer makes no nulls or references.
                    out.U8(nrbf::Binary_Object_String);
                    out.I32(next_id++);
                    out.String(record.*field);
                } else if constexpr (std::is_same_v<T, int>) {
                    out.I32(record.*field);
                } else {
                    out.Bool(record.*field);
                }
            },
            m.field);
    }
    out.U8(nrbf::Message_End);
    // The same bound as in the reader: 65536 bytes pass both, 65537 fail both.
    if (out.Bytes().size() > Max_Save_File_Bytes)
        throw std::invalid_argument("the record takes " + std::to_string(out.Bytes().size()) +
                                    " bytes, more than a save file may hold (" +
                                    std::to_string(Max_Save_File_Bytes) + ")");
    return out.Bytes();
}

Player_Property Player_Property_From_Stream(std::string_view bytes) {
    nrbf::Reader in(bytes);
    // Checked before any parsing; the offset reported is that of the first byte too many.
    if (bytes.size() > Max_Save_File_Bytes)
        in.Fail(Max_Save_File_Bytes,
                "the file is longer than " + std::to_string(Max_Save_File_Bytes) + " bytes");

    Expect_Record(in, nrbf::Serialized_Stream_Header, "the stream header");
    // The root id can be judged only once the class record gives its own id, so its offset is kept
    // for that later message.
    std::size_t root_at = in.Offset();
    std::int32_t root = in.I32("the root id");
    Expect_I32(in, Header_Id, "the header id");
    Expect_I32(in, 1, "the major version");
    Expect_I32(in, 0, "the minor version");

    Expect_Record(in, nrbf::Binary_Library, "the library record");
    std::size_t library_at = in.Offset();
    std::int32_t library = in.I32("the library id");
    if (library != Library_Id)
        in.Fail(library_at,
                "the library id is " + std::to_string(library) + ", expected " + std::to_string(Library_Id));
    Expect_String(in, Player_Library_Name, "the library name");

    Expect_Record(in, nrbf::Class_With_Members_And_Types, "the class record");
    std::size_t class_at = in.Offset();
    Objects objects;
    objects.class_id = in.I32("the class object id");
    if (objects.class_id != root)
        in.Fail(class_at, "the class has the object id " + std::to_string(objects.class_id) +
                              ", but the header names " + std::to_string(root) + " as the root");
    if (root <= 0 || root == Library_Id)
        in.Fail(root_at, "the root id " + std::to_string(root) + " is not an object id");
    Expect_String(in, Player_Class_Name, "the class name");
    Expect_I32(in, static_cast<std::int32_t>(Player_Property_Members.size()), "the member count");
    for (std::size_t i = 0; i < Player_Property_Members.size(); ++i)
        Expect_String(in, Player_Property_Members[i].name, "the name of member " + std::to_string(i + 1));
    // The types must match before any value is read, because the values carry no type of their own
    // except for the record byte of a text.
    for (const Player_Member& m : Player_Property_Members)
        Expect_U8(in, Type_Of(m).binary, "the binary type of " + std::string(m.name));
    for (const Player_Member& m : Player_Property_Members)
        if (Type_Of(m).binary == nrbf::Primitive)
            Expect_U8(in, Type_Of(m).primitive, "the primitive type of " + std::string(m.name));
    Expect_I32(in, Library_Id, "the library id of the class");

    Player_Property record;
    for (const Player_Member& m : Player_Property_Members) {
        const std::string what(m.name);
        std::visit(
            [&](auto field) {
                using T = std::remove_cvref_t<decltype(record.*field)>;
                if constexpr (std::is_same_v<T, std::string>) {
                    record.*field = Read_Text_Member(in, objects, what);
                } else if constexpr (std::is_same_v<T, int>) {
                    record.*field = in.I32(what);
                } else {
                    record.*field = in.Bool(what);
                }
            },
            m.field);
    }
    Expect_Record(in, nrbf::Message_End, "the end of the message");
    // MessageEnd has to be the last byte, so a valid record with anything after it is refused.
    if (in.Left() != 0)
        in.Fail(in.Offset(), std::to_string(in.Left()) +
                                 (in.Left() == 1 ? " byte follows" : " bytes follow") +
                                 " the end of the message");
    return record;
}
