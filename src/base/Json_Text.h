#pragma once
// Parsing the text of a JSON file for the readers of assets, settings and scenarios. The library throws
// two kinds of error while it parses: a syntax error, and a number too large for a double ("1e999"),
// which readers used to let escape as a raw message. Both come back here as one failure that says where:
// the path of keys and indices to the value ("clips", "Music_0", "tempo"), and what is wrong.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

struct Json_Failure {
    std::vector<std::string> path; // keys and array indices down to the value at fault; empty for the file
    std::string problem;           // "number out of range", or "not valid JSON (...)"

    std::string Pointer() const; // "/clips/Music_0/tempo"; "" for the file
    std::string Dotted() const;  // "clips.Music_0.tempo"; "(file)" for the file
};

// The document, or nothing and the failure in *failure.
std::optional<nlohmann::json> Parse_Json(std::string_view text, Json_Failure& failure);

} // namespace host
