/*
 * Turns a request's body into a checked JSON object and takes single fields out of it, reporting a
 * refusal as an empty optional and a sentence in error. Read goes from a nesting count on the raw
 * text to parsing, then to the object test and the field names, and builds a Json_Body only when
 * all pass. Name and Whole then rely on holding an object: they test that the field is there and
 * leave its value to Player_Name and Whole_Number, which also serve values from elsewhere, such as
 * list elements.
 */
#include "server/service/Json_Body.h"

namespace Server {

namespace {

// The deepest nesting of arrays and objects, strings skipped: counted on the text, so that a body of
// ten thousand brackets costs nothing to refuse.
int Depth(std::string_view s) {
    int depth = 0, most = 0;
    bool in_string = false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (in_string) {
            // Skips the escaped character, so that an escaped quote does not end the string.
            if (c == '\\')
                ++i;
            else if (c == '"')
                in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            most = std::max(most, ++depth);
        } else if (c == ']' || c == '}') {
            // May fall below zero on stray closing brackets and so count too little, but the
            // parser stops at the first of them.
            --depth;
        }
    }
    return most;
}

} // namespace

std::optional<Json_Body> Json_Body::Read(std::string_view body, std::initializer_list<const char*> fields,
                                         std::string& error) {
    if (Depth(body) > Max_Json_Depth) {
        error = "the body nests deeper than " + std::to_string(Max_Json_Depth) + " levels";
        return std::nullopt;
    }
    nlohmann::json j = nlohmann::json::parse(body, nullptr, false);
    if (j.is_discarded()) {
        error = "the body is not JSON";
        return std::nullopt;
    }
    if (!j.is_object()) {
        error = "the body must be a JSON object";
        return std::nullopt;
    }
    for (const auto& [key, value] : j.items()) {
        bool known = false;
        for (const char* f : fields)
            known = known || key == f;
        if (!known) {
            // The cut at 40 bytes can split a UTF-8 character; turning other bytes into question
            // marks keeps the sentence plain ASCII, which can be written as JSON.
            std::string shown = key.substr(0, 40);
            for (char& c : shown)
                if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7e) c = '?';
            error = "the body has a field \"" + shown + "\" that this path does not take";
            return std::nullopt;
        }
    }
    return Json_Body(std::move(j));
}

std::optional<std::string> Player_Name(const nlohmann::json& v, const std::string& what, std::string& error) {
    const std::string sentence = what + " must be 1 to " + std::to_string(Max_Name_Chars) +
                                 " printable characters (letters, digits, "
                                 "spaces and the signs of a keyboard)";
    if (!v.is_string()) {
        error = sentence;
        return std::nullopt;
    }
    const std::string& s = v.get_ref<const std::string&>();
    // Only ASCII from space to tilde passes, so bytes equal characters in the length test below.
    // The cast matters where char is signed.
    for (char c : s)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7e) {
            error = sentence;
            return std::nullopt;
        }
    // Outer spaces do not count towards the length, and inner ones stay. A name that is empty or
    // all spaces finds no first character.
    const std::size_t first = s.find_first_not_of(' ');
    const std::size_t last = s.find_last_not_of(' ');
    if (first == std::string::npos || last - first + 1 > Max_Name_Chars) {
        error = sentence;
        return std::nullopt;
    }
    return s.substr(first, last - first + 1);
}

std::optional<std::uint64_t> Whole_Number(const nlohmann::json& v, std::uint64_t lo, std::uint64_t hi,
                                          const std::string& what, std::string& error) {
    // A negative number or a fraction leaves n empty; even 3.0 is refused, as the parser stores it
    // as floating point.
    std::optional<std::uint64_t> n;
    if (v.is_number_unsigned())
        n = v.get<std::uint64_t>();
    else if (v.is_number_integer() && v.get<std::int64_t>() >= 0)
        n = static_cast<std::uint64_t>(v.get<std::int64_t>());
    if (!n || *n < lo || *n > hi) {
        error = what + " must be a whole number from " + std::to_string(lo) + " to " + std::to_string(hi);
        return std::nullopt;
    }
    return n;
}

// Has comes first because at throws on a missing key.
std::optional<std::string> Json_Body::Name(const char* field, std::string& error) const {
    if (!Has(field)) {
        error = std::string("the body needs \"") + field + "\"";
        return std::nullopt;
    }
    return Player_Name(m_J.at(field), std::string("\"") + field + "\"", error);
}

std::optional<std::uint64_t> Json_Body::Whole(const char* field, std::uint64_t lo, std::uint64_t hi,
                                              std::string& error) const {
    if (!Has(field)) {
        error = std::string("the body needs \"") + field + "\"";
        return std::nullopt;
    }
    return Whole_Number(m_J.at(field), lo, hi, std::string("\"") + field + "\"", error);
}

} // namespace Server
