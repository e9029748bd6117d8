#pragma once
// What every fuzz target shares. A target feeds its input to one reader; the reader's own refusal (its
// error type, with a message) is the expected answer to a bad input. Anything else is a fault and
// aborts: another exception escaping (it would stop the game with a raw message), a broken promise of
// the reader (a round trip that changes the data), or a sanitizer report.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace fuzz {

inline std::string_view Text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

[[noreturn]] inline void Fault(const std::string& what) {
    std::fprintf(stderr, "fuzz fault: %s\n", what.c_str());
    std::fflush(stderr);
    std::abort();
}

// Runs `read`: true when it returns, false when it refuses with `Refusal` and a message that starts with
// `names` (the file, for the readers whose messages name it). Any other exception is a fault.
template <class Refusal, class Read>
bool Accepts(Read&& read, std::string_view names = {}) {
    try {
        read();
        return true;
    } catch (const Refusal& e) {
        const std::string_view message = e.what();
        if (message.size() <= names.size() || message.substr(0, names.size()) != names)
            Fault("a refusal that does not start with '" + std::string(names) + "': " + std::string(message));
        return false;
    } catch (const std::exception& e) {
        Fault(std::string("an unexpected exception escaped the reader: ") + e.what());
    } catch (...) {
        Fault("something that is no exception escaped the reader");
    }
}

} // namespace fuzz
