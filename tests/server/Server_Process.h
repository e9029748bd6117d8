/*
 * Spawns the server binary with its standard error on a pipe, reads that log until it names the
 * port the system chose, and then talks to that port over the loopback. The log text is shared:
 * starting, stopping and Log all add to it through one reader, which also keeps the pipe from
 * filling up. A test builds the process first, gives its port to a client or a raw exchange, and
 * stops it last, by hand for the exit status or through the destructor. A failed start throws, so
 * a finished object has had its server listening.
 */
#pragma once
// The real shapefall-server as a child process on a free port of the loopback, and a small client to
// talk to it over a socket: whole requests (Beast) or raw bytes (for what no client library would send).
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <chrono>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// Handed to posix_spawn, so the server gets the test's own environment.
extern char** environ;

namespace Server_Test {

class Server_Process {
public:
    // Starts the server on `db` with `extra` arguments, and waits until it listens.
    explicit Server_Process(const std::string& db, std::vector<std::string> extra = {}) {
        // Port 0 asks the system for a free port, so servers of several tests can run side by
        // side; the real number is known only from the log.
        std::vector<std::string> args = {SHAPEFALL_SERVER_BINARY,
                                         "--listen",
                                         "127.0.0.1:0",
                                         "--db",
                                         db,
                                         "--no-site",
                                         "--threads",
                                         "4",
                                         "--checkers",
                                         "2"};
        args.insert(args.end(), extra.begin(), extra.end());
        // These pointers lead into the strings of `args`, which must not change from here until
        // the spawn. The list has to end with a null pointer.
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        int err[2];
        // Close-on-exec keeps both pipe ends out of the server. The copy made onto descriptor 2
        // does not inherit that flag, so it alone survives there.
        if (pipe2(err, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, err[1], 2);
        if (posix_spawn(&m_Pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            throw std::runtime_error("the server did not start");
        posix_spawn_file_actions_destroy(&actions);
        // While the test held a write end too, reading would never report the end of the log after
        // the server exits.
        close(err[1]);
        m_Log = err[0];
        const std::string listening = "listening on http://127.0.0.1:";
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (m_Text.find(listening) == std::string::npos ||
               m_Text.find('/', m_Text.find(listening) + listening.size()) == std::string::npos) {
            // Gives up after 30 seconds, and also when a whole second brings no output or the log
            // ends because the server exited.
            if (std::chrono::steady_clock::now() > until || !Read_Log(1000))
                throw std::runtime_error("the server did not listen: " + m_Text);
        }
        port =
            static_cast<unsigned short>(std::stoi(m_Text.substr(m_Text.find(listening) + listening.size())));
    }
    ~Server_Process() {
        if (m_Pid > 0) Stop();
        if (m_Log >= 0) close(m_Log);
    }
    Server_Process(const Server_Process&) = delete;
    Server_Process& operator=(const Server_Process&) = delete;

    // SIGTERM, then the exit status (or -1 when it did not end within `seconds`; it is then killed).
    int Stop(int seconds = 20) {
        // Needs a child not yet waited for: m_Pid must be positive, as the destructor checks,
        // since kill reads -1 as all processes it may signal.
        kill(m_Pid, SIGTERM);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        int status = 0;
        while (waitpid(m_Pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > until) {
                kill(m_Pid, SIGKILL);
                waitpid(m_Pid, &status, 0);
                m_Pid = -1;
                return -1;
            }
            // Reading on while waiting lets a server that logs much during its shutdown finish,
            // where a full pipe would block it. It also spaces out the polling while the log is
            // quiet.
            Read_Log(50);
        }
        while (Read_Log(0)) {
        }
        // The child has been waited for and its number may be used again, so the destructor must
        // not signal it.
        m_Pid = -1;
        // A death by signal is told as shells do: signal 11 gives 139.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    // The server's resident memory (VmRSS), in KiB.
    long Resident_Kib() const {
        std::ifstream status("/proc/" + std::to_string(m_Pid) + "/status");
        // The line reads like "VmRSS:    5120 kB"; stol skips the blanks and stops at the unit.
        // Without such a line the answer is -1.
        for (std::string line; std::getline(status, line);)
            if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
        return -1;
    }
    const std::string& Log() {
        while (Read_Log(0)) {
        }
        return m_Text;
    }
    pid_t Pid() const { return m_Pid; }

    unsigned short port = 0;

private:
    // False means no new text, be it for silence during the wait, an error or the end of the log.
    // With a wait of 0 it takes only what is already there, so callers can loop on it to empty the
    // pipe.
    bool Read_Log(int wait_ms) {
        pollfd p{m_Log, POLLIN, 0};
        if (poll(&p, 1, wait_ms) <= 0) return false;
        char buf[4096];
        const ssize_t n = read(m_Log, buf, sizeof buf);
        if (n <= 0) return false;
        m_Text.append(buf, static_cast<std::size_t>(n));
        return true;
    }
    pid_t m_Pid = -1;
    int m_Log = -1;
    std::string m_Text;
};

struct Http_Reply {
    int status = 0;
    std::string body;
    std::map<std::string, std::string> headers;
    // A body that is not JSON gives a discarded value and no exception.
    nlohmann::json Json() const { return nlohmann::json::parse(body, nullptr, false); }
};

// One connection, kept alive across requests.
class Http_Client {
public:
    explicit Http_Client(unsigned short port) : m_Stream(m_Io) {
        m_Stream.connect(boost::asio::ip::tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), port));
    }
    Http_Reply Send(const std::string& method, const std::string& target, const std::string& body = "",
                    const std::map<std::string, std::string>& headers = {}) {
        namespace http = boost::beast::http;
        http::request<http::string_body> req(http::string_to_verb(method), target, 11);
        req.set(http::field::host, "127.0.0.1");
        // Set after Host, so a test can replace that header with its own.
        for (const auto& [name, value] : headers)
            req.set(name, value);
        if (!body.empty() && !headers.count("Content-Type"))
            req.set(http::field::content_type, "application/json");
        req.body() = body;
        // Sets Content-Length from the body, so the body must be in place before it.
        req.prepare_payload();
        m_Stream.expires_after(std::chrono::seconds(30));
        http::write(m_Stream, req);
        boost::beast::flat_buffer buffer;
        http::response_parser<http::string_body> parser;
        parser.body_limit(64u << 20);
        // The answer to a HEAD may state a length but carries no body; without this the read would
        // wait for one.
        if (method == "HEAD") parser.skip(true);
        http::read(m_Stream, buffer, parser);
        Http_Reply out;
        out.status = static_cast<int>(parser.get().result_int());
        out.body = parser.get().body();
        // A header sent twice keeps its last value, and names keep the case the server wrote.
        for (const auto& f : parser.get())
            out.headers[std::string(f.name_string())] = std::string(f.value());
        return out;
    }

private:
    // Must stay declared before the stream, which is built on it and has to be destroyed first.
    boost::asio::io_context m_Io;
    boost::beast::tcp_stream m_Stream;
};

// Raw bytes to the server, and all it sends back until it closes (or `seconds` pass).
inline std::string Raw_Exchange(unsigned short port, const std::string& bytes, int seconds = 15) {
    boost::asio::io_context io;
    boost::beast::tcp_stream s(io);
    s.connect(boost::asio::ip::tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), port));
    s.expires_after(std::chrono::seconds(seconds));
    boost::asio::write(s, boost::asio::buffer(bytes));
    std::string got;
    char buf[4096];
    boost::beast::error_code ec;
    for (;;) {
        const std::size_t n = s.read_some(boost::asio::buffer(buf), ec);
        // Appended before the error is looked at, so bytes that arrive with it are kept. The
        // server closing the connection also shows up as an error and ends the loop.
        got.append(buf, n);
        if (ec) break;
    }
    return got;
}

// The status of the first answer in raw bytes; 0 when there is none.
inline int Raw_Status(const std::string& reply) {
    // The prefix is 9 characters and the status 3, hence 12 at least: "HTTP/1.1 404 Not Found"
    // gives 404.
    if (reply.rfind("HTTP/1.1 ", 0) != 0 || reply.size() < 12) return 0;
    return std::stoi(reply.substr(9, 3));
}

} // namespace Server_Test
