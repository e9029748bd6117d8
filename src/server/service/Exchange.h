#pragma once
// A request and its answer as plain values: what the HTTP layer hands the service and sends back. The
// service never sees a socket, so that it is tested with these alone.
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "server/service/Time_Text.h"

namespace Server {

struct Request {
    std::string method;                       // GET, POST, ...
    std::string path;                         // without the query
    std::map<std::string, std::string> query; // decoded; a name given twice is refused before this
    std::string content_type;                 // the header, as sent
    std::string authorization;                // the header, as sent
    std::string idempotency_key;
    std::string body;
    Millis now = 0; // when it came: the one clock of the request
};

struct Answer {
    int status = 200;
    std::string content_type = "application/json; charset=utf-8";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
};

using Answer_Done = std::function<void(Answer)>;

// `body` with `status`; {"error": "<sentence>"} with `status`.
Answer Json_Answer(int status, const nlohmann::json& body);
Answer Error_Answer(int status, const std::string& sentence);
// A Content-Type's media type, lowercase, without its parameters: "text/plain; charset=utf-8" is
// "text/plain".
std::string Media_Type(const std::string& content_type);

} // namespace Server
