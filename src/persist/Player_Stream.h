#pragma once
// The player record as one MS-NRBF stream, byte for byte what the .NET binary formatter writes for it:
//
//   SerializationHeaderRecord (0)   RootId 1, HeaderId -1, version 1.0
//   BinaryLibrary (12)              LibraryId 2, Player_Library_Name
//   ClassWithMembersAndTypes (5)    ObjectId 1, Player_Class_Name, 7 members: their names, their binary
//                                   types (String, five Primitives, String), the primitive types (Int32,
//                                   Int32, Int32, Boolean, Boolean), LibraryId 2
//   the values                      Name as BinaryObjectString (6) ObjectId 3; three Int32; two Booleans
//                                   (one byte, 1 or 0); Tutorial_Idx as BinaryObjectString ObjectId 4
//   MessageEnd (11)
//
// The writer and the reader walk the same member list (Player_Property_Members) and mirror each other.
// The reader accepts exactly that sequence, except that a text member may also be a MemberReference (9)
// to an earlier string of the stream, or an ObjectNull (10), read as the empty text. A stream longer than
// Max_Save_File_Bytes, trailing bytes, or anything else is an nrbf::Error naming what and at which byte.
#include <cstddef>
#include <string>
#include <string_view>

#include "persist/Player_Property.h"

inline constexpr std::string_view Player_Library_Name =
    "shapefall, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";
inline constexpr std::string_view Player_Class_Name = "GM_ControlCenter+Player_Property";
inline constexpr std::size_t Max_Save_File_Bytes = 64 * 1024;

// Throws std::invalid_argument when a text is not valid UTF-8 or the stream would be longer than
// Max_Save_File_Bytes: the reader would refuse what was written.
std::string Player_Property_To_Stream(const Player_Property& record);

Player_Property Player_Property_From_Stream(std::string_view bytes);
