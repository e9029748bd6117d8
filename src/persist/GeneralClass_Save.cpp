#include "persist/GeneralClass_Save.h"

#include "base/Files.h"
#include "base/Log.h"
#include "persist/Save_File.h"

namespace {

// A text read through the save helpers is a save-sized file; nothing larger is read.
constexpr std::size_t Max_Text_Bytes = 1u << 20;

// Joins two parts of a path the way the platform does: a rooted second part stands alone, and one "/"
// separates the parts.
std::string Path_Combine(std::string_view a, std::string_view b) {
    if (a.empty() || (!b.empty() && b.front() == '/')) return std::string(b);
    std::string out(a);
    if (out.back() != '/') out += '/';
    out += b;
    return out;
}

// The text up to its last "/", without it; empty when there is no "/".
std::string_view Cut_At_Last_Slash(std::string_view s) {
    std::size_t at = s.rfind('/');
    return at == std::string_view::npos ? std::string_view{} : s.substr(0, at);
}

} // namespace

namespace GeneralClass {

std::string AndroidPath(const Save_Location& where, std::string_view fileName) {
    std::string_view data = where.persistent_data_path;
    switch (where.system) {
    case Runtime_System::Android:
        return Path_Combine(Cut_At_Last_Slash(data), fileName);
    case Runtime_System::IOS: {
        std::string_view trimmed = data.substr(0, data.size() >= 5 ? data.size() - 5 : 0);
        return Path_Combine(Path_Combine(Cut_At_Last_Slash(trimmed), "Documents"), fileName);
    }
    case Runtime_System::Other:
        break;
    }
    return where.data_directory + "/Data/Test/" + std::string(fileName);
}

bool Data_Save(const Save_Location& where, std::string_view fileName, const Player_Property& value,
               std::string* error) {
    const std::string path = AndroidPath(where, fileName);
    host::File_Result written = Write_Player_File(path, value);
    if (!written.ok) host::Log::Warning("the player record was not saved: " + written.error);
    if (error) *error = written.error;
    return written.ok;
}

std::optional<Player_Property> Data_Load(const Save_Location& where, std::string_view fileName) {
    return Read_Player_File(AndroidPath(where, fileName));
}

std::optional<std::string> TextExitCheckReturn(const Save_Location& where, std::string_view fileName) {
    const std::string path = AndroidPath(where, fileName);
    std::string error;
    std::optional<std::string> text = host::Read_File(path, Max_Text_Bytes, &error);
    if (!text && !error.empty()) throw Save_File_Error(error);
    return text;
}

} // namespace GeneralClass
