#include "services/Local_Services.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Routine.h"

namespace {

using nlohmann::json;

// Answers of the service come on the main thread at the next frame, as a platform service's callbacks
// would, never inside the call that asked.
host::Routine Deliver_Next_Frame(Games_Service::Answer answer, bool success) {
    co_await host::Next_Frame();
    if (answer) answer(success);
}

constexpr std::size_t Max_State_Bytes = 1 << 20;

} // namespace

std::string Utc_Now_Text() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

Local_Games_State Load_Local_Games_State(const std::filesystem::path& file) {
    Local_Games_State s;
    std::string error;
    std::optional<std::string> text = host::Read_File(file, Max_State_Bytes, &error);
    if (!text) {
        if (!error.empty()) host::Log::Warning("games service: " + error);
        return s;
    }
    try {
        json j = json::parse(*text);
        for (auto& [id, date] : j.at("achievements").items())
            s.achievements[id] = date.get<std::string>();
        for (auto& [id, board] : j.at("leaderboards").items()) {
            Local_Games_State::Board b;
            b.best = board.at("best").get<std::int64_t>();
            for (const json& e : board.at("entries"))
                b.entries.push_back({e.at("score").get<std::int64_t>(), e.at("date").get<std::string>()});
            s.leaderboards[id] = std::move(b);
        }
    } catch (const json::exception& e) {
        host::Log::Warning("games service: " + file.string() + " could not be read (" + e.what() +
                           "); starting with no achievements");
        return Local_Games_State{};
    }
    return s;
}

Local_Games_Service::Local_Games_Service(std::filesystem::path data_dir, Clock_Text clock)
    : m_File(std::move(data_dir) / "games_service.json"), m_Clock(std::move(clock)) {}

void Local_Games_Service::Initialize() {
    m_State = Load_Local_Games_State(m_File);
    m_Initialized = true;
    if (m_Debug) host::Log::Info("games service: initialised (local, " + m_File.string() + ")");
}

void Local_Games_Service::Activate() {
    if (m_Debug) host::Log::Info("games service: active");
}

void Local_Games_Service::Answer_Later(Answer answer, bool success) {
    Deliver_Next_Frame(std::move(answer), success);
}

void Local_Games_Service::Authenticate(Answer answer) {
    m_Signed_In = m_Sign_In_Result;
    Answer_Later(std::move(answer), m_Sign_In_Result);
}

bool Local_Games_Service::Save() {
    json j;
    j["achievements"] = json::object();
    for (const auto& [id, date] : m_State.achievements)
        j["achievements"][id] = date;
    j["leaderboards"] = json::object();
    for (const auto& [id, b] : m_State.leaderboards) {
        json entries = json::array();
        for (const auto& e : b.entries)
            entries.push_back({{"score", e.score}, {"date", e.date}});
        j["leaderboards"][id] = {{"best", b.best}, {"entries", entries}};
    }
    host::File_Result r = host::Write_File_Atomic(m_File, j.dump(2) + "\n");
    if (!r.ok) host::Log::Warning("games service: could not save: " + r.error);
    return r.ok;
}

void Local_Games_Service::Report_Score(std::int64_t score, const std::string& leaderboard_id, Answer answer) {
    if (!m_Signed_In) return Answer_Later(std::move(answer), false);
    Local_Games_State::Board& b = m_State.leaderboards[leaderboard_id];
    if (score > b.best) b.best = score;
    b.entries.push_back({score, m_Clock()});
    if (b.entries.size() > Local_Games_State::Max_Entries) b.entries.erase(b.entries.begin());
    Answer_Later(std::move(answer), Save());
}

void Local_Games_Service::Report_Progress(const std::string& achievement_id, double percent, Answer answer) {
    if (!m_Signed_In) return Answer_Later(std::move(answer), false);
    if (percent >= 100.0 && !m_State.achievements.count(achievement_id))
        m_State.achievements[achievement_id] = m_Clock();
    Answer_Later(std::move(answer), Save());
}

void Local_Games_Service::Show_Leaderboard_UI() {
    if (show) show(Screen::Leaderboard);
}

void Local_Games_Service::Show_Achievements_UI() {
    if (show) show(Screen::Achievements);
}

void Local_Games_Service::Sign_Out() {
    m_Signed_In = false;
    if (m_Debug) host::Log::Info("games service: signed out");
}

Local_Analytics::Local_Analytics(std::filesystem::path data_dir, const Analytics_Tokens& t, bool enabled,
                                 Clock_Text clock)
    : m_File(std::move(data_dir) / "analytics.jsonl"), m_Enabled(enabled), m_Clock(std::move(clock)) {
    m_Names = {{t.run_start, "run_start"}, {t.stage_10, "stage_10"},
               {t.stage_20, "stage_20"},   {t.stage_40, "stage_40"},
               {t.stage_60, "stage_60"},   {t.stage_80, "stage_80"},
               {t.stage_200, "stage_200"}, {t.leaderboard_opened, "leaderboard_opened"}};
}

void Local_Analytics::Track_Event(const std::string& token) {
    if (!m_Enabled) return;
    auto it = m_Names.find(token);
    json line = {
        {"token", token}, {"name", it == m_Names.end() ? "unknown" : it->second}, {"time", m_Clock()}};
    std::string text = line.dump() + "\n";
    std::error_code ec;
    std::filesystem::create_directories(m_File.parent_path(), ec);
    // One write of a whole line with O_APPEND: a crash never leaves half a line in the middle of the log.
    int fd = ::open(m_File.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) {
        host::Log::Warning("analytics: cannot open " + m_File.string() + ": " + std::strerror(errno));
        return;
    }
    if (::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
        host::Log::Warning("analytics: cannot write " + m_File.string());
    ::close(fd);
}
