#pragma once
// The save and load helpers of the general helper collection.
#include <optional>
#include <string>
#include <string_view>

#include "persist/Player_Property.h"
#include "persist/Save_Location.h"

namespace GeneralClass {

// The full path of a save file:
//   Android  the persistent-data path cut at its last "/", joined with fileName
//            (/x/y/files -> /x/y/PlayerData.dat);
//   iOS      the persistent-data path without its last 5 characters, cut at its last "/", joined with
//            "Documents", then with fileName (/a/b/Documents -> /a/b/Documents/PlayerData.dat);
//   other    the data directory, then "/Data/Test/", then fileName.
std::string AndroidPath(const Save_Location& where, std::string_view fileName);

// Writes the record crash-safely (persist/Save_File.h). True when it is on disk; a failure is logged as a
// warning, leaves the previous file whole and, with `error`, says why there.
bool Data_Save(const Save_Location& where, std::string_view fileName, const Player_Property& value,
               std::string* error = nullptr);

// The stored record, or nothing when there is no file. A file that is not one player record throws a
// Save_File_Error.
std::optional<Player_Property> Data_Load(const Save_Location& where, std::string_view fileName);

// The whole file as text, or nothing when there is no file; a file that cannot be read throws.
std::optional<std::string> TextExitCheckReturn(const Save_Location& where, std::string_view fileName);

} // namespace GeneralClass
