#pragma once
// A request's JSON body read strictly: one object, only the fields the path takes, each of its type and
// in its range. Every refusal is one sentence naming the field.
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace Server {

// Nesting deeper than this is refused before it is parsed.
constexpr int Max_Json_Depth = 16;

class Json_Body {
public:
    // The body as an object whose fields are all in `fields`; else `error` says why.
    static std::optional<Json_Body> Read(std::string_view body, std::initializer_list<const char*> fields,
                                         std::string& error);
    explicit Json_Body(nlohmann::json j) : m_J(std::move(j)) {}

    bool Has(const char* field) const { return m_J.contains(field); }
    const nlohmann::json& Json() const { return m_J; }

    // A name: 1 to 20 printable ASCII characters once the spaces at both ends are trimmed.
    std::optional<std::string> Name(const char* field, std::string& error) const;
    // A whole number from `lo` to `hi`.
    std::optional<std::uint64_t> Whole(const char* field, std::uint64_t lo, std::uint64_t hi,
                                       std::string& error) const;

private:
    nlohmann::json m_J;
};

// A name checked and trimmed, as above; `what` names it in the sentence.
std::optional<std::string> Player_Name(const nlohmann::json& v, const std::string& what, std::string& error);
// A whole number from lo to hi; `what` names it in the sentence.
std::optional<std::uint64_t> Whole_Number(const nlohmann::json& v, std::uint64_t lo, std::uint64_t hi,
                                          const std::string& what, std::string& error);

constexpr std::size_t Max_Name_Chars = 20;

} // namespace Server
