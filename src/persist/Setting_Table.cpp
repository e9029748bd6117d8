// The settings' table (see Setting_Table.h): what a row's controls do and what its value shows.
#include "persist/Setting_Table.h"

#include <algorithm>

const Setting_Row* Setting_Of(std::string_view name) {
    const auto row = std::find_if(Setting_Rows.begin(), Setting_Rows.end(),
                                  [name](const Setting_Row& r) { return r.Name == name; });
    return row == Setting_Rows.end() ? nullptr : &*row;
}

int Choice_Index(const Setting_Row& row, const Player_Settings& s) {
    // Needs a row whose Number is set; a Switch row has a null one.
    const auto at = std::find(row.Choices.begin(), row.Choices.end(), s.*row.Number);
    return at == row.Choices.end() ? row.Usual_Choice : static_cast<int>(at - row.Choices.begin());
}

std::string Setting_Text(const Setting_Row& row, const Player_Settings& s) {
    switch (row.Kind) {
    case Setting_Kind::Percent:
        return std::to_string(s.*row.Number) + "%";
    case Setting_Kind::Choice:
        // Choice_Text is indexed by the position in Choices, so the two lists must keep the same
        // length and order.
        return std::string(row.Choice_Text[static_cast<std::size_t>(Choice_Index(row, s))]);
    case Setting_Kind::Switch:
        return s.*row.On ? "On" : "Off";
    }
    return "";
}

void Setting_Step(const Setting_Row& row, Player_Settings& s, int delta) {
    switch (row.Kind) {
    case Setting_Kind::Percent:
        // Clamped after the step: 95 with delta 1 gives 105, stored as 100.
        s.*row.Number = std::clamp(s.*row.Number + 10 * delta, 0, 100);
        return;
    case Setting_Kind::Choice: {
        const int last = static_cast<int>(row.Choices.size()) - 1;
        // Steps by position, not by value. A stored drag step that is not in the list counts as
        // index 2, so delta 1 selects index 3, "Long".
        s.*row.Number =
            row.Choices[static_cast<std::size_t>(std::clamp(Choice_Index(row, s) + delta, 0, last))];
        return;
    }
    case Setting_Kind::Switch:
        // The delta is ignored, so each call flips the value.
        s.*row.On = !(s.*row.On);
        return;
    }
}
