// Dates from days since 1970 and back (the civil calendar's proleptic Gregorian rules), with no call to
// the C library's time zone machinery: the server's times are UTC only.
#include "server/service/Time_Text.h"

#include <chrono>
#include <cstdio>

namespace Server {

namespace {

constexpr Millis Day = 86'400'000;

// Days since 1970-01-01 of a civil date.
std::int64_t Days_From_Civil(std::int64_t y, int m, int d) {
    // January and February count as the end of the year before, which puts the leap day last in
    // the shifted year and keeps it out of the month arithmetic.
    y -= m <= 2;
    // Eras are blocks of 400 years, 146097 days each. The adjustment for negative years makes the
    // division round down, so `yoe` stays within 0 to 399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    // The day of a year that starts on 1 March. For 2026-01-05 the shifted month is 10, so (153 *
    // 10 + 2) / 5 + 5 - 1 = 310; the whole sum then gives day 20458.
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void Civil_From_Days(std::int64_t z, std::int64_t& y, int& m, int& d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    // Takes out the leap days passed so far before dividing by 365. On the last day of an era,
    // 146096, plain division would give year 400; corrected, 145999 / 365 gives 399.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months counted from March: day 310 gives 1552 / 153 = 10, which is January, and the day
    // comes out as 310 - 306 + 1 = 5.
    const std::int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = yoe + era * 400 + (m <= 2);
}

// Division rounding down, where C++ rounds toward zero. One millisecond before 1970 falls on day
// -1, so the time within the day is never negative.
std::int64_t Floor_Div(std::int64_t a, std::int64_t b) {
    return a / b - (a % b != 0 && (a < 0) != (b < 0));
}

bool Digits(std::string_view s, std::size_t at, std::size_t n, int& out) {
    if (at + n > s.size()) return false;
    out = 0;
    for (std::size_t i = at; i < at + n; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        out = out * 10 + (s[i] - '0');
    }
    return true;
}

} // namespace

std::string Time_Text(Millis t) {
    const std::int64_t days = Floor_Div(t, Day);
    const Millis in_day = t - days * Day;
    std::int64_t y = 0;
    int m = 0, d = 0;
    Civil_From_Days(days, y, m, d);
    const int s = static_cast<int>(in_day / 1000);
    char out[40];
    std::snprintf(out, sizeof out, "%04lld-%02d-%02dT%02d:%02d:%02dZ", static_cast<long long>(y), m, d,
                  s / 3600, s / 60 % 60, s % 60);
    return out;
}

std::string Date_Text(Millis t) {
    return Time_Text(t).substr(0, 10);
}

std::optional<Millis> Parse_Time(std::string_view s) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, se = 0;
    // The length test comes first: it makes the fixed positions, and s[19] below, valid to read.
    if (s.size() < 20 || !Digits(s, 0, 4, y) || s[4] != '-' || !Digits(s, 5, 2, mo) || s[7] != '-' ||
        !Digits(s, 8, 2, d) || s[10] != 'T' || !Digits(s, 11, 2, h) || s[13] != ':' ||
        !Digits(s, 14, 2, mi) || s[16] != ':' || !Digits(s, 17, 2, se))
        return std::nullopt;
    std::size_t at = 19;
    int ms = 0;
    if (s[at] == '.') {
        const std::size_t first = ++at;
        // Each digit weighs a tenth of the one before: .3 gives 300, and .345678 gives 345 because
        // the scale is 0 from the fourth digit on.
        int scale = 100;
        while (at < s.size() && s[at] >= '0' && s[at] <= '9') {
            ms += (s[at] - '0') * scale;
            scale /= 10;
            ++at;
        }
        if (at == first || at - first > 9) return std::nullopt;
    }
    if (at + 1 != s.size() || s[at] != 'Z') return std::nullopt;
    // The day has no upper limit here; the conversion there and back below catches it, since
    // 2026-02-30 comes back as 2026-03-02.
    if (mo < 1 || mo > 12 || d < 1 || h > 23 || mi > 59 || se > 59) return std::nullopt;
    const std::int64_t days = Days_From_Civil(y, mo, d);
    std::int64_t y2 = 0;
    int m2 = 0, d2 = 0;
    Civil_From_Days(days, y2, m2, d2);
    if (m2 != mo || d2 != d) return std::nullopt; // 2026-02-30
    return days * Day + ((h * 60 + mi) * 60 + se) * Millis{1000} + ms;
}

namespace {

constexpr const char* Week_Days[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
constexpr const char* Months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

} // namespace

std::string Http_Date(Millis t) {
    // The pieces are cut at fixed positions, which holds for years 0 to 9999.
    const std::string iso = Time_Text(t); // 2026-01-05T10:11:12Z
    const int month = std::stoi(iso.substr(5, 2));
    const std::int64_t day = (Floor_Div(t, Day) * Day - Week_Start(t)) / Day; // 0 on a Monday
    return std::string(Week_Days[day]) + ", " + iso.substr(8, 2) + " " + Months[month - 1] + " " +
           iso.substr(0, 4) + " " + iso.substr(11, 8) + " GMT";
}

// Rearranges the text into the ISO form for Parse_Time, then writes the result again and compares,
// so a wrong weekday is refused too.
std::optional<Millis> Parse_Http_Date(std::string_view s) {
    // Www, DD Mon YYYY HH:MM:SS GMT
    if (s.size() != 29 || s.substr(3, 2) != ", " || s.substr(25) != " GMT") return std::nullopt;
    int month = 0;
    while (month < 12 && s.substr(8, 3) != Months[month])
        ++month;
    if (month == 12 || s[7] != ' ' || s[11] != ' ' || s[16] != ' ') return std::nullopt;
    char iso[24];
    std::snprintf(iso, sizeof iso, "%.4s-%02d-%.2sT%.8sZ", s.data() + 12, month + 1, s.data() + 5,
                  s.data() + 17);
    const std::optional<Millis> t = Parse_Time(iso);
    if (!t || Http_Date(*t) != s) return std::nullopt; // the day of the week, the digits: as written
    return t;
}

Millis Week_Start(Millis t) {
    const std::int64_t days = Floor_Div(t, Day);
    // 1970-01-01 was a Thursday: Monday is three days on from it.
    const std::int64_t since_monday = ((days - 4) % 7 + 7) % 7;
    return (days - since_monday) * Day;
}

Millis Now() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace Server
