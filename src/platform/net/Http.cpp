// Addresses of web services (see Http.h). Only what a client of ours needs: a scheme of two, a host name
// or an IPv4 or bracketed IPv6 address, a port, and a base path; anything else (a user and password, a
// query, a fragment, spaces, control characters) is refused, since a service's address comes from a
// setting or the command line and is joined with the API's paths.
#include "platform/net/Http.h"

namespace host {

namespace {

// Writes the reason only when the caller passed a place for it, so a null `problem` is fine. The
// texts are sentence endings without a subject: the desktop client's Split puts "the address ..."
// in front of them.
bool Fail(std::string* problem, std::string text) {
    if (problem) *problem = std::move(text);
    return false;
}

// Explicit ASCII ranges keep the answer independent of the locale. An IPv4 address passes through
// the same digits and dots.
bool Host_Char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// '%' is not in the set, so a percent-escaped base path is refused. A request's own target does
// not come through here: Split hands over only what precedes its first slash.
bool Path_Char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~' || c == '/';
}

} // namespace

std::string Url::Origin() const {
    const bool own_port = (scheme == "http" && port == 80) || (scheme == "https" && port == 443);
    std::string origin = scheme;
    origin.append("://").append(host);
    if (!own_port) origin.append(":").append(std::to_string(port));
    return origin;
}

std::optional<Url> Parse_Url(std::string_view text, std::string* problem) {
    Url u;
    std::string_view rest;
    if (text.rfind("http://", 0) == 0) {
        u.scheme = "http";
        u.port = 80;
        rest = text.substr(7);
    } else if (text.rfind("https://", 0) == 0) {
        u.scheme = "https";
        u.port = 443;
        rest = text.substr(8);
    } else {
        Fail(problem, "must begin with http:// or https://");
        return std::nullopt;
    }
    const std::size_t slash = rest.find('/');
    // Without a slash the count is npos, and substr then takes the whole rest.
    std::string_view authority = rest.substr(0, slash);
    std::string_view path = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
    if (authority.empty()) {
        Fail(problem, "has no host");
        return std::nullopt;
    }
    // Tested before the split at ':', so that "user:word@host" gets this reason rather than a
    // complaint about its port.
    if (authority.find('@') != std::string_view::npos) {
        Fail(problem, "must not carry a user or a password");
        return std::nullopt;
    }
    std::string_view port_text;
    if (authority.front() == '[') {
        const std::size_t close = authority.find(']');
        // The closing bracket at index 1 means "[]", with nothing inside.
        if (close == std::string_view::npos || close < 2) {
            Fail(problem, "has an IPv6 address without its closing ]");
            return std::nullopt;
        }
        for (char c : authority.substr(1, close - 1))
            if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == ':')) {
                Fail(problem, "has a character that is not in an IPv6 address");
                return std::nullopt;
            }
        // The brackets stay in the host, so that Origin() can append ":port" without ambiguity;
        // the desktop client strips them before resolving. "[::1]:8080" gives the host "[::1]" and
        // the port text "8080".
        u.host = std::string(authority.substr(0, close + 1));
        const std::string_view after = authority.substr(close + 1);
        if (!after.empty() && after.front() != ':') {
            Fail(problem, "has something after its IPv6 address");
            return std::nullopt;
        }
        if (!after.empty()) port_text = after.substr(1);
    } else {
        // The first ':' splits, so in "a:80:90" the port text is "80:90", which the digit check
        // refuses.
        const std::size_t colon = authority.find(':');
        u.host = std::string(authority.substr(0, colon));
        if (colon != std::string_view::npos) port_text = authority.substr(colon + 1);
        if (u.host.empty()) {
            Fail(problem, "has no host");
            return std::nullopt;
        }
        for (char c : u.host)
            if (!Host_Char(c)) {
                Fail(problem, "has a character that is not in a host name");
                return std::nullopt;
            }
    }
    if (authority.find(':') != std::string_view::npos && authority.front() != '[' && port_text.empty()) {
        Fail(problem, "has a ':' without a port");
        return std::nullopt;
    }
    if (!port_text.empty()) {
        int port = 0;
        for (char c : port_text) {
            // The bound is tested before each further digit, so `port` never exceeds 655359 and
            // cannot overflow, however long the text.
            if (c < '0' || c > '9' || port > 65535) {
                Fail(problem, "has a port that is not a number from 1 to 65535");
                return std::nullopt;
            }
            port = port * 10 + (c - '0');
        }
        // Catches what the loop lets through: "0", and a last digit that passes the bound, as in
        // "70000".
        if (port < 1 || port > 65535) {
            Fail(problem, "has a port that is not a number from 1 to 65535");
            return std::nullopt;
        }
        u.port = port;
    }
    for (char c : path)
        if (!Path_Char(c)) {
            Fail(problem, c == '?' || c == '#' ? "must not carry a query or a fragment"
                                               : "has a character that is not allowed in its path");
            return std::nullopt;
        }
    // "/base//" becomes "/base" and "/" becomes empty, so an API path starting with '/' can be
    // appended directly.
    while (!path.empty() && path.back() == '/')
        path.remove_suffix(1);
    u.path = std::string(path);
    return u;
}

} // namespace host
