#include "base/Json_Text.h"

#include <cstdio>

namespace host {

namespace {

using nlohmann::json;

// Walks the text again, only to learn the path of the value that the parse refused.
class Path_Finder : public nlohmann::json_sax<json> {
public:
    std::vector<std::string> path;
    bool failed = false;

    bool null() override { return Value(); }
    bool boolean(bool) override { return Value(); }
    bool number_integer(number_integer_t) override { return Value(); }
    bool number_unsigned(number_unsigned_t) override { return Value(); }
    bool number_float(number_float_t, const string_t&) override { return Value(); }
    bool string(string_t&) override { return Value(); }
    bool binary(binary_t&) override { return Value(); }
    bool start_object(std::size_t) override {
        m_Frames.push_back({false, 0, {}});
        return true;
    }
    bool key(string_t& k) override {
        m_Frames.back().key = k;
        return true;
    }
    bool end_object() override { return End(); }
    bool start_array(std::size_t) override {
        m_Frames.push_back({true, 0, {}});
        return true;
    }
    bool end_array() override { return End(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        failed = true;
        for (const Frame& f : m_Frames)
            path.push_back(f.array ? std::to_string(f.index) : f.key);
        return false;
    }

private:
    struct Frame {
        bool array;
        std::size_t index;
        std::string key;
    };
    bool Value() {
        if (!m_Frames.empty() && m_Frames.back().array) ++m_Frames.back().index;
        return true;
    }
    bool End() {
        m_Frames.pop_back();
        return Value();
    }
    std::vector<Frame> m_Frames;
};

// A key is outside text: a control character in it (a NUL above all, which would end the message where
// it stands) is written as its \u escape, as in the file.
void Append_Key(std::string& to, const std::string& key) {
    for (const char ch : key) {
        const auto u = static_cast<unsigned char>(ch);
        if (u < 0x20 || u == 0x7f) {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\u%04x", u);
            to += esc;
        } else {
            to += ch;
        }
    }
}

} // namespace

std::string Json_Failure::Pointer() const {
    std::string p;
    for (const std::string& part : path) {
        p += '/';
        Append_Key(p, part);
    }
    return p;
}

std::string Json_Failure::Dotted() const {
    if (path.empty()) return "(file)";
    std::string p;
    for (const std::string& part : path) {
        if (!p.empty()) p += '.';
        Append_Key(p, part);
    }
    return p;
}

std::optional<json> Parse_Json(std::string_view text, Json_Failure& failure) {
    try {
        return json::parse(text.begin(), text.end());
    } catch (const json::parse_error& e) {
        failure = {{}, std::string("not valid JSON (") + e.what() + ")"};
    } catch (const json::out_of_range&) {
        // The only range error of a parse: a number beyond a double.
        Path_Finder finder;
        json::sax_parse(text.begin(), text.end(), &finder);
        failure = {finder.path, "number out of range"};
    }
    return std::nullopt;
}

} // namespace host
