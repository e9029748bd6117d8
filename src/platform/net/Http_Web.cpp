// The browser's HTTP client (see Http.h): the page's fetch(). The browser sends and waits on its own,
// so nothing here blocks; each answer is queued by the page's callback and handed over in Poll(), as
// the desktop's thread hands them over. Under node (the command-line tools) there is no fetch to use:
// every request is answered "no answer" at once.
#include <emscripten.h>

#include <deque>
#include <map>

#include "platform/net/Http.h"

// JavaScript of the page, which the formatter must leave alone.
// clang-format off
EM_JS(void, web_http_send, (int id, const char* method, const char* url, const char* headers,
                            const char* body, double timeout, double limit), {
    var done = function(status, text, retry) {
        var p = allocateUTF8(text);
        _web_http_done(id, status, p, retry);
        _free(p);
    };
    if (typeof fetch !== "function") {
        done(0, "this build has no network", -1);
        return;
    }
    var init = {method: UTF8ToString(method), headers: JSON.parse(UTF8ToString(headers)),
                cache: "no-store", credentials: "omit", redirect: "error"};
    if (init.method !== "GET" && init.method !== "HEAD") init.body = UTF8ToString(body);
    var timer = 0;
    if (typeof AbortController === "function") {
        var control = new AbortController();
        init.signal = control.signal;
        timer = setTimeout(function() { control.abort(); }, timeout * 1000);
    }
    fetch(UTF8ToString(url), init).then(function(res) {
        var retry = res.headers.get("Retry-After");
        var seconds = retry !== null && /^[0-9]{1,9}$/.test(retry) ? parseInt(retry, 10) : -1;
        return res.text().then(function(text) {
            clearTimeout(timer);
            if (text.length > limit) done(0, "the answer is larger than " + limit + " bytes", -1);
            else done(res.status, text, seconds);
        });
    }).catch(function(e) {
        clearTimeout(timer);
        done(0, e && e.name === "AbortError" ? "no answer within " + timeout + " s" : String(e), -1);
    });
});
// clang-format on

namespace host {

namespace {

class Web_Http_Client;
// Which client sent each request on its way, by the request's number (one numbering for the page, so
// that the answers of several clients never mix).
std::map<int, Web_Http_Client*>& Senders() {
    static std::map<int, Web_Http_Client*> senders;
    return senders;
}
int Next_Request = 0;

std::string Quote(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            out += ' ';
        } else {
            out += c;
        }
    }
    return out + "\"";
}

class Web_Http_Client : public Http_Client {
public:
    Web_Http_Client() = default;
    ~Web_Http_Client() override {
        // Answers still on their way are dropped with the client.
        for (const auto& [id, done] : m_Waiting)
            Senders().erase(id);
    }

    void Send(Http_Request request, Done done) override {
        const int id = ++Next_Request;
        Senders()[id] = this;
        std::string headers = "{";
        for (const auto& [name, value] : request.headers)
            headers += (headers.size() > 1 ? "," : "") + Quote(name) + ":" + Quote(value);
        headers += "}";
        m_Waiting[id] = std::move(done);
        web_http_send(id, request.method.c_str(), request.url.c_str(), headers.c_str(), request.body.c_str(),
                      request.timeout_seconds, static_cast<double>(Max_Answer_Bytes));
    }

    void Answered(int id, int status, const char* text, double retry_after) {
        auto it = m_Waiting.find(id);
        if (it == m_Waiting.end()) return;
        Http_Response r;
        r.status = status;
        (status == 0 ? r.error : r.body) = text;
        r.retry_after = retry_after;
        m_Finished.push_back({std::move(it->second), std::move(r)});
        m_Waiting.erase(it);
    }

    void Poll() override {
        std::deque<std::pair<Done, Http_Response>> finished;
        finished.swap(m_Finished);
        for (auto& [done, response] : finished)
            if (done) done(std::move(response));
    }

    std::size_t Pending() const override { return m_Waiting.size() + m_Finished.size(); }
    void Wait(double) override { Poll(); }

private:
    std::map<int, Done> m_Waiting;
    std::deque<std::pair<Done, Http_Response>> m_Finished;
};

} // namespace

std::unique_ptr<Http_Client> Make_Http_Client() {
    return std::make_unique<Web_Http_Client>();
}

} // namespace host

extern "C" {
EMSCRIPTEN_KEEPALIVE void web_http_done(int id, int status, const char* text, double retry_after) {
    auto& senders = host::Senders();
    auto it = senders.find(id);
    if (it == senders.end()) return;
    host::Web_Http_Client* client = it->second;
    senders.erase(it);
    client->Answered(id, status, text, retry_after);
}
}
