/*
 * Next and Back both go through Show_Page, which limits the page number and then sets the visible
 * page, the buttons, the label and the clip from m_Page.
 */
#include "views/Controller_Tutorial.h"

#include <algorithm>

#include "platform/clip/Clip_Player.h"
#include "platform/text/Label.h"

std::string Controller_Tutorial::Clip_Name(int page) {
    return page == 0 ? "Animation" : "Animation_" + std::to_string(page);
}

void Controller_Tutorial::Show_Page(int page) {
    const int last = static_cast<int>(Pages.size()) - 1;
    // Without pages last is -1; std::max keeps the upper bound at 0, because std::clamp needs low
    // <= high. With 8 pages, page 9 becomes 7.
    m_Page = std::clamp(page, 0, std::max(last, 0));
    for (std::size_t i = 0; i < Pages.size(); ++i)
        Pages[i]->Set_Active(static_cast<int>(i) == m_Page);
    if (Next_Button) Next_Button->Set_Active(m_Page < last);
    // With no pages m_Page 0 is above last -1, so >= still shows this button.
    if (Play_Button) Play_Button->Set_Active(m_Page >= last);
    if (Back_Button) Back_Button->Set_Active(m_Page > 0);
    if (Page_Label) Page_Label->text = std::to_string(m_Page + 1) + " / " + std::to_string(last + 1);
    // A clamped call, such as Back on page 0, plays the current clip again.
    if (auto* player = Owner().Get<host::Clip_Player>()) player->Play(Clip_Name(m_Page));
}

void Controller_Tutorial::Tutorial_01_Play() {
    Show_Page(m_Page + 1);
}

void Controller_Tutorial::Tutorial_Back() {
    Show_Page(m_Page - 1);
}

bool Controller_Tutorial::Call(std::string_view method, const host::Args& args) {
    static const auto table = host::Method_Table<Controller_Tutorial>()
                                  .Add("Tutorial_01_Play", &Controller_Tutorial::Tutorial_01_Play)
                                  .Add("Tutorial_Back", &Controller_Tutorial::Tutorial_Back)
                                  .Add("Show_Page", &Controller_Tutorial::Show_Page);
    return table.Call(*this, method, args);
}
