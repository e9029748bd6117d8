#pragma once
// HTTP/1.1 on Boost.Beast and Asio: the listening socket, the connections, the limits, and the hand-over
// of each request to the service as plain values.
//
// A pool of threads runs one io_context. Each connection reads one request at a time on its own strand:
// it may wait Idle_Seconds for a request's first byte, and then the whole request (its headers and its
// body) must arrive within Request_Seconds, so that a client that sends a byte a second is cut off while
// every other connection is served. The headers are bounded by Header_Bytes, a body by the path's bound
// (a replay's or a JSON body's). The service answers on the thread it likes (a check answers from a
// worker); the answer is sent from the connection's strand, and one line per request is logged: method,
// path, status, time.
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "server/http/Site.h"
#include "server/service/Service.h"

namespace boost::asio {
class io_context;
}

namespace Server {

class Http_Server {
public:
    struct Options {
        std::string host = "127.0.0.1";
        unsigned short port = 8090; // 0: any free port (Port() says which)
        int threads = 2;
        int max_connections = 4096;
        bool log = true;
    };
    static constexpr int Idle_Seconds = 30;
    static constexpr int Request_Seconds = 10;
    static constexpr int Write_Seconds = 30;
    static constexpr std::size_t Header_Bytes = 8 * 1024;
    static constexpr std::size_t Json_Bytes = 64 * 1024;
    static constexpr std::size_t Replay_Bytes = 256 * 1024;

    // Listens at once (throws when the address cannot be taken); serves once Start() is called.
    Http_Server(Options options, Service& service, const Site* site);
    ~Http_Server();
    Http_Server(const Http_Server&) = delete;
    Http_Server& operator=(const Http_Server&) = delete;

    unsigned short Port() const;
    void Start();
    // Stops taking connections, lets the requests in progress be answered (up to `grace_seconds`), then
    // ends every connection and the threads.
    void Stop(double grace_seconds = 10);
    // Blocks until SIGTERM or SIGINT, then stops as Stop() does.
    void Run_Until_Signal();

    int Open_Connections() const { return m_Open.load(); }

    class Session;
    struct Shared; // what the sessions share (Http_Server.cpp)

private:
    void Accept();

    std::unique_ptr<boost::asio::io_context> m_Io;
    std::shared_ptr<Shared> m_Shared;
    Options m_Options;
    std::vector<std::thread> m_Threads;
    std::atomic<int> m_Open{0};
    struct Acceptor;
    std::unique_ptr<Acceptor> m_Acceptor;
};

// The path and query of a request's target, decoded; nothing when the target is not one (a bad escape,
// a NUL, a query name given twice, too long).
struct Target {
    std::string path;
    std::map<std::string, std::string> query;
};
std::optional<Target> Parse_Target(std::string_view target);

} // namespace Server
