#pragma once
// A fresh database of either backend for one test, gone after it: an SQLite file in a temporary folder,
// or a database of its own on the tests' PostgreSQL.
//
// The PostgreSQL is the one the test run started (ctest's fixture writes its address to the file named
// by SHAPEFALL_TEST_POSTGRES); a test program run by hand starts one of its own on first use
// (tests/server/postgres) and stops it when it ends.
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

#include "Server_Test_Support.h"
#include "server/service/Secrets.h"
#include "server/store/Sql.h"

namespace Server_Test {

enum class Backend { Sqlite, Postgres };

inline const char* Backend_Name(Backend b) {
    return b == Backend::Sqlite ? "Sqlite" : "Postgres";
}

// The address of the tests' PostgreSQL server's own database (postgres).
inline std::string Postgres_Admin_Url() {
    struct Own_Server {
        Temp_Folder state;
        std::string url;
        Own_Server() {
            const std::string start = std::string(SHAPEFALL_SOURCE_DIR "/tests/server/postgres start '") +
                                      state.Path().string() + "'";
            if (std::system(start.c_str()) != 0)
                throw std::runtime_error("the tests' PostgreSQL did not start");
            url = Read(state.Path() / "url");
            while (!url.empty() && url.back() == '\n')
                url.pop_back();
        }
        ~Own_Server() {
            const std::string stop = std::string(SHAPEFALL_SOURCE_DIR "/tests/server/postgres stop '") +
                                     state.Path().string() + "'";
            if (std::system(stop.c_str()) != 0) std::fprintf(stderr, "the tests' PostgreSQL did not stop\n");
        }
    };
    if (const char* file = std::getenv("SHAPEFALL_TEST_POSTGRES"); file && *file) {
        std::string url = Read(file);
        while (!url.empty() && url.back() == '\n')
            url.pop_back();
        if (!url.empty()) return url;
    }
    static Own_Server own;
    return own.url;
}

class Test_Database {
public:
    explicit Test_Database(Backend b) : m_Backend(b) {
        if (b == Backend::Sqlite) {
            m_Url = "sqlite:" + (m_Folder.Path() / "server.db").string();
            return;
        }
        const std::string admin = Postgres_Admin_Url();
        m_Name = "sf_" + Server::Random_Hex(8);
        Server::Connect(admin)->Execute("CREATE DATABASE " + m_Name);
        const std::size_t q = admin.find('?');
        m_Url = "postgresql:///" + m_Name + admin.substr(q);
    }
    ~Test_Database() {
        if (m_Backend == Backend::Postgres) try {
                Server::Connect(Postgres_Admin_Url())
                    ->Execute("DROP DATABASE IF EXISTS " + m_Name + " WITH (FORCE)");
            } catch (const Server::Sql_Error& e) {
                std::fprintf(stderr, "dropping %s: %s\n", m_Name.c_str(), e.what());
            }
    }
    Test_Database(const Test_Database&) = delete;
    Test_Database& operator=(const Test_Database&) = delete;
    const std::string& Url() const { return m_Url; }
    Backend Kind() const { return m_Backend; }

private:
    Backend m_Backend;
    Temp_Folder m_Folder;
    std::string m_Name, m_Url;
};

} // namespace Server_Test
