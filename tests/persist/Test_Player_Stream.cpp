// The player record as an MS-NRBF stream: the exact bytes of one known record, round trips of the values
// that stress the encoding, and every way a crafted stream is refused.
#include <gtest/gtest.h>

#include <climits>
#include <initializer_list>
#include <string>

#include "persist/Nrbf.h"
#include "persist/Player_Stream.h"

namespace {

// Pins the binary form of Player_Property by building one stream by hand and comparing, altering
// and cutting it. Known_Stream and Known_Record describe the same record as bytes and as values,
// and the offset constants locate fields in those bytes. The writer and the reader are first
// checked against that pair separately, then against each other with Record's values. The crafted
// cases each splice one change into Known_Stream and expect an nrbf::Error with an exact offset
// and message. Any change to the layout of Known_Stream therefore shifts the offsets and the
// numbers quoted in the messages.
std::string Bytes(std::initializer_list<int> bytes) {
    std::string s;
    for (int b : bytes)
        s += static_cast<char>(b);
    return s;
}

// The record Name "Kai", Level_Max 41, Level_Continued_Current 40, Score_Max 1234, sound off,
// notifications on, Tutorial_Idx "Tutorial_Idx_01", written record by record from the layout of the file.
// Lengths of strings are single bytes here (all are below 128).
std::string Known_Stream() {
    // The stream is full of zero bytes, so it is built with Bytes, which appends each value as one
    // char; a plain literal would end at its first NUL. Multi-byte integers are low byte first, so
    // 1234, or 0x04D2, appears as D2 04 00 00.
    std::string s;
    // SerializationHeaderRecord: RootId 1, HeaderId -1, version 1.0.
    s += Bytes({0x00, 0x01, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00,
                0x00, 0x00});
    // BinaryLibrary: LibraryId 2, the library name (64 bytes).
    s += Bytes({0x0C, 0x02, 0x00, 0x00, 0x00, 0x40});
    s += "shapefall, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";
    // ClassWithMembersAndTypes: ObjectId 1, the class name (32 bytes), 7 members.
    s += Bytes({0x05, 0x01, 0x00, 0x00, 0x00, 0x20});
    s += "GM_ControlCenter+Player_Property";
    s += Bytes({0x07, 0x00, 0x00, 0x00});
    // Keeping the length apart from the letters matters: in a single literal, a hex escape would
    // swallow following letters that happen to be hex digits.
    s += Bytes({0x04}) + "Name";
    s += Bytes({0x09}) + "Level_Max";
    s += Bytes({0x17}) + "Level_Continued_Current";
    s += Bytes({0x09}) + "Score_Max";
    s += Bytes({0x0C}) + "Sound_Switch";
    s += Bytes({0x0B}) + "Push_Switch";
    s += Bytes({0x0C}) + "Tutorial_Idx";
    // Binary types: String, five Primitives, String; primitive types: Int32 x 3, Boolean x 2; LibraryId 2.
    s += Bytes({0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01});
    // Only the primitive members have an entry here, so five bytes follow the seven binary types.
    // Sound_Switch is member 5 but the fourth primitive, which puts its byte at offset 223 + 3 =
    // 226.
    s += Bytes({0x08, 0x08, 0x08, 0x01, 0x01});
    s += Bytes({0x02, 0x00, 0x00, 0x00});
    // Name: BinaryObjectString, ObjectId 3, "Kai".
    s += Bytes({0x06, 0x03, 0x00, 0x00, 0x00, 0x03}) + "Kai";
    // Level_Max 41, Level_Continued_Current 40, Score_Max 1234, Sound_Switch false, Push_Switch true.
    s += Bytes({0x29, 0x00, 0x00, 0x00, 0x28, 0x00, 0x00, 0x00, 0xD2, 0x04, 0x00, 0x00, 0x00, 0x01});
    // Tutorial_Idx: BinaryObjectString, ObjectId 4.
    s += Bytes({0x06, 0x04, 0x00, 0x00, 0x00, 0x0F}) + "Tutorial_Idx_01";
    // MessageEnd.
    s += Bytes({0x0B});
    return s;
}

// Must stay in step with the bytes of Known_Stream, value for value, or both directions of the
// byte test fail.
Player_Property Known_Record() {
    Player_Property r;
    r.Name = "Kai";
    r.Level_Max = 41;
    r.Level_Continued_Current = 40;
    r.Score_Max = 1234;
    r.Sound_Switch = false;
    r.Push_Switch = true;
    r.Tutorial_Idx = "Tutorial_Idx_01";
    return r;
}

// Offsets in Known_Stream, from its layout.
constexpr std::size_t At_Library_Name = 22, At_Class_Id = 88, At_Class_Name = 92, At_Member_Count = 125,
                      At_Second_Member_Name = 134, At_Binary_Types = 216, At_Primitive_Types = 223,
                      At_Name_Record = 232, At_Name_Length = 237, At_Sound = 253, At_Tutorial_Record = 255,
                      At_Message_End = 276, Known_Size = 277;

TEST(Player_Stream, WritesTheKnownRecordByteForByte) {
    const std::string expected = Known_Stream();
    // Ties the hand-counted offsets to the stream: 17 bytes of header, 70 of library record, 145
    // of class description, 44 of values and 1 end byte make 277. If this fails, the crafted cases
    // would be altering the wrong fields.
    ASSERT_EQ(expected.size(), Known_Size);
    // Each direction is held to the fixed bytes on its own. A round trip alone would still pass if
    // writer and reader shared the same mistake.
    EXPECT_EQ(Player_Property_To_Stream(Known_Record()), expected);
    EXPECT_EQ(Player_Property_From_Stream(expected), Known_Record());
}

TEST(Player_Stream, TheDefaultRecordHoldsTheDefaults) {
    // The expected values are spelled out below, because comparing with another Player_Property()
    // would pass whatever the defaults were.
    Player_Property r = Player_Property_From_Stream(Player_Property_To_Stream(Player_Property()));
    EXPECT_EQ(r.Name, "");
    EXPECT_EQ(r.Level_Max, 0);
    EXPECT_EQ(r.Level_Continued_Current, 0);
    EXPECT_EQ(r.Score_Max, 0);
    EXPECT_TRUE(r.Sound_Switch);
    EXPECT_TRUE(r.Push_Switch);
    EXPECT_EQ(r.Tutorial_Idx, "Tutorial_Idx_00");
}

struct Trip_Case {
    const char* what;
    Player_Property record;
};

// The three integers sit side by side and the compiler cannot tell them apart: the order is
// Level_Max, Level_Continued_Current, Score_Max.
Player_Property Record(std::string name, int level, int continued, int score, bool sound, bool push,
                       std::string tutorial) {
    Player_Property r;
    r.Name = std::move(name);
    r.Level_Max = level;
    r.Level_Continued_Current = continued;
    r.Score_Max = score;
    r.Sound_Switch = sound;
    r.Push_Switch = push;
    r.Tutorial_Idx = std::move(tutorial);
    return r;
}

// GoogleTest finds this overload through the namespace of Trip_Case and prints the description for
// a case; without it, the output would be a dump of the object's bytes.
void PrintTo(const Trip_Case& c, std::ostream* os) {
    *os << c.what;
}

class Round_Trip : public ::testing::TestWithParam<Trip_Case> {};

TEST_P(Round_Trip, ReadsBackWhatWasWritten) {
    const Player_Property& r = GetParam().record;
    EXPECT_EQ(Player_Property_From_Stream(Player_Property_To_Stream(r)), r);
}

// The switches are tried in each mixed state, so that swapping them cannot go unnoticed. Lengths
// of 128 and 20000 lie just past one length byte (up to 127) and past two (up to 16383). INT_MIN
// and -1 exercise the sign bit, and the repeated text must come back in both members however it is
// stored.
INSTANTIATE_TEST_SUITE_P(
    Cases, Round_Trip,
    ::testing::Values(Trip_Case{"empty name, the second tutorial",
                                Record("", 0, 0, 0, true, true, "Tutorial_Idx_01")},
                      Trip_Case{"both texts empty", Record("", 3, 2, 1, true, true, "")},
                      Trip_Case{"sound off, push on", Record("a", 1, 1, 1, false, true, "t")},
                      Trip_Case{"sound on, push off", Record("a", 1, 1, 1, true, false, "t")},
                      Trip_Case{"both off", Record("a", 1, 1, 1, false, false, "t")},
                      Trip_Case{"extreme integers", Record("x", INT_MAX, INT_MIN, -1, true, true, "t")},
                      Trip_Case{"non-ASCII name", Record("S\xC3\xB8ren \xE6\x9D\x8E \xF0\x9F\x8E\xAE", 5, 4,
                                                         3, true, true, "Tutorial_Idx_00")},
                      Trip_Case{"a name of 128 bytes: two-byte length",
                                Record(std::string(128, 'n'), 1, 2, 3, true, true, "t")},
                      Trip_Case{"a name of 20000 bytes: three-byte length",
                                Record(std::string(20000, 'n'), 1, 2, 3, true, true, "t")},
                      Trip_Case{"the same text twice", Record("same", 1, 2, 3, true, true, "same")}));

TEST(Player_Stream, LengthPrefixesUseSevenBitGroupsLowFirst) {
    // 300 = 0b10'0101100: low group 0x2C with the continuation bit, then 0x02.
    const std::string s = Player_Property_To_Stream(Record(std::string(300, 'n'), 0, 0, 0, true, true, "t"));
    // The fields before the name do not depend on its length, so At_Name_Length holds here too.
    // Taking the first 'n' as well proves that the prefix stops after two bytes: 0x2C + 2 * 128 =
    // 300.
    EXPECT_EQ(s.substr(At_Name_Length, 3), Bytes({0xAC, 0x02, 'n'}));
}

TEST(Player_Stream, TheWriterRefusesWhatTheReaderWouldRefuse) {
    // 0xFF cannot occur in UTF-8 at all, and ED A0 80 in the next check encodes the surrogate
    // U+D800, so each text member is validated.
    EXPECT_THROW(Player_Property_To_Stream(Record("\xFF", 0, 0, 0, true, true, "t")), std::invalid_argument);
    EXPECT_THROW(Player_Property_To_Stream(Record("a", 0, 0, 0, true, true, "\xED\xA0\x80")),
                 std::invalid_argument);
    // The name alone fills the whole size limit, so the records around it push the stream over.
    EXPECT_THROW(
        Player_Property_To_Stream(Record(std::string(Max_Save_File_Bytes, 'n'), 0, 0, 0, true, true, "t")),
        std::invalid_argument);
}

// The two altered streams start from separate copies, because shortening the name record in one
// would move At_Tutorial_Record. The lengths removed are record type, object id, length byte and
// text: 21 bytes for the mark and 9 for the name.
TEST(Player_Stream, ATextMayReferToAnEarlierStringOrBeNull) {
    std::string s = Known_Stream();
    // Tutorial_Idx as a MemberReference to object 3, the name.
    s.replace(At_Tutorial_Record, 1 + 4 + 1 + 15, Bytes({0x09, 0x03, 0x00, 0x00, 0x00}));
    // Name as ObjectNull.
    std::string null_name = Known_Stream();
    null_name.replace(At_Name_Record, 1 + 4 + 1 + 3, Bytes({0x0A}));
    EXPECT_EQ(Player_Property_From_Stream(s).Tutorial_Idx, "Kai");
    // With the name null, object id 3 is never introduced, yet the later id 4 is still accepted:
    // ids have to be new, not consecutive. A null text is read as an empty one.
    Player_Property r = Player_Property_From_Stream(null_name);
    EXPECT_EQ(r.Name, "");
    EXPECT_EQ(r.Level_Max, 41);
    EXPECT_EQ(r.Tutorial_Idx, "Tutorial_Idx_01");
}

// The place changed and the offset reported are separate because they can differ. The unknown
// reference is spliced in at 255, where its record begins, but the error names 256, where the
// object id stands.
struct Crafted_Case {
    const char* what;
    std::size_t at;       // where the stream is changed
    std::size_t removed;  // bytes taken out there
    std::string inserted; // bytes put in their place
    std::size_t offset;   // the offset that the error names
    std::string message;  // the error, after "byte N: "
};

void PrintTo(const Crafted_Case& c, std::ostream* os) {
    *os << c.what;
}

class Crafted_Stream : public ::testing::TestWithParam<Crafted_Case> {};

TEST_P(Crafted_Stream, IsRefusedSayingWhatAndWhere) {
    const Crafted_Case& c = GetParam();
    std::string s = Known_Stream();
    // With nothing removed this is an insertion, and a position equal to the size is allowed,
    // which the cases at Known_Size use to append. A position beyond the size would throw
    // std::out_of_range instead.
    s.replace(c.at, c.removed, c.inserted);
    // The exception is caught by hand because the offset and the text are both compared; another
    // exception type escapes and fails the test.
    try {
        Player_Property_From_Stream(s);
        FAIL() << "accepted";
    } catch (const nrbf::Error& e) {
        EXPECT_EQ(e.Offset(), c.offset);
        EXPECT_EQ(std::string(e.what()), "byte " + std::to_string(c.offset) + ": " + c.message);
    }
}

// For strings, the offset constants point at the length byte, so the first letter is one further
// on: At_Second_Member_Name + 8 is the eighth letter of Level_Max, the 'a'. A message quotes what
// is left after the splice. For FF 01 the length is 127 + 128 = 255; the stream has grown to 278
// bytes and the prefix ends at 239, leaving 39. The 64 KiB case must trip the size limit before
// the trailing-byte check, which would name offset 277.
INSTANTIATE_TEST_SUITE_P(
    Cases, Crafted_Stream,
    ::testing::Values(
        Crafted_Case{"empty", 0, Known_Size, "", 0,
                     "the stream ends inside the stream header (1 bytes needed, 0 left)"},
        Crafted_Case{"another first record", 0, 1, Bytes({0x01}), 0,
                     "expected the stream header (record type 0), found record type 1"},
        Crafted_Case{"header id 0", 5, 4, Bytes({0, 0, 0, 0}), 5, "the header id is 0, expected -1"},
        Crafted_Case{"version 2.0", 9, 1, Bytes({0x02}), 9, "the major version is 2, expected 1"},
        Crafted_Case{"version 1.1", 13, 1, Bytes({0x01}), 13, "the minor version is 1, expected 0"},
        Crafted_Case{"no library", 17, 1, Bytes({0x05}), 17,
                     "expected the library record (record type 12), found record type 5"},
        Crafted_Case{
            "another library", At_Library_Name + 1, 9, "otherGame", At_Library_Name,
            "the library name is 'otherGame, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null', "
            "expected 'shapefall, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null'"},
        Crafted_Case{"the class is not the root", At_Class_Id, 1, Bytes({0x07}), At_Class_Id,
                     "the class has the object id 7, but the header names 1 as the root"},
        Crafted_Case{"another class", At_Class_Name + 32, 1, "z", At_Class_Name,
                     "the class name is 'GM_ControlCenter+Player_Propertz', expected "
                     "'GM_ControlCenter+Player_Property'"},
        Crafted_Case{"six members", At_Member_Count, 1, Bytes({0x06}), At_Member_Count,
                     "the member count is 6, expected 7"},
        Crafted_Case{"a renamed member", At_Second_Member_Name + 8, 1, "i", At_Second_Member_Name,
                     "the name of member 2 is 'Level_Mix', expected 'Level_Max'"},
        Crafted_Case{"an int as a string", At_Binary_Types + 1, 1, Bytes({0x01}), At_Binary_Types + 1,
                     "the binary type of Level_Max is 1, expected 0"},
        Crafted_Case{"a switch as an int", At_Primitive_Types + 3, 1, Bytes({0x08}), At_Primitive_Types + 3,
                     "the primitive type of Sound_Switch is 8, expected 1"},
        Crafted_Case{"a boolean of 2", At_Sound, 1, Bytes({0x02}), At_Sound,
                     "Sound_Switch is 2, not a boolean (0 or 1)"},
        Crafted_Case{
            "the name as a class", At_Name_Record, 1, Bytes({0x05}), At_Name_Record,
            "expected Name as a string, a reference or null (record type 6, 9 or 10), found record type 5"},
        Crafted_Case{"the name with the class's object id", At_Name_Record + 1, 1, Bytes({0x01}),
                     At_Name_Record + 1, "Name has the object id 1, which is not a new object id"},
        Crafted_Case{"the tutorial mark with the name's object id", At_Tutorial_Record + 1, 1, Bytes({0x03}),
                     At_Tutorial_Record + 1,
                     "Tutorial_Idx has the object id 3, which is not a new object id"},
        Crafted_Case{"a reference to no earlier string", At_Tutorial_Record, 21, Bytes({0x09, 0x07, 0, 0, 0}),
                     At_Tutorial_Record + 1, "Tutorial_Idx refers to object 7, which is no earlier string"},
        Crafted_Case{"a length prefix of six bytes", At_Name_Length, 1,
                     Bytes({0x83, 0x80, 0x80, 0x80, 0x80, 0x00}), At_Name_Length,
                     "the length prefix of Name is longer than 5 bytes"},
        Crafted_Case{"a length past the end", At_Name_Length, 1, Bytes({0xFF, 0x01}), At_Name_Length,
                     "Name claims 255 bytes, but only 39 are left"},
        Crafted_Case{"an overlong UTF-8 form", At_Name_Length, 4, Bytes({0x03, 'K', 0xC0, 0x80}),
                     At_Name_Length + 2, "Name is not valid UTF-8"},
        Crafted_Case{"a UTF-16 surrogate", At_Name_Length, 4, Bytes({0x03, 0xED, 0xA0, 0x80}),
                     At_Name_Length + 1, "Name is not valid UTF-8"},
        Crafted_Case{"a code point above U+10FFFF", At_Name_Length, 4, Bytes({0x03, 0xF4, 0x90, 0x80}),
                     At_Name_Length + 1, "Name is not valid UTF-8"},
        Crafted_Case{"no message end", At_Message_End, 1, Bytes({0x0C}), At_Message_End,
                     "expected the end of the message (record type 11), found record type 12"},
        Crafted_Case{"a trailing byte", Known_Size, 0, Bytes({0x00}), Known_Size,
                     "1 byte follows the end of the message"},
        Crafted_Case{"a file over 64 KiB", Known_Size, 0, std::string(Max_Save_File_Bytes, '\0'),
                     Max_Save_File_Bytes, "the file is longer than 65536 bytes"}));

TEST(Crafted_Stream, EveryTruncationIsRefused) {
    const std::string s = Known_Stream();
    // Runs from the empty stream up to 276 bytes, where only the end record is missing, so each
    // field is cut off at some point.
    for (std::size_t n = 0; n < s.size(); ++n) {
        try {
            Player_Property_From_Stream(std::string_view(s).substr(0, n));
            // Not fatal, so one run lists every length that was wrongly accepted.
            ADD_FAILURE() << "a stream cut to " << n << " bytes was accepted";
        } catch (const nrbf::Error& e) {
            // An error may point at most at the end of what was given, not at a position in the
            // part cut away.
            EXPECT_LE(e.Offset(), n) << "cut to " << n;
        }
    }
}

// first_invalid is a byte index into text, and no value means that the whole text is valid.
struct Utf8_Case {
    std::string text;
    std::optional<std::size_t> first_invalid;
};

// The index is that of the byte where the bad sequence starts, not of the byte that spoils it: E2
// 28 A1 gives 0 although 28 is the wrong one. The valid rows sit at the edges of the ranges. The
// overlong rows encode U+007F, U+07FF and U+FFFF, the highest values that fit a form one byte
// shorter.
TEST(Utf8, StrictDecodingFindsTheFirstBadByte) {
    const Utf8_Case cases[] = {
        {"", std::nullopt},
        {"plain", std::nullopt},
        {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xAE", std::nullopt}, // é € 🎮
        {"\xF4\x8F\xBF\xBF", std::nullopt},                     // U+10FFFF
        {"\xED\x9F\xBF", std::nullopt},                         // U+D7FF, just below the surrogates
        {"a\x80", 1},                                           // a lone continuation byte
        {"ab\xC1\xBF", 2},                                      // overlong two-byte form
        {"\xE0\x9F\xBF", 0},                                    // overlong three-byte form
        {"\xF0\x8F\xBF\xBF", 0},                                // overlong four-byte form
        {"x\xED\xBF\xBF", 1},                                   // a low surrogate
        {"\xF5\x80\x80\x80", 0},                                // above U+10FFFF
        {"\xE2\x82", 0},                                        // cut short
        {"\xE2\x28\xA1", 0},                                    // a bad continuation
    };
    for (const Utf8_Case& c : cases)
        EXPECT_EQ(nrbf::First_Invalid_Utf8(c.text), c.first_invalid) << c.text;
}

} // namespace
