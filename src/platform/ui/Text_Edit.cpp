/*
 * Filters text into one bounded line: the constructor and both of Feed's sources pass through
 * Append, so the limit and the character range hold for each.
 */
#include "platform/ui/Text_Edit.h"

namespace host {

Text_Edit::Text_Edit(std::string_view text, std::size_t limit) : m_Limit(limit) {
    Append(text);
}

void Text_Edit::Append(std::string_view typed) {
    for (const char c : typed)
        if (c == '\b') {
            if (!m_Text.empty()) m_Text.pop_back();
        } else if (c >= ' ' && c <= '~' && m_Text.size() < m_Limit) {
            m_Text.push_back(c);
        }
}

Text_Edit::Outcome Text_Edit::Feed(const Input_State& input) {
    if (input.field_text) {
        m_Text.clear();
        Append(*input.field_text);
    }
    Append(input.text);
    // Escape is tested first, so it wins when Enter is down too.
    if (input.Key_Down(Key::Escape)) return Outcome::Canceled;
    if (input.Key_Down(Key::Enter)) return Outcome::Kept;
    return Outcome::Editing;
}

} // namespace host
