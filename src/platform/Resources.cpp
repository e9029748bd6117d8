/*
 * Holds templates, shared objects and in-memory texts in plain lists that are searched from the
 * front by exact, case-sensitive path. Registering a path again replaces its entry in place, so a
 * path occurs at most once per list and the first match is the only one. Texts alone reach the
 * disk: a name without an override is turned into a file path under the asset root.
 */
#include "platform/Resources.h"

#include <cctype>
#include <cstdlib>
#include <stdexcept>
#include <system_error>

#include "base/Files.h"
#include "platform/Node.h"

namespace host {

namespace fs = std::filesystem;

Resources::Resources(fs::path asset_root) : m_Root(std::move(asset_root)) {}

// Replacing in place keeps the template's position, and with it the indices that callers use on
// List_Folder's result.
void Resources::Register_Template(std::string path, Recipe recipe) {
    for (auto& t : m_Templates) {
        if (t.path == path) {
            t.recipe = std::move(recipe);
            return;
        }
    }
    m_Templates.push_back({std::move(path), std::move(recipe)});
}

bool Resources::Has_Template(std::string_view path) const {
    for (const auto& t : m_Templates)
        if (t.path == path) return true;
    return false;
}

std::unique_ptr<Node> Resources::Build(std::string_view path) const {
    for (const auto& t : m_Templates)
        if (t.path == path) return t.recipe();
    throw std::runtime_error("no template '" + std::string(path) + "'");
}

std::vector<std::string> Resources::List_Folder(std::string_view folder) const {
    std::vector<std::string> out;
    for (const auto& t : m_Templates) {
        std::string_view p = t.path;
        // The size test comes first and keeps p[folder.size()] in range. For "Block", "Block/Cell"
        // is listed, "Blocks/Cell" fails the '/' test and "Block/Old/Cell" has a second slash.
        if (p.size() > folder.size() && p.substr(0, folder.size()) == folder && p[folder.size()] == '/' &&
            p.find('/', folder.size() + 1) == std::string_view::npos)
            out.push_back(t.path);
    }
    return out;
}

void Resources::Put_Object(std::string path, std::type_index type, std::shared_ptr<void> object) {
    for (auto& o : m_Objects) {
        if (o.path == path) {
            o.type = type;
            o.object = std::move(object);
            return;
        }
    }
    m_Objects.push_back({std::move(path), type, std::move(object)});
}

// The recorded type is what makes Get_Object's cast from void valid. It must match exactly: an
// object registered as a derived type is not found as its base.
std::shared_ptr<void> Resources::Find_Object(std::string_view path, std::type_index type) const {
    for (const auto& o : m_Objects)
        if (o.path == path) return o.type == type ? o.object : nullptr;
    return nullptr;
}

// Only the folder is lowercased; the rest of the name keeps its case, which matters on a
// case-sensitive file system.
fs::path Resources::Text_Path(std::string_view name) const {
    std::size_t slash = name.find('/');
    std::string folder(name.substr(0, slash));
    for (char& c : folder)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string file(slash == std::string_view::npos ? std::string_view{} : name.substr(slash + 1));
    fs::path base = m_Root / folder;
    // The order decides when several files share a name: a .tsv hides a .txt, and both hide a
    // .json.
    for (const char* ext : {".tsv", ".txt", ".json"}) {
        fs::path candidate = base / (file + ext);
        std::error_code ec;
        if (fs::is_regular_file(candidate, ec)) return candidate;
    }
    return base / (file + ".tsv");
}

void Resources::Override_Text(std::string name, std::string text) {
    for (auto& t : m_Texts) {
        if (t.first == name) {
            t.second = std::move(text);
            return;
        }
    }
    m_Texts.emplace_back(std::move(name), std::move(text));
}

// Overrides are compared with the name as given, before any lowercasing, and are not held to
// Max_Text_Bytes.
std::optional<std::string> Resources::Load_Text(std::string_view name, std::string* error) const {
    for (const auto& t : m_Texts)
        if (t.first == name) return t.second;
    return Read_File(Text_Path(name), Max_Text_Bytes, error);
}

fs::path Resources::Find_Asset_Root(const char* argv0) {
    std::error_code ec;
    // Taken as it is, without checking that the directory exists.
    if (const char* env = std::getenv("SHAPEFALL_ASSET_DIR"); env && *env) return fs::path(env);
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    // Where the /proc link cannot be read, the program's own path is derived from argv0 and the
    // current directory.
    if (ec && argv0) exe = fs::absolute(argv0, ec);
    if (!exe.empty()) {
        fs::path bin = exe.parent_path();
        for (fs::path candidate : {bin / ".." / "share" / "shapefall" / "assets", bin / "assets"}) {
            // Asking for the "data" subfolder passes over an unrelated directory that happens to
            // be called "assets".
            if (fs::is_directory(candidate / "data", ec)) return fs::weakly_canonical(candidate, ec);
        }
    }
    return fs::path(SHAPEFALL_SOURCE_DIR) / "assets";
}

} // namespace host
