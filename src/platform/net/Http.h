#pragma once
// Requests over HTTP/1.1 to a web service, never on the frame: a client hands a request over and goes
// on; the answer comes back later, on the caller's thread, when it calls Poll().
//
// The build chooses how a request travels: on the desktop a thread of the client's own sends one request
// at a time over a socket (Boost.Beast; https through OpenSSL, the server's certificate checked against
// the system's authorities and its name), in the browser the page's fetch() does. Either way the answers
// are handed to their callbacks in Poll(), in the order the requests finished, and a request that got no
// answer (no network, a refused connection, a time-out, a body beyond the bound) says so in `error` with
// status 0.
//
// A client never writes to the log: the caller hears everything through the answer, on its own thread,
// where the log and a test's capture of it live. Nothing of a request (a header with a secret in it) is
// ever printed.
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace host {

struct Http_Request {
    std::string method = "GET";
    std::string url; // absolute: http://host:port/path?query or https://...
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    double timeout_seconds = 15; // for the whole exchange
};

struct Http_Response {
    int status = 0;          // 0: no answer, and `error` says why
    std::string body;        // at most Max_Answer_Bytes
    std::string error;       // a sentence, when status is 0
    double retry_after = -1; // seconds from a Retry-After header, -1 without one
    bool Ok() const { return status >= 200 && status < 300; }
};

class Http_Client {
public:
    using Done = std::function<void(Http_Response)>;
    static constexpr std::size_t Max_Answer_Bytes = 4u << 20;

    virtual ~Http_Client() = default;
    // Hands the request over; `done` runs in a later Poll().
    virtual void Send(Http_Request request, Done done) = 0;
    // Runs the callbacks of the answers that have come since the last call.
    virtual void Poll() = 0;
    // Requests handed over whose callbacks have not run yet.
    virtual std::size_t Pending() const = 0;
    // Waits up to `seconds` for an answer to come (a tool that has nothing else to do; never the game's
    // frame), then polls. Where requests cannot be waited for (the browser) it only polls.
    virtual void Wait(double seconds) = 0;
};

// The build's own client: the socket thread on the desktop, fetch() in the browser.
std::unique_ptr<Http_Client> Make_Http_Client();

// An address's parts: scheme ("http" or "https"), host, port and the path below which the service lies
// ("" or "/base", never ending in "/").
struct Url {
    std::string scheme;
    std::string host;
    int port = 0;
    std::string path;
    // scheme://host[:port] (the port left out where it is the scheme's own).
    std::string Origin() const;
};
// Reads an http:// or https:// address with no user, query or fragment; nothing, with the reason in
// *problem, otherwise.
std::optional<Url> Parse_Url(std::string_view text, std::string* problem = nullptr);

} // namespace host
