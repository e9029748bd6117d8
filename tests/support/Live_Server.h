#pragma once
// The real games server (shapefall-server) as a child of the test: started on a free port of the
// loopback with its SQLite file in a temporary directory, stopped with SIGTERM (as systemd stops it),
// and started again on the same port and database to show that what it accepted holds. Also the game's
// own binary run as a child (the bot as a client), with its output.
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/net/Http.h"
#include "support/Temp_Dir.h"

class Live_Server {
public:
    Live_Server() { Start(0); }
    ~Live_Server() { Stop(); }
    Live_Server(const Live_Server&) = delete;
    Live_Server& operator=(const Live_Server&) = delete;

    // Its address, http://127.0.0.1:PORT.
    const std::string& Url() const { return m_Url; }
    int Port() const { return m_Port; }
    const std::filesystem::path& Data() const { return m_Dir.Path(); }

    void Stop() {
        if (m_Pid <= 0) return;
        ::kill(m_Pid, SIGTERM);
        int status = 0;
        ::waitpid(m_Pid, &status, 0);
        m_Pid = -1;
    }
    // Started again, on the port it had and with the database it had.
    void Restart() {
        Stop();
        Start(m_Port);
    }

private:
    void Start(int port) {
        int out[2];
        if (::pipe(out) != 0) throw std::runtime_error("no pipe");
        const std::string listen = "127.0.0.1:" + std::to_string(port);
        const std::string db = "sqlite:" + (m_Dir.Path() / "server.db").string();
        std::vector<std::string> args = {
            SHAPEFALL_SERVER_BINARY,        "--listen",  listen, "--db",       db,  "--no-site", "--assets",
            SHAPEFALL_SOURCE_DIR "/assets", "--threads", "2",    "--checkers", "1", "--quiet"};
        m_Pid = ::fork();
        if (m_Pid == 0) {
            ::dup2(out[1], 2);
            ::close(out[0]);
            ::close(out[1]);
            std::vector<char*> argv;
            for (std::string& a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(out[1]);
        // Its first line names where it listens: "shapefall-server: listening on http://HOST:PORT/ (...)".
        std::string text;
        char buf[512];
        for (int waited = 0;
             text.find("listening on") == std::string::npos || text.find('\n') == std::string::npos;) {
            pollfd p{out[0], POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) {
                if ((waited += 100) > 20000) break;
                continue;
            }
            const ssize_t n = ::read(out[0], buf, sizeof buf);
            if (n <= 0) break;
            text.append(buf, static_cast<std::size_t>(n));
        }
        ::close(out[0]); // later lines (there are none with --quiet but its stop) go nowhere
        const std::size_t at = text.find("http://");
        if (at == std::string::npos) throw std::runtime_error("shapefall-server did not start: " + text);
        const std::size_t colon = text.find(':', at + 7);
        m_Port = std::stoi(text.substr(colon + 1));
        m_Url = "http://127.0.0.1:" + std::to_string(m_Port);
    }

    Temp_Dir m_Dir;
    pid_t m_Pid = -1;
    int m_Port = 0;
    std::string m_Url;
};

// A run of the game's binary: its exit status and what it printed on stdout.
struct Run_Result {
    int status = -1;
    std::string out;
};

// The game's binary started with `args`, its stdout on `*out` (a pipe's end), its stderr nowhere.
inline pid_t Start_Game(const std::vector<std::string>& args, int* out_fd) {
    int out[2];
    if (::pipe(out) != 0) return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], 1);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 2);
        ::close(out[0]);
        ::close(out[1]);
        std::vector<std::string> all = {SHAPEFALL_BINARY};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : all)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    *out_fd = out[0];
    return pid;
}

// Runs the game's binary with `args`, at most `seconds`; killed (status -1) when it takes longer.
inline Run_Result Run_Game(const std::vector<std::string>& args, int seconds = 120) {
    int fd = -1;
    const pid_t pid = Start_Game(args, &fd);
    if (pid < 0) return {};
    Run_Result r;
    char buf[4096];
    for (int waited = 0;;) {
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, 100);
        if (ready == 0) {
            if ((waited += 100) > seconds * 1000) {
                ::kill(pid, SIGKILL);
                break;
            }
            continue;
        }
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0) break;
        r.out.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    int status = 0;
    ::waitpid(pid, &status, 0);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// One request to a server, waited for (a test's own look at what the server holds).
inline host::Http_Response Fetch(host::Http_Request request) {
    std::unique_ptr<host::Http_Client> client = host::Make_Http_Client();
    host::Http_Response answer;
    bool done = false;
    client->Send(std::move(request), [&](host::Http_Response r) {
        answer = std::move(r);
        done = true;
    });
    for (int i = 0; i < 300 && !done; ++i)
        client->Wait(0.1);
    return answer;
}
