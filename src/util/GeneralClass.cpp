/*
 * Converts colour texts and table cells strictly, rewires the handler lists of buttons, computes a
 * direction and runs the screen capture as a routine. CheckLine in the header fetches its text
 * through Cell and passes it to Parse_Number or Parse_Bool_Text, which throw on text they cannot
 * use completely. No state is kept between calls.
 */
#include "util/GeneralClass.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "platform/Engine.h"
#include "platform/render/Png.h"
#include "platform/ui/Button.h"

namespace {

int Hex_Digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads two digits, so at + 1 must lie inside the text; HexToColor checks the length first. "80"
// gives 8 * 16 + 0 = 128, and 128 / 255 is about 0.502.
float Channel(const std::string& hex, std::size_t at) {
    int hi = Hex_Digit(hex[at]), lo = Hex_Digit(hex[at + 1]);
    if (hi < 0 || lo < 0)
        throw std::invalid_argument("HexToColor: '" + hex.substr(at, 2) + "' is not hexadecimal");
    return static_cast<float>(hi * 16 + lo) / 255.0f;
}

std::string Trimmed(const std::string& s) {
    std::size_t b = s.find_first_not_of(" \t\r\n"), e = s.find_last_not_of(" \t\r\n");
    // A text of nothing but blanks has no first character to keep; b is tested before it enters
    // the arithmetic.
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

// Where the media scanner would hear of a new picture; only Android has one.
void Announce_To_Media_Scanner(const std::string&) {}

} // namespace

host::Color GeneralClass::HexToColor(const std::string& text) {
    std::string hex;
    for (char c : text)
        if (c != '#') hex.push_back(c);
    if (hex.size() < 6) throw std::invalid_argument("HexToColor: '" + text + "' has fewer than 6 digits");
    host::Color c{Channel(hex, 0), Channel(hex, 2), Channel(hex, 4), 1.0f};
    if (hex.size() == 8) c.a = Channel(hex, 6);
    return c;
}

bool GeneralClass::ParseStringToBool(const std::string& value) {
    return value == "1";
}

const std::string* GeneralClass::Cell(const std::vector<std::string>& line, int checknum) {
    // The returned pointer refers into `line` and lasts only until that vector changes or dies.
    if (checknum < 0) throw std::out_of_range("CheckLine: cell " + std::to_string(checknum));
    return static_cast<std::size_t>(checknum) < line.size() ? &line[static_cast<std::size_t>(checknum)]
                                                            : nullptr;
}

// Whole numbers travel as double too, which holds each 32-bit integer exactly, so the cast in
// CheckLine loses nothing.
double GeneralClass::Parse_Number(const std::string& text, bool integral) {
    const std::string t = Trimmed(text);
    if (t.empty()) throw std::invalid_argument("CheckLine: an empty cell is no number");
    // strtoll and strtod set errno on a range error but do not clear it on success; an old ERANGE
    // would otherwise reject a good cell.
    errno = 0;
    char* end = nullptr;
    double v =
        integral ? static_cast<double>(std::strtoll(t.c_str(), &end, 10)) : std::strtod(t.c_str(), &end);
    // The whole trimmed text must be consumed: "3.5" read as a whole number stops at the point and
    // is refused.
    if (end != t.c_str() + t.size() || errno == ERANGE)
        throw std::invalid_argument("CheckLine: '" + text + "' is no " +
                                    (integral ? "whole number" : "number"));
    // The limits of a 32-bit int apply to any integral T: 2147483648 passes strtoll but is refused
    // here.
    if (integral && (v < -2147483648.0 || v > 2147483647.0))
        throw std::invalid_argument("CheckLine: '" + text + "' is too large");
    return v;
}

bool GeneralClass::Parse_Bool_Text(const std::string& text) {
    std::string t = Trimmed(text);
    for (char& c : t)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (t == "true") return true;
    if (t == "false") return false;
    throw std::invalid_argument("CheckLine: '" + text + "' is neither True nor False");
}

// Parameters are built up by calls with rising slot numbers. Slot 2 over an old handler with one
// parameter keeps slot 0, leaves slot 1 default and sets slot 2; a later call for slot 0 drops
// slots 1 and 2. The old slots are copied before clear() destroys them.
void GeneralClass::AddOnClickEvent(host::Component* target, host::Button& btn, const std::string& method,
                                   host::Value value, host::Value_Type type, int number) {
    if (number < 0) throw std::out_of_range("AddOnClickEvent: slot " + std::to_string(number));
    host::Click_Handler handler(target, method);
    handler.params.resize(static_cast<std::size_t>(number) + 1);
    handler.params[static_cast<std::size_t>(number)] = {std::move(value), type};
    for (const host::Click_Handler& old : btn.on_click) {
        if (old.target.Get() != target || old.method != method) continue;
        for (std::size_t i = 0; i < static_cast<std::size_t>(number) && i < old.params.size(); ++i)
            handler.params[i] = old.params[i];
        break;
    }
    btn.on_click.clear();
    btn.on_click.push_back(std::move(handler));
}

void GeneralClass::AddParamsOnClickEvent(host::Component* target, host::Button& btn,
                                         const std::string& method, const std::vector<param>& paramvalue) {
    host::Click_Handler handler(target, method);
    for (const param& p : paramvalue)
        handler.params.push_back({p.Value, p.TypeObject});
    btn.on_click.push_back(std::move(handler));
}

// For (1,0,0) and (0,1,0) the inner product is (0,0,1), the segment (-1,1,0) and the result about
// (-0.707,-0.707,0), towards the origin. Swapping the points flips both factors, so the direction
// stays.
host::Vec3 GeneralClass::Vertical_Vector3(host::Vec3 start, host::Vec3 end) {
    return host::Normalized(host::Cross(host::Cross(start, end), end - start));
}

host::Routine GeneralClass::ScreenCapture(host::App_Services& services, std::string Name) {
    co_await host::End_Of_Frame();
    {
        // The inner block releases the image before the routine waits again; otherwise it would
        // stay in memory for another frame. A failed write throws, so the opener never gets a file
        // that was not written.
        host::Image image = services.capture_screen();
        host::File_Result written = host::Write_Png(Name, image);
        if (!written.ok) throw std::runtime_error("ScreenCapture: " + written.error);
    }
    Announce_To_Media_Scanner(Name);
    services.open_address(Name);
    co_await host::Next_Frame();
}
