// The HTTP client's addresses, and its refusal of an https server whose certificate no authority of the
// system vouches for (a self-signed one, made here): the exchange ends with no answer and says why, and
// nothing is sent over the connection.
#include <gtest/gtest.h>

#include <utility> // before Asio, whose coroutine header uses std::exchange without it

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <thread>

#include "platform/net/Http.h"

namespace {

TEST(Http_Url, AnAddressIsReadOnlyWhenItIsPlainHttpOrHttps) {
    struct Good {
        const char* text;
        const char* origin;
        const char* path;
    };
    const Good good[] = {
        {"http://127.0.0.1:8090", "http://127.0.0.1:8090", ""},
        {"https://games.example/", "https://games.example", ""},
        {"https://games.example:443/shapefall/", "https://games.example", "/shapefall"},
        {"http://[::1]:8090", "http://[::1]:8090", ""},
    };
    for (const Good& g : good) {
        std::string problem;
        const std::optional<host::Url> u = host::Parse_Url(g.text, &problem);
        // An assertion that stops the test, because the lines below dereference u.
        ASSERT_TRUE(u) << g.text << ": " << problem;
        EXPECT_EQ(u->Origin(), g.origin);
        EXPECT_EQ(u->path, g.path);
    }
    struct Bad {
        const char* text;
        const char* problem;
    };
    const Bad bad[] = {
        {"ftp://x", "must begin with http:// or https://"},
        {"http://", "has no host"},
        {"http://user:pw@host", "must not carry a user or a password"},
        {"http://host:", "has a ':' without a port"},
        {"http://ho_st", "has a character that is not in a host name"},
        {"http://user@host", "must not carry a user or a password"},
        {"http://host:99999", "has a port that is not a number from 1 to 65535"},
        {"http://host/a?b=c", "must not carry a query or a fragment"},
        {"http://host/a b", "has a character that is not allowed in its path"},
        {"http://[::1", "has an IPv6 address without its closing ]"},
    };
    for (const Bad& b : bad) {
        std::string problem;
        EXPECT_FALSE(host::Parse_Url(b.text, &problem)) << b.text;
        // The wording is compared whole, so rephrasing a message in Parse_Url means changing this
        // table too.
        EXPECT_EQ(problem, b.problem) << b.text;
    }
}

// A key and a certificate for 127.0.0.1 that only this test vouches for, as PEM.
std::pair<std::string, std::string> Self_Signed() {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    // Valid from a minute ago for an hour, so that the dates give no cause for refusal and the
    // missing authority remains the one under test.
    X509_gmtime_adj(X509_getm_notBefore(cert), -60);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    X509_set_pubkey(cert, key);
    // This pointer belongs to the certificate and is not freed here; entries added through it
    // change the certificate's subject directly.
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"),
                               -1, -1, 0);
    // Issuer equal to subject is what makes the certificate self-signed. The call copies the name,
    // so the CN has to be in it by now.
    X509_set_issuer_name(cert, name);
    // Signing comes last, since the signature covers the fields set above.
    X509_sign(cert, key, EVP_sha256());
    auto pem = [](auto write) {
        BIO* bio = BIO_new(BIO_s_mem());
        write(bio);
        char* data = nullptr;
        // data points into the BIO's own buffer, hence the copy into a string before BIO_free.
        const long n = BIO_get_mem_data(bio, &data);
        std::string out(data, static_cast<std::size_t>(n));
        BIO_free(bio);
        return out;
    };
    const std::string key_pem =
        pem([&](BIO* b) { PEM_write_bio_PrivateKey(b, key, nullptr, nullptr, 0, nullptr, nullptr); });
    const std::string cert_pem = pem([&](BIO* b) { PEM_write_bio_X509(b, cert); });
    X509_free(cert);
    EVP_PKEY_free(key);
    return {key_pem, cert_pem};
}

TEST(Http_Client, AnHttpsServerWhoseCertificateNoAuthorityVouchesForGetsNoRequest) {
    namespace net = boost::asio;
    const auto [key, cert] = Self_Signed();
    net::io_context io;
    net::ssl::context tls(net::ssl::context::tls_server);
    tls.use_private_key(net::buffer(key), net::ssl::context::pem);
    tls.use_certificate_chain(net::buffer(cert));
    // Port 0 lets the system pick a free port, which the request's URL reads back. The acceptor
    // already listens here, so the client may connect before the thread reaches accept.
    net::ip::tcp::acceptor acceptor(io, {net::ip::make_address("127.0.0.1"), 0});
    bool request_read = false;
    std::thread server([&] {
        net::ssl::stream<net::ip::tcp::socket> stream(io, tls);
        boost::system::error_code ec;
        acceptor.accept(stream.lowest_layer(), ec);
        if (ec) return;
        stream.handshake(net::ssl::stream_base::server, ec);
        char byte = 0;
        // Reached with no error only if the client accepted the certificate; a single decrypted
        // byte is then enough to show that a request was sent.
        if (!ec) request_read = net::read(stream, net::buffer(&byte, 1), ec) == 1;
    });

    std::unique_ptr<host::Http_Client> client = host::Make_Http_Client();
    host::Http_Response answer;
    bool done = false;
    host::Http_Request r;
    r.url = "https://127.0.0.1:" + std::to_string(acceptor.local_endpoint().port()) + "/v1/info";
    r.headers.push_back({"Authorization", "Bearer secret"});
    client->Send(r, [&](host::Http_Response a) {
        answer = std::move(a);
        done = true;
    });
    // The count bounds the wait, so an answer that never comes ends the loop with done still
    // false.
    for (int i = 0; i < 100 && !done; ++i)
        client->Wait(0.1);
    ASSERT_TRUE(done);
    EXPECT_EQ(answer.status, 0);
    // Status 0 alone would also fit a failed connection; OpenSSL's own phrase pins the cause to
    // the certificate.
    EXPECT_NE(answer.error.find("certificate verify failed"), std::string::npos) << answer.error;
    // Joining first makes the thread's write to the plain bool request_read visible here, and
    // final.
    server.join();
    EXPECT_FALSE(request_read) << "nothing of the request (its token) went to the server";
}

} // namespace
