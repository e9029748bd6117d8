// The desktop's HTTP client (see Http.h): one thread of its own, one request at a time, each on a new
// connection (the game sends a request every few seconds at most, so a connection kept open would
// only hold a socket on the server).
//
// An exchange, on the thread: resolve the host, connect, (https: the TLS handshake, the server's
// certificate checked against the system's authorities and for the host's name), write the request,
// read the answer with its body bounded, close. One deadline covers all of it: when it passes, the
// resolver and the socket are cancelled and the answer is "no answer". Boost.Asio runs the exchange as
// a coroutine on an io_context made for it, so nothing outlives the exchange.
#include <utility> // before Asio, whose coroutine header uses std::exchange without it

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/net/Http.h"

namespace host {

namespace {

namespace net = boost::asio;
namespace ssl = net::ssl;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;

constexpr const char* User_Agent = "shapefall/" SHAPEFALL_VERSION;

// The address's origin and its target ("/v1/runs?x=1"); nothing when it is not an absolute address.
bool Split(const std::string& url, Url& where, std::string& target, std::string& problem) {
    const std::size_t scheme_end = url.find("://");
    if (scheme_end == std::string::npos) {
        problem = "the address " + url + " is not absolute";
        return false;
    }
    const std::size_t slash = url.find('/', scheme_end + 3);
    const std::optional<Url> origin = Parse_Url(url.substr(0, slash), &problem);
    if (!origin) {
        problem = "the address " + url.substr(0, slash) + " " + problem;
        return false;
    }
    where = *origin;
    target = slash == std::string::npos ? "/" : url.substr(slash);
    for (char c : target)
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f) {
            problem = "the address has a space or a control character in its path";
            return false;
        }
    return true;
}

double Retry_After(const http::response<http::string_body>& res) {
    const auto it = res.find(http::field::retry_after);
    if (it == res.end()) return -1;
    double seconds = 0;
    const beast::string_view v = it->value();
    if (v.empty() || v.size() > 9) return -1;
    for (char c : v) {
        if (c < '0' || c > '9') return -1; // a date instead of seconds: the caller's own back-off
        seconds = seconds * 10 + (c - '0');
    }
    return seconds;
}

// One exchange's state while the io_context runs it: each step's handler starts the next, and the last
// one (or the first failure) leaves the answer in `out`.
struct Exchange_State {
    Exchange_State(net::io_context& io_, ssl::context* tls_, Url where_,
                   http::request<http::string_body> req_, double seconds)
        : io(io_), tls_context(tls_), where(std::move(where_)), req(std::move(req_)),
          timeout(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
              std::chrono::duration<double>(seconds))) {
        host = where.host.front() == '[' ? where.host.substr(1, where.host.size() - 2) : where.host;
        port = std::to_string(where.port);
    }
    net::io_context& io;
    ssl::context* tls_context;
    Url where;
    http::request<http::string_body> req;
    std::chrono::steady_clock::duration timeout;
    std::string host, port;
    tcp::resolver resolver{io};
    beast::tcp_stream socket{io};
    std::unique_ptr<beast::ssl_stream<beast::tcp_stream&>> tls;
    net::steady_timer deadline{io};
    beast::flat_buffer buffer;
    http::response_parser<http::string_body> parser;
    Http_Response out;
    bool expired = false;

    void Start() {
        parser.body_limit(Http_Client::Max_Answer_Bytes);
        // The deadline of the whole exchange: the socket's own timer covers connect, write and read; this
        // one also stops a resolver that hangs.
        deadline.expires_after(timeout);
        deadline.async_wait([this](const beast::error_code& ec) {
            if (ec) return;
            expired = true;
            resolver.cancel();
            socket.cancel();
        });
        resolver.async_resolve(
            host, port, [this](const beast::error_code& ec, tcp::resolver::results_type r) {
                if (ec) return Fail(ec);
                socket.expires_after(timeout);
                socket.async_connect(r, [this](const beast::error_code& ec2, const tcp::endpoint&) {
                    if (ec2) return Fail(ec2);
                    if (where.scheme == "https") return Handshake();
                    Write(socket);
                });
            });
    }

    void Handshake() {
        tls = std::make_unique<beast::ssl_stream<beast::tcp_stream&>>(socket, *tls_context);
        if (!SSL_set_tlsext_host_name(tls->native_handle(), host.c_str()))
            return Fail(
                beast::error_code(static_cast<int>(::ERR_get_error()), net::error::get_ssl_category()));
        tls->set_verify_callback(ssl::host_name_verification(host));
        tls->async_handshake(ssl::stream_base::client, [this](const beast::error_code& ec) {
            if (ec) return Fail(ec);
            Write(*tls);
        });
    }

    template <class Stream>
    void Write(Stream& stream) {
        http::async_write(stream, req, [this, &stream](const beast::error_code& ec, std::size_t) {
            if (ec) return Fail(ec);
            http::async_read(stream, buffer, parser, [this](const beast::error_code& ec2, std::size_t) {
                if (ec2) return Fail(ec2);
                const http::response<http::string_body>& res = parser.get();
                out.status = static_cast<int>(res.result_int());
                out.body = res.body();
                out.retry_after = Retry_After(res);
                deadline.cancel();
            });
        });
    }

    void Fail(const beast::error_code& ec) {
        deadline.cancel();
        if (expired)
            out.error = where.Origin() + " did not answer within " +
                        std::to_string(std::chrono::duration_cast<std::chrono::seconds>(timeout).count()) +
                        " s";
        else if (ec == http::error::body_limit)
            out.error = where.Origin() + " sent an answer larger than " +
                        std::to_string(Http_Client::Max_Answer_Bytes) + " bytes";
        else
            out.error = where.Origin() + ": " + ec.message();
    }
};

class Native_Http_Client : public Http_Client {
public:
    ~Native_Http_Client() override {
        {
            std::lock_guard<std::mutex> lock(m_Lock);
            m_Stop = true;
            // An exchange in progress ends now: its answer is dropped with the client.
            if (m_Current) m_Current->stop();
        }
        m_Wake.notify_all();
        if (m_Thread.joinable()) m_Thread.join();
    }

    void Send(Http_Request request, Done done) override {
        {
            std::lock_guard<std::mutex> lock(m_Lock);
            m_Waiting.push_back({std::move(request), std::move(done), {}});
            ++m_Pending;
            if (!m_Thread.joinable()) m_Thread = std::thread([this] { Run_Thread(); });
        }
        m_Wake.notify_all();
    }

    void Poll() override {
        std::deque<Job> finished;
        {
            std::lock_guard<std::mutex> lock(m_Lock);
            finished.swap(m_Finished);
        }
        for (Job& job : finished) {
            {
                std::lock_guard<std::mutex> lock(m_Lock);
                --m_Pending;
            }
            if (job.done) job.done(std::move(job.response));
        }
    }

    std::size_t Pending() const override {
        std::lock_guard<std::mutex> lock(m_Lock);
        return m_Pending;
    }

    void Wait(double seconds) override {
        {
            std::unique_lock<std::mutex> lock(m_Lock);
            m_Answered.wait_for(lock, std::chrono::duration<double>(seconds),
                                [this] { return !m_Finished.empty() || m_Pending == 0; });
        }
        Poll();
    }

private:
    struct Job {
        Http_Request request;
        Done done;
        Http_Response response;
    };

    void Run_Thread() {
        for (;;) {
            Job job;
            net::io_context io;
            {
                std::unique_lock<std::mutex> lock(m_Lock);
                m_Wake.wait(lock, [this] { return m_Stop || !m_Waiting.empty(); });
                if (m_Stop) return;
                job = std::move(m_Waiting.front());
                m_Waiting.pop_front();
                m_Current = &io;
            }
            job.response = Exchange(job.request, io);
            {
                std::lock_guard<std::mutex> lock(m_Lock);
                m_Current = nullptr;
                if (m_Stop) return;
                m_Finished.push_back(std::move(job));
            }
            m_Answered.notify_all();
        }
    }

    ssl::context& Tls() {
        if (!m_Tls) {
            m_Tls = std::make_unique<ssl::context>(ssl::context::tls_client);
            m_Tls->set_default_verify_paths();
            m_Tls->set_verify_mode(ssl::verify_peer);
        }
        return *m_Tls;
    }

    Http_Response Exchange(const Http_Request& r, net::io_context& io) {
        Http_Response out;
        Url where;
        std::string target;
        if (!Split(r.url, where, target, out.error)) return out;
        http::request<http::string_body> req;
        req.method(http::string_to_verb(r.method));
        if (req.method() == http::verb::unknown) {
            out.error = "unknown method " + r.method;
            return out;
        }
        req.target(target);
        req.version(11);
        req.set(http::field::host, where.Origin().substr(where.scheme.size() + 3));
        req.set(http::field::user_agent, User_Agent);
        req.set(http::field::connection, "close");
        for (const auto& [name, value] : r.headers)
            req.set(name, value);
        req.body() = r.body;
        req.prepare_payload();

        Exchange_State x(io, where.scheme == "https" ? &Tls() : nullptr, where, std::move(req),
                         r.timeout_seconds);
        x.Start();
        io.run();
        if (x.out.status == 0 && x.out.error.empty())
            x.out.error = where.Origin() + ": the exchange was cut off";
        return std::move(x.out);
    }

    mutable std::mutex m_Lock;
    std::condition_variable m_Wake;     // the thread: a request is waiting, or it is time to stop
    std::condition_variable m_Answered; // Wait: an exchange has finished
    std::deque<Job> m_Waiting;
    std::deque<Job> m_Finished;
    std::size_t m_Pending = 0; // handed over, callback not yet run
    bool m_Stop = false;
    net::io_context* m_Current = nullptr; // the exchange in progress on the thread
    std::unique_ptr<ssl::context> m_Tls;  // the thread's, made with its first https request
    std::thread m_Thread;
};

} // namespace

std::unique_ptr<Http_Client> Make_Http_Client() {
    return std::make_unique<Native_Http_Client>();
}

} // namespace host
