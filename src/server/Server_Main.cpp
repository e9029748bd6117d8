// shapefall-server's main: the command line, then the parts in the order they depend on each other (the
// tables, the database and its migrations, the checks, the service, the site, the HTTP server), served
// until SIGTERM or SIGINT, and taken down in the reverse order: no new request, the requests in progress
// answered, the checks ended, the database closed.
//
// Run with --checker, the program is one of the server's own checker processes instead.
#include <signal.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include "server/Server_Options.h"
#include "server/check/Checker.h"
#include "server/http/Http_Server.h"
#include "server/store/Schema.h"

namespace {

using namespace Server;

std::string Read_Text(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Answers kept under Idempotency-Keys go once they are older than the service keeps them, and weekly
// boards once they are older than the weeks it keeps: hourly, on a thread of its own (any server may do
// it; doing it twice deletes nothing twice).
class Housekeeping {
public:
    explicit Housekeeping(Connection_Pool& db) : m_Thread([this, &db] { Loop(db); }) {}
    ~Housekeeping() {
        {
            const std::lock_guard lock(m_Mutex);
            m_Stop = true;
        }
        m_Wake.notify_all();
        m_Thread.join();
    }

private:
    void Loop(Connection_Pool& db) {
        std::unique_lock lock(m_Mutex);
        while (!m_Wake.wait_for(lock, std::chrono::hours(1), [this] { return m_Stop; })) {
            try {
                Connection_Pool::Lease c = db.Take();
                const Millis now = Now();
                Db::Forget_Keys(*c, now - Service::Key_Keep);
                Db::Forget_Weeks(*c, Week_Start(now) - Service::Weeks_Kept * 7 * 86'400'000ll);
            } catch (const Sql_Error& e) {
                std::fprintf(stderr, "shapefall-server: housekeeping: %s\n", e.what());
            }
        }
    }
    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    bool m_Stop = false;
    std::thread m_Thread;
};

int Serve(Server_Options o) {
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    if (o.threads == 0) o.threads = cores;
    if (o.checkers == 0) o.checkers = std::max(1, cores / 2);
    if (o.db_connections == 0) o.db_connections = o.threads + o.checkers;
    if (o.data_dir.empty()) o.data_dir = Default_Data_Dir();
    if (o.db.empty()) {
        std::filesystem::create_directories(o.data_dir);
        o.db = "sqlite:" + (o.data_dir / "server.db").string();
    }
    if (o.balance.empty()) o.balance = o.assets / ".." / "docs" / "balance" / "balance.json";
    if (!o.site && !o.no_site && std::filesystem::is_regular_file("build-web/index.html"))
        o.site = "build-web";

    const Stage_Tables tables = Stage_Tables::Load(o.assets);
    Connection_Pool db(o.db, o.db_connections);
    {
        Connection_Pool::Lease c = db.Take();
        Migrate(*c, Now());
    }
    Check_Pool::Options co;
    co.workers = o.checkers;
    co.queue = static_cast<std::size_t>(o.queue);
    co.checker = std::filesystem::read_symlink("/proc/self/exe");
    co.assets = o.assets;
    co.cpu_ms = o.cpu_ms;
    Check_Pool checks(co, tables);
    Service service({tables, db, checks, Read_Text(o.balance)});
    std::optional<Site> site;
    if (o.site && !o.no_site) site.emplace(*o.site);

    Http_Server::Options ho;
    ho.host = o.host;
    ho.port = o.port;
    ho.threads = o.threads;
    ho.max_connections = o.max_connections;
    ho.log = !o.quiet;
    Http_Server http(ho, service, site ? &*site : nullptr);
    Housekeeping housekeeping(db);
    http.Start();
    std::fprintf(stderr,
                 "shapefall-server: listening on http://%s:%u/ (%s database, %d threads, %d checkers%s%s)\n",
                 o.host.c_str(), http.Port(), db.Backend().c_str(), o.threads, o.checkers,
                 site ? ", site " : "", site ? site->Root().c_str() : "");
    http.Run_Until_Signal();
    checks.Stop();
    std::fprintf(stderr, "shapefall-server: stopped\n");
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    signal(SIGPIPE,
           SIG_IGN); // a client or a checker gone is an error of the write, not the end of the server
    Server_Options o;
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (const std::optional<std::string> problem = Parse_Server_Options(args, o)) {
        std::cerr << "shapefall-server: " << *problem << "\n";
        return 2;
    }
    if (o.help) {
        std::cout << Server_Usage();
        return 0;
    }
    if (o.version) {
        std::cout << "shapefall-server " << SHAPEFALL_VERSION << "\n";
        return 0;
    }
    if (o.assets.empty()) o.assets = Default_Assets();
    try {
        if (o.checker) {
            Bound_Checker_Process();
            // The verdicts own the standard output: anything else written there goes to the log instead.
            const int verdicts = dup(1);
            dup2(2, 1);
            return Run_Checker(0, verdicts, Stage_Tables::Load(o.assets), o.cpu_ms);
        }
        return Serve(std::move(o));
    } catch (const std::exception& e) {
        std::cerr << "shapefall-server: " << e.what() << "\n";
        return 1;
    }
}
