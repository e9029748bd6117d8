#pragma once
// The platform's log: information and warning lines on standard error. Tests capture it.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

class Log {
public:
    enum class Level { Info, Warning, Error };
    using Sink = std::function<void(Level, std::string_view)>;

    static void Info(std::string_view message) { Write(Level::Info, message); }
    static void Warning(std::string_view message) { Write(Level::Warning, message); }
    static void Error(std::string_view message) { Write(Level::Error, message); }
    static void Write(Level level, std::string_view message);

    // While a Capture lives, lines go to it instead of standard error.
    class Capture {
    public:
        Capture();
        ~Capture();
        Capture(const Capture&) = delete;
        Capture& operator=(const Capture&) = delete;
        struct Line {
            Level level;
            std::string text;
        };
        const std::vector<Line>& Lines() const { return m_Lines; }
        std::size_t Count(std::string_view text) const;

    private:
        friend class Log;
        std::vector<Line> m_Lines;
        Capture* m_Previous;
    };

    // Quiet: information lines are not printed (warnings and errors still are).
    static void Set_Quiet(bool quiet);
};

} // namespace host
