#pragma once
// The general helpers shared by the whole game: colours from hexadecimal texts, cells of split table
// lines, list copies, wiring of button click handlers, a sideways direction for curved paths and a screen
// capture. Stateless; every operation is static.
#include <charconv>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "base/Math.h"
#include "platform/Node.h"
#include "platform/Routine.h"
#include "platform/Value.h"

namespace host {
struct App_Services;
class Button;
} // namespace host

class GeneralClass {
public:
    // A float range with a current value.
    struct amount {
        float Now, Min, Max;
        amount(float now, float min, float max) : Now(now), Min(min), Max(max) {}
    };
    // The same with integers.
    struct count {
        int Now, Min, Max;
        count(int now, int min, int max) : Now(now), Min(min), Max(max) {}
    };
    // One parameter of a click handler: a value and the type the handler expects for it.
    struct param {
        host::Value Value;
        host::Value_Type TypeObject;
        param(host::Value value, host::Value_Type typeobject)
            : Value(std::move(value)), TypeObject(typeobject) {}
    };

    // "RRGGBB" or "RRGGBBAA", "#" characters anywhere ignored. Alpha is read only from a text of exactly
    // 8 characters; any other length gives alpha 255 and ignores everything from position 6 on. Throws
    // std::invalid_argument for fewer than 6 characters or a pair that is not hexadecimal.
    static host::Color HexToColor(const std::string& hex);
    // Exactly "1" is true; everything else, "true" included, is false.
    static bool ParseStringToBool(const std::string& value);

    // Cell `checknum` of a split line as T (int, float, bool or text); a line too short for it gives the
    // integer 0 as T (0, 0.0, false or "0"). Throws std::invalid_argument when the cell is no T and
    // std::out_of_range for a negative index.
    template <class T>
    static T CheckLine(const std::vector<std::string>& line, int checknum);

    template <class T>
    static std::vector<T> CreatList(const std::vector<T>& values) {
        return std::vector<T>(values.begin(), values.end());
    }
    // A shallow copy that can change without touching the source. Throws on a missing source.
    template <class T>
    static std::vector<T> CopyList(const std::vector<T>* Origin) {
        if (!Origin) throw std::invalid_argument("CopyList: no list to copy");
        std::vector<T> copy;
        copy.reserve(Origin->size());
        for (const T& v : *Origin)
            copy.push_back(v);
        return copy;
    }
    // CopyData when there is one, else OrigindData.
    template <class T>
    static T* CopyData_Class(T* OrigindData, T* CopyData) {
        return CopyData ? CopyData : OrigindData;
    }

    // Leaves `btn` with exactly one handler, (target, method), whose slot `number` holds (value, type);
    // slots 0 .. number - 1 are taken from the first handler the button had for the same target and
    // method, when it had one. Throws std::out_of_range for a negative number.
    static void AddOnClickEvent(host::Component* target, host::Button& btn, const std::string& method,
                                host::Value value, host::Value_Type type, int number);
    // Adds a handler (target, method) with one slot per element of `paramvalue`, keeping the others.
    static void AddParamsOnClickEvent(host::Component* target, host::Button& btn, const std::string& method,
                                      const std::vector<param>& paramvalue);

    // The unit vector of cross(cross(start, end), end - start): perpendicular to the segment, in the plane
    // of the two points and the origin; zero when the points are parallel.
    static host::Vec3 Vertical_Vector3(host::Vec3 start, host::Vec3 end);

    // After this frame has been drawn: the screen as a PNG at the full path `Name` (replacing any file),
    // announced to the media scanner (Android only; nothing elsewhere) and opened with the system's
    // opener; ends one frame later. The screen and the opener are the engine's `services`, which outlive
    // the routine. A screen that cannot be read or a file that cannot be written is an error of the routine.
    static host::Routine ScreenCapture(host::App_Services& services, std::string Name);

private:
    // The cell, or null past the end of the line; throws for a negative index.
    static const std::string* Cell(const std::vector<std::string>& line, int checknum);
    static double Parse_Number(const std::string& text, bool integral);
    static bool Parse_Bool_Text(const std::string& text);
};

// A payload for whoever handles a button; it has no behaviour of its own.
class GeneralButtonMessage : public host::Component {
public:
    std::string SendString;
    int SendInt = 0;
    bool SendBool = false;
    host::Node* SendGameObject = nullptr;
};

template <class T>
T GeneralClass::CheckLine(const std::vector<std::string>& line, int checknum) {
    const std::string* cell = Cell(line, checknum);
    if constexpr (std::is_same_v<T, std::string>) {
        return cell ? *cell : std::string("0");
    } else if constexpr (std::is_same_v<T, bool>) {
        return cell ? Parse_Bool_Text(*cell) : false;
    } else {
        static_assert(std::is_arithmetic_v<T>, "CheckLine converts to numbers, bool and text");
        return cell ? static_cast<T>(Parse_Number(*cell, std::is_integral_v<T>)) : static_cast<T>(0);
    }
}
