// The HTTP layer (see Http_Server.h). A connection's life: wait for a request's first byte (idle bound),
// read its headers and then its body under the request's bound, hand it to the service (or the site),
// send the answer under the write bound, log it, and wait again while the connection is kept alive.
//
// The subtle point is the deadline. Beast's stream closes the socket when its timer fires, so a request
// cut off by its bound gets no answer: the connection simply ends, and its thread was never held, since
// every read is asynchronous. Between the request and its answer the timer is off: a stage's check may
// wait in the queue, and the answer's write sets a bound of its own.
#include "server/http/Http_Server.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>

namespace Server {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;

// What the server and its sessions have in common, held by shared_ptr on both sides. The service,
// the site and the open count are only referred to, so they must outlive every session. The
// atomics are touched from all the pool's threads.
struct Http_Server::Shared {
    Shared(Service& s, const Site* site_, bool log_, std::atomic<int>& open_)
        : service(s), site(site_), log(log_), open(open_) {}
    Service& service;
    const Site* site;
    bool log;
    std::atomic<int>& open;
    // Requests taken up but not yet fully answered: raised in Dispatch or Fail, lowered when
    // Send's write completes. Stop waits for it to reach 0.
    std::atomic<int> busy{0};
    std::atomic<bool> stopping{false};
    std::mutex log_mutex;
    std::mutex idle_mutex;
    std::condition_variable idle; // busy fell to 0
};

struct Http_Server::Acceptor {
    tcp::acceptor acceptor;
    explicit Acceptor(net::io_context& io) : acceptor(io) {}
};

namespace {

int Hex_Digit(char c) {
    return c >= '0' && c <= '9'   ? c - '0'
           : c >= 'a' && c <= 'f' ? c - 'a' + 10
           : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                  : -1;
}

// Undoes percent-escapes, and '+' too where plus_is_space is set. "%2F" gives 2 * 16 + 15 = 47, a
// '/'. A broken escape or a zero byte, plain or written as %00, makes the whole text invalid.
std::optional<std::string> Decode(std::string_view s, bool plus_is_space) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == '%') {
            // Both digits must lie inside the text: "%4" has size 2 and fails at i = 0, while
            // "%41" has size 3 and passes.
            if (i + 2 >= s.size()) return std::nullopt;
            const int hi = Hex_Digit(s[i + 1]), lo = Hex_Digit(s[i + 2]);
            if (hi < 0 || lo < 0) return std::nullopt;
            c = static_cast<char>(hi * 16 + lo);
            i += 2;
        } else if (c == '+' && plus_is_space) {
            c = ' ';
        }
        if (c == '\0') return std::nullopt;
        out += c;
    }
    return out;
}

// The path as the log shows it: one field of one line, whatever the request held. A byte that is no
// printable ASCII, a space or a '%' is written as %XX, so a decoded line break or space cannot begin a
// line or a field of its own (a forged request in the log).
std::string Log_Field(std::string_view s) {
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string out;
    for (const char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        if (c > 0x20 && c < 0x7f && c != '%') {
            out += ch;
        } else {
            out += '%';
            // The high four bits, then the low four: a space (0x20) becomes "%20" and a '%' (0x25)
            // becomes "%25".
            out += Hex[c >> 4];
            out += Hex[c & 15];
        }
    }
    return out;
}

// Picks the larger body bound. It works on the target as sent, without decoding, because the bound
// must be set before the body is read. The size test asks for something ahead of "/stages", so
// that path alone does not count.
bool Is_Stage_Post(http::verb method, std::string_view target) {
    const std::string_view path = target.substr(0, target.find('?'));
    return method == http::verb::post && path.size() > 7 && path.substr(path.size() - 7) == "/stages";
}

} // namespace

// Splits at the first '?' before decoding, so an escaped %3F stays part of the path. "/a?x=1&&y"
// gives the path "/a" with x = "1" and y = "". Nothing comes back for a target that does not begin
// with '/', is over 2048 bytes or decodes badly.
std::optional<Target> Parse_Target(std::string_view target) {
    if (target.empty() || target[0] != '/' || target.size() > 2048) return std::nullopt;
    const std::size_t q = target.find('?');
    Target t;
    std::optional<std::string> path = Decode(target.substr(0, q), false);
    if (!path) return std::nullopt;
    t.path = std::move(*path);
    if (q == std::string_view::npos) return t;
    std::string_view query = target.substr(q + 1);
    while (!query.empty()) {
        const std::size_t amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        if (pair.empty()) continue;
        const std::size_t eq = pair.find('=');
        std::optional<std::string> name = Decode(pair.substr(0, eq), true);
        std::optional<std::string> value =
            Decode(eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1), true);
        // Names are compared after decoding, so "a=1&%61=2" is refused as giving "a" twice. Each
        // name in the map thus has exactly one value.
        if (!name || !value || name->empty() || t.query.count(*name)) return std::nullopt;
        t.query.emplace(std::move(*name), std::move(*value));
    }
    return t;
}

// One connection, handling one request at a time. Every pending operation holds a shared_ptr to
// the session, so it lives as long as something is under way and ends when a handler returns
// without starting more. Its handlers run on the strand its socket was accepted with, so its
// fields need no lock.
class Http_Server::Session : public std::enable_shared_from_this<Session> {
public:
    Session(tcp::socket socket, std::shared_ptr<Shared> shared)
        : m_Stream(std::move(socket)), m_Shared(std::move(shared)) {
        ++m_Shared->open;
    }
    ~Session() { --m_Shared->open; }

    // Kept apart from the constructor because shared_from_this works only once a shared_ptr owns
    // the session. The dispatch moves the first step onto the session's strand.
    void Run() {
        net::dispatch(m_Stream.get_executor(), [self = shared_from_this()] { self->Wait_Request(); });
    }

private:
    void Wait_Request() {
        // A parser serves a single message, so each request gets a new one.
        m_Parser.emplace();
        m_Parser->header_limit(static_cast<std::uint32_t>(Header_Bytes));
        // No bound on the body that counts until the headers say which path it is for (Beast holds the
        // headers' length against it as they end, before the path's own bound is set).
        m_Parser->body_limit(std::uint64_t{1} << 40);
        if (m_Buffer.size() > 0) return Read_Header(); // the next request came with the last one
        m_Stream.expires_after(std::chrono::seconds(Idle_Seconds));
        m_Stream.async_read_some(m_Buffer.prepare(4096),
                                 [self = shared_from_this()](beast::error_code ec, std::size_t n) {
                                     if (ec) return self->Close();
                                     self->m_Buffer.commit(n);
                                     self->Read_Header();
                                 });
    }

    // The clock for the log starts here, so idle time before a request is not counted. The bound
    // set here is not renewed in Read_Body, so it covers headers and body together.
    void Read_Header() {
        m_Began = std::chrono::steady_clock::now();
        m_Stream.expires_after(std::chrono::seconds(Request_Seconds));
        http::async_read_header(
            m_Stream, m_Buffer, *m_Parser,
            [self = shared_from_this()](beast::error_code ec, std::size_t) { self->On_Header(ec); });
    }

    void On_Header(beast::error_code ec) {
        // A header over the limit still gets an answer; a timeout or a connection that has ended
        // does not, since there is nobody left to write to.
        if (ec == http::error::header_limit)
            return Fail(431, "the request's line and headers are over " +
                                 std::to_string(Header_Bytes / 1024) + " KiB");
        if (ec == beast::error::timeout || ec == http::error::end_of_stream || ec == net::error::eof ||
            ec == net::error::connection_reset || ec == net::error::operation_aborted)
            return Close();
        if (ec) return Fail(400, "this is not an HTTP/1.1 request the server reads");
        const auto& req = m_Parser->get();
        const std::size_t limit = Is_Stage_Post(req.method(), req.target()) ? Replay_Bytes : Json_Bytes;
        m_Parser->body_limit(limit);
        // A declared length is judged before any more of the body is read, and before a
        // "100-continue" invites the client to send it. A chunked body declares none; the parser's
        // limit catches that one while reading, and On_Request answers it.
        if (const auto length = m_Parser->content_length(); length && *length > limit)
            return Too_Large(limit);
        const auto expect = req.find(http::field::expect);
        if (expect != req.end() && beast::iequals(expect->value(), "100-continue")) {
            // The shared_ptr is captured by the handler because async_write only refers to the
            // message, which must live until the write is done.
            auto go_on = std::make_shared<http::response<http::empty_body>>(http::status::continue_, 11);
            return http::async_write(m_Stream, *go_on,
                                     [self = shared_from_this(), go_on](beast::error_code e, std::size_t) {
                                         if (e) return self->Close();
                                         self->Read_Body();
                                     });
        }
        Read_Body();
    }

    void Read_Body() {
        http::async_read(
            m_Stream, m_Buffer, *m_Parser,
            [self = shared_from_this()](beast::error_code ec, std::size_t) { self->On_Request(ec); });
    }

    void Too_Large(std::size_t limit) {
        Fail(413, limit == Replay_Bytes ? "a replay is at most 256 KiB" : "a JSON body is at most 64 KiB");
    }

    void On_Request(beast::error_code ec) {
        if (ec == http::error::body_limit)
            return Too_Large(Is_Stage_Post(m_Parser->get().method(), m_Parser->get().target()) ? Replay_Bytes
                                                                                               : Json_Bytes);
        if (ec == beast::error::timeout || ec == http::error::end_of_stream || ec == net::error::eof ||
            ec == net::error::connection_reset || ec == net::error::operation_aborted)
            return Close();
        if (ec) return Fail(400, "this is not an HTTP/1.1 request the server reads");
        // The request's bound must not run on while the service works, or the stream would be
        // closed before its answer. Send sets the next bound.
        m_Stream.expires_never();
        Dispatch();
    }

    // Hands the request to the site or the service. The busy count goes up once here, so each way
    // out must reach Send exactly once; otherwise Stop would wait out its whole grace time.
    void Dispatch() {
        auto& req = m_Parser->get();
        m_Keep = req.keep_alive();
        m_Method = std::string(req.method_string());
        const std::optional<Target> target = Parse_Target(req.target());
        m_Path = target ? target->path : std::string(req.target().substr(0, 200));
        ++m_Shared->busy;
        if (!target) return Send(Error_Answer(400, "the request's path or query is malformed"));
        const bool get = req.method() == http::verb::get || req.method() == http::verb::head;
        // The prefix test uses the decoded path, so "/%761/x" (7 * 16 + 6 = 118, 'v') counts as
        // "/v1/x".
        const bool api = target->path.rfind("/v1/", 0) == 0 || target->path.rfind("/dashboard", 0) == 0;
        // When the site has nothing under this path, the request falls through to the service,
        // which then gives the answer.
        if (get && !api && m_Shared->site) // the page takes its own query (?bot=1, ?stage=N)
            if (std::optional<Answer> a = m_Shared->site->Get(
                    target->path, {req[http::field::accept_encoding], req[http::field::if_modified_since]}))
                return Send(std::move(*a));
        Request r;
        // The service sees a HEAD as a GET; m_Method keeps the real one, by which Send leaves the
        // body out.
        r.method = m_Method == "HEAD" ? "GET" : m_Method;
        r.path = target->path;
        r.query = target->query;
        r.content_type = std::string(req[http::field::content_type]);
        r.authorization = std::string(req[http::field::authorization]);
        r.idempotency_key = std::string(req["Idempotency-Key"]);
        r.body = std::move(req.body());
        r.now = Now();
        auto self = shared_from_this();
        m_Shared->service.Handle(std::move(r), [self](Answer a) {
            // Whatever thread the service answers on, the post brings Send back to the session's
            // strand. The captured self keeps the session alive until then.
            net::post(self->m_Stream.get_executor(),
                      [self, a = std::move(a)]() mutable { self->Send(std::move(a)); });
        });
    }

    void Fail(int status, const std::string& sentence) {
        // Part of the refused request may still be unread, and its bytes would be taken for the
        // next request, so the connection ends after this answer.
        m_Keep = false;
        if (m_Parser && m_Parser->is_header_done()) {
            m_Method = std::string(m_Parser->get().method_string());
            m_Path = std::string(
                m_Parser->get().target().substr(0, m_Parser->get().target().find('?')).substr(0, 200));
        }
        // Matches the decrement in Send: requests that come through Fail never passed through
        // Dispatch.
        ++m_Shared->busy;
        Send(Error_Answer(status, sentence));
    }

    void Send(Answer a) {
        auto res =
            std::make_shared<http::response<http::string_body>>(static_cast<http::status>(a.status), 11);
        res->set(http::field::server, "shapefall-server");
        res->set(http::field::content_type, a.content_type);
        res->set("X-Content-Type-Options", "nosniff");
        bool cache_set = false;
        // set replaces a field of the same name, so the answer's own headers win over those set
        // above. The no-store default goes in only when the answer names no Cache-Control.
        for (const auto& [name, value] : a.headers) {
            res->set(name, value);
            cache_set = cache_set || name == "Cache-Control";
        }
        if (!cache_set) res->set(http::field::cache_control, "no-store");
        const bool keep = m_Keep && !m_Shared->stopping;
        res->keep_alive(keep);
        // Taken before the body is moved out below. A HEAD answer states the length its GET would
        // have, but carries no body.
        const std::size_t size = a.body.size();
        if (a.status == 304) { // no body, and no length of one
        } else if (m_Method == "HEAD") {
            res->content_length(size);
        } else {
            res->body() = std::move(a.body);
            res->prepare_payload();
        }
        const int status = a.status;
        m_Stream.expires_after(std::chrono::seconds(Write_Seconds));
        // The handler owns res, since the write only refers to it. The busy count falls only after
        // the write, so Stop does not cut off an answer still being sent, within its grace time.
        http::async_write(m_Stream, *res,
                          [self = shared_from_this(), res, keep, status](beast::error_code ec, std::size_t) {
                              self->Log(status);
                              if (--self->m_Shared->busy == 0) {
                                  // The count falls outside the mutex, perhaps just after Stop has
                                  // found it above 0 and before it sleeps. Taking the mutex holds
                                  // the notify back until that wait has begun, so the wake-up is
                                  // not lost.
                                  const std::lock_guard lock(self->m_Shared->idle_mutex);
                                  self->m_Shared->idle.notify_all();
                              }
                              if (ec || !keep) return self->Close();
                              self->Wait_Request();
                          });
    }

    void Log(int status) {
        if (!m_Shared->log) return;
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - m_Began).count();
        // The sessions write from several threads; the lock keeps their lines in turn.
        const std::lock_guard lock(m_Shared->log_mutex);
        std::fprintf(stderr, "%s %s %s %d %.1fms\n", Time_Text(Now()).c_str(), m_Method.c_str(),
                     Log_Field(m_Path).c_str(), status, ms);
    }

    // Errors are dropped, as the other end may be gone already. No new read is started, so the
    // last handler to let go of the session destroys it and lowers the open count.
    void Close() {
        beast::error_code ec;
        m_Stream.socket().shutdown(tcp::socket::shutdown_both, ec);
        m_Stream.close();
    }

    beast::tcp_stream m_Stream;
    // Outlives the single request: bytes read past the end of one are the start of the next, which
    // Wait_Request looks for.
    beast::flat_buffer m_Buffer;
    std::optional<http::request_parser<http::string_body>> m_Parser;
    std::shared_ptr<Shared> m_Shared;
    std::chrono::steady_clock::time_point m_Began = std::chrono::steady_clock::now();
    std::string m_Method, m_Path;
    bool m_Keep = true;
};

// Binds and listens at once, so a bad address or a taken port throws here and not in a thread. The
// host must be a numeric address, as make_address looks up no names. Connections queue in the
// system until Start accepts them.
Http_Server::Http_Server(Options options, Service& service, const Site* site)
    : m_Io(std::make_unique<net::io_context>(options.threads)), m_Options(std::move(options)) {
    m_Shared = std::make_shared<Shared>(service, site, m_Options.log, m_Open);
    m_Acceptor = std::make_unique<Acceptor>(*m_Io);
    const tcp::endpoint at(net::ip::make_address(m_Options.host), m_Options.port);
    tcp::acceptor& a = m_Acceptor->acceptor;
    a.open(at.protocol());
    a.set_option(net::socket_base::reuse_address(true));
    a.bind(at);
    a.listen(net::socket_base::max_listen_connections);
}

Http_Server::~Http_Server() {
    Stop(0);
}

// Asks the socket, so a configured port 0 gives the port the system picked. The acceptor must
// still be open.
unsigned short Http_Server::Port() const {
    return m_Acceptor->acceptor.local_endpoint().port();
}

void Http_Server::Start() {
    // Comes before the threads: run returns at once when the io_context has no work, and the
    // pending accept is that work.
    Accept();
    for (int i = 0; i < m_Options.threads; ++i)
        m_Threads.emplace_back([this] { m_Io->run(); });
}

void Http_Server::Accept() {
    m_Acceptor->acceptor.async_accept(
        net::make_strand(*m_Io), [this](beast::error_code ec, tcp::socket socket) {
            if (ec == net::error::operation_aborted || !m_Acceptor->acceptor.is_open()) return;
            if (!ec) {
                // Sessions are made only here, one accept at a time, so the number open does not
                // pass the limit: with a limit of 2, a third socket is closed without an answer.
                if (m_Open.load() >= m_Options.max_connections) {
                    beast::error_code ignored;
                    socket.close(ignored);
                } else {
                    std::make_shared<Session>(std::move(socket), m_Shared)->Run();
                }
            }
            Accept();
        });
}

// Must be called from outside the pool, since it joins the pool's threads. A second call finds
// none and returns, so the destructor may follow an explicit Stop.
void Http_Server::Stop(double grace_seconds) {
    if (m_Threads.empty()) return;
    // Set first, so answers sent during the grace time also end their connections.
    m_Shared->stopping = true;
    net::post(*m_Io, [this] {
        beast::error_code ec;
        // Cancels the waiting accept, whose handler then returns without starting another.
        m_Acceptor->acceptor.close(ec);
    });
    {
        std::unique_lock lock(m_Shared->idle_mutex);
        // Waits only for requests counted in busy; one still being read is dropped by the stop
        // below. A grace of 0 tests once and goes on.
        m_Shared->idle.wait_for(lock, std::chrono::duration<double>(grace_seconds),
                                [this] { return m_Shared->busy.load() == 0; });
    }
    m_Io->stop();
    for (std::thread& t : m_Threads)
        t.join();
    m_Threads.clear();
}

// Needs Start first, since a pool thread runs the signal's handler. That handler only sets a flag
// and wakes this thread, because a Stop called there would have to join its own thread. The locals
// it refers to stay alive, as the wait ends only once it has run.
void Http_Server::Run_Until_Signal() {
    net::signal_set signals(*m_Io, SIGTERM, SIGINT);
    std::mutex m;
    std::condition_variable cv;
    bool signalled = false;
    signals.async_wait([&](beast::error_code, int) {
        const std::lock_guard lock(m);
        signalled = true;
        cv.notify_all();
    });
    {
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return signalled; });
    }
    Stop();
}

} // namespace Server
