/*
 * Sends each message to the innermost live Capture of the calling thread, or to standard error
 * when there is none. Captures chain through m_Previous, so they must end in the reverse order of
 * their creation, on the thread that made them.
 */
#include "base/Log.h"

#include <cstdio>

namespace host {

namespace {
thread_local Log::Capture* g_Capture = nullptr;
bool g_Quiet = false;

const char* Level_Name(Log::Level level) {
    switch (level) {
    case Log::Level::Info:
        return "info";
    case Log::Level::Warning:
        return "warning";
    case Log::Level::Error:
        return "error";
    }
    return "";
}
} // namespace

void Log::Write(Level level, std::string_view message) {
    if (g_Capture) {
        g_Capture->m_Lines.push_back({level, std::string(message)});
        return;
    }
    // Tested after the capture, so a Capture still records information lines while the log is
    // quiet.
    if (level == Level::Info && g_Quiet) return;
    std::fprintf(stderr, "[%s] %.*s\n", Level_Name(level), static_cast<int>(message.size()), message.data());
}

void Log::Set_Quiet(bool quiet) {
    g_Quiet = quiet;
}

Log::Capture::Capture() : m_Previous(g_Capture) {
    g_Capture = this;
}
Log::Capture::~Capture() {
    g_Capture = m_Previous;
}

std::size_t Log::Capture::Count(std::string_view text) const {
    std::size_t n = 0;
    for (const auto& l : m_Lines)
        if (l.text == text) ++n;
    return n;
}

} // namespace host
