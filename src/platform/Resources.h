#pragma once
// The game's resources: templates (named recipes that build a node tree), shared objects such as
// skeleton data, and text resources read from the asset directory.
//
// Paths are "Folder/Name". A folder lists its templates in the order they were registered, which is the
// fixed order that callers index ("Block" element 0 is the board cell, element 1 the monster slot). A text
// resource "Data/Stage_Property" is the file <assets>/data/Stage_Property.tsv.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace host {

class Node;

class Resources {
public:
    using Recipe = std::function<std::unique_ptr<Node>()>;

    explicit Resources(std::filesystem::path asset_root);

    const std::filesystem::path& Asset_Root() const { return m_Root; }

    // Templates.
    void Register_Template(std::string path, Recipe recipe);
    bool Has_Template(std::string_view path) const;
    // Runs the recipe: a new, unparented tree, as ready as a node loaded from a file. Throws when the path
    // names no template.
    std::unique_ptr<Node> Build(std::string_view path) const;
    // The paths of the templates directly in `folder`, in registration order.
    std::vector<std::string> List_Folder(std::string_view folder) const;

    // Shared objects by path, typed.
    template <class T>
    void Register_Object(std::string path, std::shared_ptr<T> object) {
        Put_Object(std::move(path), std::type_index(typeid(T)), std::static_pointer_cast<void>(object));
    }
    // The object at `path` when it is a T, otherwise null.
    template <class T>
    std::shared_ptr<T> Get_Object(std::string_view path) const {
        return std::static_pointer_cast<T>(Find_Object(path, std::type_index(typeid(T))));
    }

    // Text resources. Nothing when there is no such file; nothing, and the sentence in *error, when what
    // stands there is not a regular file or is longer than Max_Text_Bytes.
    std::optional<std::string> Load_Text(std::string_view name, std::string* error = nullptr) const;
    static constexpr std::size_t Max_Text_Bytes = 4u << 20;
    // The file that a text resource name stands for (whether or not it exists).
    std::filesystem::path Text_Path(std::string_view name) const;
    // Serves a text resource from memory instead of a file (tests, tools).
    void Override_Text(std::string name, std::string text);

    // Where the assets are: $SHAPEFALL_ASSET_DIR, then next to an installed binary
    // (<bin>/../share/shapefall/assets), then <bin>/assets, then the source tree.
    static std::filesystem::path Find_Asset_Root(const char* argv0 = nullptr);

private:
    void Put_Object(std::string path, std::type_index type, std::shared_ptr<void> object);
    std::shared_ptr<void> Find_Object(std::string_view path, std::type_index type) const;

    struct Template {
        std::string path;
        Recipe recipe;
    };
    struct Object {
        std::string path;
        std::type_index type;
        std::shared_ptr<void> object;
    };
    std::filesystem::path m_Root;
    std::vector<Template> m_Templates;
    std::vector<Object> m_Objects;
    std::vector<std::pair<std::string, std::string>> m_Texts;
};

} // namespace host
