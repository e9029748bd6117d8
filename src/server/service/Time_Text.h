#pragma once
// Times as the server keeps and writes them: milliseconds since 1970-01-01 00:00 UTC, written
// 2026-01-05T10:11:12Z. The server's logic never reads the clock: its callers pass the time in.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Server {

using Millis = std::int64_t;

// Whole seconds: 2026-01-05T10:11:12Z.
std::string Time_Text(Millis t);
// 2026-01-05T10:11:12Z or with a fraction (.3, .345, .345678: kept to the millisecond); nothing when it is
// not such a time or not a real date.
std::optional<Millis> Parse_Time(std::string_view text);

// The Monday 00:00 UTC at or before `t`: the start of its week.
Millis Week_Start(Millis t);
// 2026-01-05: the date of `t`.
std::string Date_Text(Millis t);

// HTTP's form of a time, whole seconds: Mon, 05 Jan 2026 10:11:12 GMT. A client's If-Modified-Since echoes
// the Last-Modified it was sent, so that form alone is read back (nothing for another).
std::string Http_Date(Millis t);
std::optional<Millis> Parse_Http_Date(std::string_view text);

// The wall clock, for the one place that reads it (the HTTP layer, once per request).
Millis Now();

} // namespace Server
