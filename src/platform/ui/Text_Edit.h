#pragma once
// A line of text being typed into: what a frame's input does to it, and whether the typing ended.
//
// It takes printable ASCII only (what the font draws and the games server's names allow), up to a limit of
// characters; anything else typed is left out. A Backspace ('\b' in the typed text) takes the last
// character off, Enter keeps the
// line, Escape (a phone's back) drops it. A browser's own field, which the phone's keyboard edits there,
// replaces the whole line whenever it changes (Input_State::field_text), so that its keys are not counted
// twice. Within one frame the field's text comes first, then the typed text in its order.
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/Input.h"

namespace host {

class Text_Edit {
public:
    enum class Outcome { Editing, Kept, Canceled };
    Text_Edit(std::string_view text, std::size_t limit);
    Outcome Feed(const Input_State& input);
    const std::string& Text() const { return m_Text; }

private:
    void Append(std::string_view typed);
    std::string m_Text;
    std::size_t m_Limit;
};

} // namespace host
